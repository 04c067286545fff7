// Drives a torpedo boat's orders from bytes as scripts and the network would
// (speeds, rudder, speed orders, pairs, limits, repair choices, sinking,
// dividing, fire fighting) between engine and steering steps, with numbers
// that include NaN, infinities and huge values; no section may end with a
// number that is not finite.
#include "core/Logger.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Hands out the input one byte at a time. Past the end Byte() gives 0 instead of reading on, so an
// order whose arguments are cut off still runs; since 0 % 8 picks the first case, every Float()
// after the end is NaN.
class CommandsFuzzReader {
public:
    CommandsFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // Selector remainders 0 to 3 give the hostile numbers and use one byte; 4 to 7 read a second,
    // signed byte over 64, from -2.0 to about 1.98. Bytes 4, 64 give 1.0 and bytes 4, 192 give
    // -1.0.
    float Float()
    {
        switch (Byte() % 8) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) / 64.0f;
        }
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

// Both engines name the same tank, and only m1 is given a reverse gear, so the orders meet two
// unlike engines.
const char kCommandsFuzzBoat[] =
    "<root><name>Boat</name><object_type>TorpedoBoat</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<maximum_speed val=\"20\"/><full_speed_time val=\"20\"/><stop_distance val=\"60\"/>"
    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/>"
    "<component><clsid>fuel_tank</clsid><name>tank</name><initial_hp val=\"60\"/><hp val=\"60\"/><fuel_level val=\"100\"/></component>"
    "<component><clsid>machine_section</clsid><name>m1</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><reverse_gear val=\"30\"/><acceleration val=\"300\"/><fuel_tank>tank</fuel_tank></component>"
    "<component><clsid>machine_section</clsid><name>m2</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><acceleration val=\"300\"/><fuel_tank>tank</fuel_tank></component>"
    "<component><clsid>rool_section</clsid><min_angle val=\"-35\"/><max_angle val=\"35\"/><rotation_speed val=\"30\"/></component>"
    "</root>";

// Aborts explicitly, since an assert would vanish in a build with NDEBUG.
void CommandsFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process, because the fuzzer calls this function again for each input.
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    // A fresh boat for each input keeps a failure repeatable from its bytes alone.
    auto* pVessel = new CNavalObject();
    pVessel->LoadFromString(kCommandsFuzzBoat, EDAX_MODE_INLINE);
    pVessel->AttachComponents();
    CommandsFuzzReader in(data, size);
    while (in.More()) {
        switch (in.Byte() % 12) {
        case 0: pVessel->SetSpeed(in.Float()); break;
        case 1: pVessel->SetRudder(in.Float()); break;
        case 2: pVessel->SetSpeedOrder(static_cast<int8_t>(in.Byte())); break;
        case 3: pVessel->SetSpeedPair(in.Float(), in.Float()); break;
        case 4: pVessel->SetMaxPhysicalSpeed(in.Float()); break;
        case 5: pVessel->SetNavalSpeed(in.Float() * 40.0f); break;
        case 6: pVessel->SetRepairPriority(static_cast<int8_t>(in.Byte())); break;
        case 7: pVessel->Sink(in.Float()); break;
        case 8: pVessel->Divide(in.Byte() & 1, in.Byte() & 1); break;
        case 9: pVessel->FightFire(in.Float()); break;
        // Scaled to the boat's hit points: 1.0 gives its full 400, negative values go in as well,
        // and 1e30 becomes 4e32, still within a float's range.
        case 10: pVessel->SetHP(in.Float() * 400.0f); break;
        default:
            for (CNavalComponent* p : pVessel->GetComponentList()) {
                // Read for each component, the tank too, though it takes no step. fabs removes the
                // sign but lets NaN and infinity through as step lengths.
                const float fStep = std::fabs(in.Float());
                if (auto* pEngine = dynamic_cast<CNavalMachineSection*>(p))
                    pEngine->OnPhysicsStep(fStep);
                if (auto* pGear = dynamic_cast<CNavalRoolSection*>(p))
                    pGear->OnPhysicsStep(fStep);
            }
        }
        // Checked after each order rather than once at the end, so the abort falls on the order
        // that spoiled a number, before later ones can hide it.
        for (CNavalComponent* p : pVessel->GetComponentList()) {
            if (auto* pEngine = dynamic_cast<CNavalMachineSection*>(p))
                CommandsFuzzCheck(std::isfinite(pEngine->GetSpeed()) && std::isfinite(pEngine->GetTargetSpeed()) &&
                                  std::isfinite(pEngine->GetEngineSetting()));
            if (auto* pGear = dynamic_cast<CNavalRoolSection*>(p))
                CommandsFuzzCheck(std::isfinite(pGear->GetAngle()) && std::isfinite(pGear->GetTargetAngle()));
        }
        CommandsFuzzCheck(std::isfinite(pVessel->GetMaxPhysicalSpeed()) && std::isfinite(pVessel->GetSpeed()));
    }
    pVessel->Release();
    return 0;
}
