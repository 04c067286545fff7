// Drives a submarine's orders from bytes as scripts and the AI would (dive to
// a depth, surface, desired depths, depth offsets, depth rudder up and down)
// between frames and battery steps, with numbers that include NaN,
// infinities and huge values, and reads a bubble row's locator pattern from
// the bytes ("%s", "%n", two conversions...). The rudder stays in [-1, 1],
// every target finite and the battery within its capacity.
#include "core/Logger.h"
#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CSubmarine.h"
#include "naval/CSubmarineAccumulator.h"
#include "naval/CSubmarineDepthStabilizator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/NavalKinds.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Reads past the end give 0, which Float() turns into NaN, so an order cut off by the end still
// gets a hostile number.
class SubmarineFuzzReader {
public:
    SubmarineFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // The ordinary case spans -32 to 31.75 in quarters: byte 44 gives 11, the boat's periscope
    // depth.
    float Float()
    {
        switch (Byte() % 8) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) / 4.0f;
        }
    }
    // A length byte, then that many characters.
    std::string Text()
    {
        // Counting n alone would pad a short input with zeros; More() ends the text at the last
        // real byte instead. The length is at most 255.
        std::string s;
        for (uint8_t n = Byte(); n > 0 && More(); --n)
            s.push_back(static_cast<char>(Byte()));
        return s;
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

// The engine refers to its tank and battery by the names given here, and the battery starts half
// full, 50 of 100, leaving room both to charge and to drain.
const char kSubmarineFuzzBoat[] =
    "<root><name>Sub</name><initial_hp val=\"600\"/><hp val=\"600\"/><maximum_speed val=\"8\"/>"
    "<submarine_params><depth_rudder_step val=\"0.2\"/><periscope_depth val=\"11\"/><emersion_depth val=\"2\"/>"
    "</submarine_params>"
    "<component><clsid>fuel_tank</clsid><name>tank</name><fuel_level val=\"100\"/></component>"
    "<component><clsid>CSubmarineAccumulator</clsid><name>battery</name><charge_capacity val=\"100\"/>"
    "<battery_charge val=\"50\"/></component>"
    "<component><clsid>CSubmarineMachineSection</clsid><name>engine</name><max_speed val=\"8\"/>"
    "<drive_gear val=\"60\"/><acceleration val=\"300\"/><fuel_tank>tank</fuel_tank><accumulator>battery</accumulator>"
    "<charge_consumption val=\"4000\"/><charge_recovery val=\"2000\"/></component>"
    "<component><clsid>depth_rool_section</clsid><name>planes</name><min_angle val=\"-25\"/><max_angle val=\"25\"/>"
    "<rotation_speed val=\"10\"/></component>"
    "<component><clsid>CSubmarineDepthStabilizator</clsid><force_coefficient val=\"600000\"/></component>"
    "<component><clsid>CSubmarineStabilizator</clsid><torque_coefficient val=\"2\"/></component>"
    "</root>";

void SubmarineFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    SubmarineFuzzReader in(data, size);
    // Taken before the orders, so the input starts with the pattern, then two range bytes, then
    // the orders. A zero character inside the pattern ends it early at c_str().
    const std::string sPattern = in.Text();
    const uint32_t dwFirst = in.Byte();
    const uint32_t dwLast = in.Byte();
    // Either bound may be the larger, and a range of 0 to 255 is possible too; the cap on emitters
    // must hold in each case.
    const ARRAY<StringA> names = CNavalBubbleEmitter::LocatorNames(StringA(sPattern.c_str()), dwFirst, dwLast);
    SubmarineFuzzCheck(names.GetSize() <= CNavalBubbleEmitter::kMaxEmitters);

    auto* pSub = new CSubmarine();
    pSub->LoadFromString(kSubmarineFuzzBoat, EDAX_MODE_INLINE);
    pSub->AttachComponents();
    // The engine is looked up under the general machine section kind, though its clsid is its own.
    // The casts rest on what the description holds: they check no types, and a null stays null for
    // the check below.
    auto* pEngine = static_cast<CSubmarineMachineSection*>(
        pSub->GetComponent(NavalKind::FromCode(NavalKind::kMachineSection), 0));
    auto* pPlanes = static_cast<CNavalRoolSection*>(
        pSub->GetComponent(NavalKind::FromCode(NavalKind::kDepthRoolSection), 0));
    auto* pKeeper =
        static_cast<CSubmarineDepthStabilizator*>(pSub->GetComponent(CSubmarineDepthStabilizator::TYPEID, 0));
    // Tested before the loop, which uses all of these without asking again.
    SubmarineFuzzCheck(pEngine && pPlanes && pKeeper && pEngine->GetAccumulator());
    while (in.More()) {
        switch (in.Byte() % 10) {
        case 0: pSub->Diving(in.Float()); break;
        case 1: pSub->Emersion(); break;
        case 2: pSub->SwitchDivingEmersion(); break;
        case 3: pSub->SetDesiredDepth(in.Float()); break;
        case 4: pSub->SetDepthOffset(in.Float()); break;
        case 5: pSub->DepthRudderUp(); break;
        case 6: pSub->DepthRudderDown(); break;
        case 7: pSub->SetSpeed(in.Float()); break;
        // Heights from -128 to 127, so the boat can be placed on both sides of zero.
        case 8: pSub->SetPosition(float3{0.0f, static_cast<float>(static_cast<int8_t>(in.Byte())), 0.0f}); break;
        default:
            // The engine's step keeps its sign and may be negative; the planes get the absolute
            // value. Both may be NaN or infinite.
            pEngine->OnSubmarineStep(in.Float());
            pPlanes->OnPhysicsStep(std::fabs(in.Float()));
            pSub->Update(float4x3::Identity());
        }
        const float fRudder = pSub->GetDepthRudder();
        // A NaN fails both comparisons, so the range check needs no isfinite() beside it.
        SubmarineFuzzCheck(fRudder >= -1.0f && fRudder <= 1.0f);
        SubmarineFuzzCheck(std::isfinite(pSub->GetDiveDepth()) && std::isfinite(pSub->GetDepthOffset()));
        SubmarineFuzzCheck(std::isfinite(pKeeper->GetTargetDepth()) && std::isfinite(pPlanes->GetTargetAngle()));
        const CSubmarineAccumulator* pBattery = pEngine->GetAccumulator();
        SubmarineFuzzCheck(pBattery->GetCharge() >= 0.0f && pBattery->GetCharge() <= pBattery->GetCapacity());
    }
    pSub->Release();
    return 0;
}
