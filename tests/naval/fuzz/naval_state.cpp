// Restores a boat with three stocks, a tank, two engines and a rudder from
// a saved state built from bytes: its own keys with NaN, huge and negative
// values, division welds it lacks, ammunition records with gaps and any
// count, and component states with gaps and damaged values. Afterwards no
// number of the boat or its parts is not finite, the weld to break at is
// one it has, the stocks hold what the records before the first gap said,
// and a second save and restore gives the same stocks.
#include "core/Logger.h"
#include "core/State.h"
#include "core/StateCollections.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Four components and three stocks of 40, 4 and 12. CheckBoat() and the component keys in the
// entry loop count on the four, and kAmmoTypes starts with these three types.
const char kStateFuzzBoat[] =
    "<root><name>Boat</name><object_type>TorpedoBoat</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<maximum_speed val=\"20\"/><full_speed_time val=\"20\"/><stop_distance val=\"60\"/>"
    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/>"
    "<ammo_source><type>Shell</type><count val=\"40\"/></ammo_source>"
    "<ammo_source><type>Torpedo</type><count val=\"4\"/></ammo_source>"
    "<ammo_source><type>Charge</type><count val=\"12\"/></ammo_source>"
    "<component><clsid>fuel_tank</clsid><name>tank</name><initial_hp val=\"60\"/><hp val=\"60\"/><fuel_level val=\"100\"/></component>"
    "<component><clsid>machine_section</clsid><name>m1</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><reverse_gear val=\"30\"/><acceleration val=\"300\"/><fuel_tank>tank</fuel_tank></component>"
    "<component><clsid>machine_section</clsid><name>m2</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><acceleration val=\"300\"/><fuel_tank>tank</fuel_tank></component>"
    "<component><clsid>rool_section</clsid><min_angle val=\"-35\"/><max_angle val=\"35\"/><rotation_speed val=\"30\"/></component>"
    "</root>";

// Past its end the input reads as zeros, which turn Float() to NaN, Dword() to 0xFFFFFFFF and
// Pick() to the first key.
class StateBytes {
public:
    StateBytes(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    float Float()
    {
        switch (Byte() % 8) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) * 4.0f;
        }
    }
    // Half the selectors give the two extremes, the rest a small count: byte 6 gives 42, and 255
    // gives the largest, 1785. 0xFFFFFFFF is also the value CheckBoat() accepts in place of a
    // weld's index.
    uint32_t Dword()
    {
        switch (Byte() % 4) {
        case 0: return 0xFFFFFFFFu;
        case 1: return 0x7FFFFFFFu;
        default: return Byte() * 7u;
        }
    }
    template <size_t N> const char* Pick(const char* const (&keys)[N]) { return keys[Byte() % N]; }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

const char* const kFloatKeys[] = {
    "m_persuitStabilizationK", "m_criticalHitVelocity", "m_massOffset", "m_waterLineOffset", "m_massOffsetSpeed",
    "m_kFloodMass", "m_kFloodFocus", "m_RepairSettings.m_fHullRepairProc", "m_fDestroyExplosionPower",
    "m_fNavalMaxPhysicalSpeed", "m_fCurrentMaxPhysicalSpeed", "m_fHP", "m_fInitialHP"};
const char* const kFloat3Keys[] = {"m_vcDividePoint", "m_vLastHitPoint", "m_focusOffset", "m_focusOffsetSpeed",
                                   "m_velocity"};
const char* const kComponentFloatKeys[] = {"m_fuelLevel", "m_capacity", "m_fHP", "m_fInitialHP", "m_fSpeed",
                                           "m_fAngle", "m_fTargetAngle", "m_fTargetSpeed"};
// The boat's three types, then two it does not describe: an empty one and "default".
const char* const kAmmoTypes[] = {"Shell", "Torpedo", "Charge", "", "default"};

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

bool Finite3(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Both boats of a run come from here with the same description, so they differ only by the state
// restored into them. The caller releases the boat.
CNavalObject* MakeBoat()
{
    auto* pVessel = new CNavalObject();
    pVessel->LoadFromString(kStateFuzzBoat, EDAX_MODE_INLINE);
    pVessel->AttachComponents();
    return pVessel;
}

// Not a pure check: it steps the engines and rudder and sets the speed, so the first boat is saved
// afterwards in the condition this leaves. The restored numbers are tested before the steps can
// alter them.
void CheckBoat(CNavalObject& boat)
{
    // Either no weld is chosen or the index lies within the boat's welds; for a boat with none, 0
    // < 0 fails and only 0xFFFFFFFF passes.
    Check(boat.GetShouldDivide() == 0xFFFFFFFFu || boat.GetShouldDivide() < boat.weld.GetSize());
    Check(std::isfinite(boat.GetMassOffset()) && std::isfinite(boat.GetMassOffsetSpeed()));
    Check(Finite3(boat.GetFocusOffset()) && Finite3(boat.GetDividePoint()) && Finite3(boat.GetLastHitPoint()));
    Check(std::isfinite(boat.GetMaxPhysicalSpeed()) && boat.GetMaxPhysicalSpeed() >= 0.0f);
    Check(boat.GetComponentList().GetSize() <= 4);
    for (int i = 0; i < 3; ++i)
        Check(std::isfinite(boat.GetRepairShare(i)));
    for (CNavalComponent* p : boat.GetComponentList()) {
        Check(p != nullptr);
        if (auto* pEngine = dynamic_cast<CNavalMachineSection*>(p))
            pEngine->OnPhysicsStep(0.1f);
        if (auto* pGear = dynamic_cast<CNavalRoolSection*>(p))
            pGear->OnPhysicsStep(0.1f);
    }
    boat.SetSpeed(0.5f);
    Check(std::isfinite(boat.GetSpeed()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    StateBytes in(data, size);
    SaveLoadSystem::State state(SaveLoadSystem::State::Load);
    // The cap of 300 entries bounds the work for a very long input.
    for (int n = 0; in.More() && n < 300; ++n) {
        // Read for every entry, also when the case ignores it, so each entry begins with the same
        // two bytes.
        const int nIndex = in.Byte() % 6;
        switch (in.Byte() % 7) {
        case 0: state.SetFloat(in.Pick(kFloatKeys), in.Float()); break;
        case 1: state.SetFloat3(in.Pick(kFloat3Keys), float3{in.Float(), in.Float(), in.Float()}); break;
        case 2: state.SetDword("m_dwShouldDivide", in.Dword()); break;
        case 3: state.SetInt(in.Byte() & 1 ? "m_bNowDivide" : "m_bGodMode", static_cast<int8_t>(in.Byte())); break;
        // One remainder in four leaves out the type, and likewise the count. nIndex runs to 5, so
        // gaps arise: records 0, 1 and 3 leave key 2 missing and count as two.
        case 4: {
            auto* pRecord = new SaveLoadSystem::State(SaveLoadSystem::State::Load);
            if (in.Byte() % 4)
                pRecord->SetString("ammoType", in.Pick(kAmmoTypes));
            if (in.Byte() % 4)
                pRecord->SetDword("dwCount", in.Dword());
            state.SetChild(SaveLoadSystem::IndexedKey("m_vecAmmoSource", nIndex), pRecord);
            break;
        }
        case 5: {
            // Folded to 0..3, one for each described component. The child is made only when
            // missing, so several entries can put their values in the same one.
            const StringA sKey = SaveLoadSystem::IndexedKey("m_vecComponent", nIndex % 4);
            if (!state.GetChild(sKey))
                state.SetChild(sKey, new SaveLoadSystem::State(SaveLoadSystem::State::Load));
            state.GetChild(sKey)->SetFloat(in.Pick(kComponentFloatKeys), in.Float());
            break;
        }
        default: state.SetString("navalStats", "<root><hitPointPrc val=\"7\"/></root>"); break;
        }
    }
    CNavalObject* pBoat = MakeBoat();
    // The restore must report success however damaged the values are, and the checks come after
    // ResolveAfterLoad() has finished it.
    Check(pBoat->TransferState(&state));
    Check(pBoat->ResolveAfterLoad());
    CheckBoat(*pBoat);
    // The stocks hold the records read before the first gap.
    uint32_t dwRecords = 0;
    // With no record at index 0 the count is 0, and the boat must then hold no stock at all, not
    // the three from its description.
    while (state.GetChild(SaveLoadSystem::IndexedKey("m_vecAmmoSource", static_cast<int>(dwRecords))))
        ++dwRecords;
    Check(pBoat->ammo_source.GetSize() == dwRecords);

    SaveLoadSystem::State again(SaveLoadSystem::State::Save);
    Check(pBoat->TransferState(&again));
    // The saved state is turned round in place, so the second boat reads exactly what the first
    // wrote.
    again.SetDirection(SaveLoadSystem::State::Load);
    CNavalObject* pRebuilt = MakeBoat();
    Check(pRebuilt->TransferState(&again));
    CheckBoat(*pRebuilt);
    // Compares by type, not by position; "default" is exempt, while the empty type must agree too.
    for (const char* pszType : kAmmoTypes)
        Check(pRebuilt->GetAmmoCount(pszType) == pBoat->GetAmmoCount(pszType) || StringA(pszType) == "default");
    pRebuilt->Release();
    pBoat->Release();
    return 0;
}
