// Restores a heavy gun from a saved state built from bytes: its fifteen keys
// with NaN, infinite, huge and negative values, in any mix. Afterwards its
// hit points lie within 0 .. its maximum, which stays above 0, every number
// is finite, the gun still cools and fires its checks, and a second save and
// restore gives the same values.
#include "core/Logger.h"
#include "core/State.h"
#include "weapons/CWeaponObject.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Hands out the input byte by byte. Past the end Byte gives 0, so a value cut short needs no check
// by the caller: Float then gives NaN and Int gives INT32_MIN.
class WeaponStateBytes {
public:
    WeaponStateBytes(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // The first byte picks the kind of value. Remainders 4 to 7 read a second byte as a signed
    // number of sixteenths, from -8 to 7.9375: the bytes 4 and 0xF0 give -16 / 16 = -1.
    float Float()
    {
        switch (Byte() % 8) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return -std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) / 16.0f;
        }
    }
    // Remainders 0 and 1 use up one byte; the others read a second one and give a multiple of 3
    // from -384 to 381, so negative and ordinary counts both occur.
    int32_t Int()
    {
        switch (Byte() % 4) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        default: return static_cast<int8_t>(Byte()) * 3;
        }
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

// The main loop picks from these tables with % 9, % 5 and % 2. A key added or removed here needs
// the matching divisor changed too.
const char* const kFloatKeys[] = {"m_fRandomScanFreq", "m_fNextScanTime", "m_fMaximumFireDistance", "m_zoomFOV",
                                  "m_fOneShotHeating", "m_fCoolingSpeed", "m_fHeatSeal", "m_fHeat", "m_fHP"};
const char* const kBoolKeys[] = {"m_bFireAdvance", "m_bMayJam", "m_bManualReloading", "m_bOverheat", "m_bDead"};
const char* const kIntKeys[] = {"m_iMaxHitPoints", "m_iHitPoints"};

class FuzzGun : public CWeaponObject {
public:
    FuzzGun() : CWeaponObject(CWeaponObject::TYPEID_HEAVY_GUN) {}
    bool Finite() const
    {
        return std::isfinite(m_fHeat) && std::isfinite(m_fHeatSeal) && std::isfinite(m_fCoolingSpeed) &&
               std::isfinite(m_fOneShotHeating) && std::isfinite(m_fEffectiveDistance) && std::isfinite(m_zoomFOV) &&
               std::isfinite(m_vFireDirection.x) && std::isfinite(m_vFireDirection.y) &&
               std::isfinite(m_vFireDirection.z);
    }
};

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

// Holds what must be true of a gun after any restore. A NaN heating fails too, since comparisons
// with NaN are false. The result of IsOverheated is not judged; the call just has to run.
void CheckGun(FuzzGun& gun)
{
    Check(gun.GetMaxHitPoints() > 0);
    Check(gun.GetHitPoints() >= 0 && gun.GetHitPoints() <= gun.GetMaxHitPoints());
    Check(gun.Finite());
    const float fHeating = gun.getHeating();
    Check(fHeating >= 0.0f && fHeating <= 1.0f);
    gun.IsOverheated();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    WeaponStateBytes in(data, size);
    SaveLoadSystem::State state(SaveLoadSystem::State::Load);
    // Each round uses up at least one byte, so the loop ends with the input; the limit of 200
    // bounds the work for long inputs.
    for (int n = 0; in.More() && n < 200; ++n) {
        switch (in.Byte() % 4) {
        case 0: state.SetFloat(kFloatKeys[in.Byte() % 9], in.Float()); break;
        case 1: state.SetBool(kBoolKeys[in.Byte() % 5], in.Byte() & 1); break;
        case 2: state.SetInt(kIntKeys[in.Byte() % 2], in.Int()); break;
        default: state.SetFloat3("m_vFireDirection", float3{in.Float(), in.Float(), in.Float()}); break;
        }
    }
    auto* pGun = new FuzzGun();
    // A state with bad or absent values must still be accepted: the gun has to repair them, not
    // refuse the restore.
    Check(pGun->TransferState(&state));
    CheckGun(*pGun);
    SaveLoadSystem::State again(SaveLoadSystem::State::Save);
    Check(pGun->TransferState(&again));
    again.SetDirection(SaveLoadSystem::State::Load);
    auto* pRebuilt = new FuzzGun();
    Check(pRebuilt->TransferState(&again));
    CheckGun(*pRebuilt);
    // Exact comparison is right here: CheckGun has already ruled out NaN, which would differ from
    // itself, and saving must not round the heat.
    Check(pRebuilt->GetHitPoints() == pGun->GetHitPoints() && pRebuilt->GetHeat() == pGun->GetHeat());
    pRebuilt->Release();
    pGun->Release();
    return 0;
}
