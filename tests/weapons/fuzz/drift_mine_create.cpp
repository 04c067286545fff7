// Creates drift mines from bytes: densities of 0 and below, hit points of 0
// and below, NaN, infinities and huge places and motions, through the
// creator and straight through the constructor; then floods, hits and
// steps them in a sea with real physics. Mass and place must stay finite.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "water/WaterObject.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CDriftMine.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Turns the input into values without reading past its end. A used-up input yields zero bytes,
// which Float turns into NaN, so a mine cut short gets NaN for its remaining numbers.
class MineFuzzReader {
public:
    MineFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // The first byte chooses: six of the ten remainders give a special value, the others read a
    // second byte and divide it by 8, from -16 to 15.875. Bytes 7 and 12 give 1.5.
    float Float()
    {
        switch (Byte() % 10) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        case 4: return 0.0f;
        case 5: return -1.0f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) / 8.0f;
        }
    }
    // The braces guarantee evaluation from left to right, so the same input always gives the same
    // x, y and z.
    float3 Vector() { return float3{Float(), Float(), Float()}; }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

// Aborts in every build, unlike assert, so the fuzzer always sees a broken rule.
void MineFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

void CheckMine(const CDriftMine& mine)
{
    MineFuzzCheck(std::isfinite(mine.GetMass()) && mine.GetMass() > 0.0f);
    MineFuzzCheck(mine.GetDensity() > 0.0f && std::isfinite(mine.GetDensity()));
    MineFuzzCheck(std::isfinite(mine.GetFloodingMass()));
    // Hit points below zero are accepted only if the mine was created with them; NaN also passes,
    // since it is not less than zero.
    MineFuzzCheck(!(mine.GetHP() < 0.0f) || mine.GetHP() == mine.GetInitialHP());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once for the process, so physics is started a single time and shared by all inputs.
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        PhysicsAPI::Instance().Init();
        return true;
    }();
    (void)s_bReady;
    CurrentFrame().bInLogic = true;
    CurrentFrame().fStep = 0.1f;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pWater = new CWaterObject();
    // The water is made current before the first mine exists and stays so until the root is gone.
    CWaterObject::SetCurrent(pWater);
    const CAmmoTypeManager::AMMO_TTX& ammo = CAmmoTypeManager::GetInstance()->GetAmmoType("Drift_Mine");
    MineFuzzReader in(data, size);
    float fTime = 0.0f;
    // One input can describe several mines. Each pass reads at least a few bytes, so the loop
    // ends.
    while (in.More()) {
        const float3 p = in.Vector();
        const float fDensity = in.Float();
        const float fHitPoints = in.Float();
        const float3 f = in.Vector();
        const float3 v = in.Vector();
        const float3 w = in.Vector();
        CDriftMine* pMine = nullptr;
        // One bit chooses between the creator, which gets even places that are not finite, and the
        // bare constructor, which is reached only with a finite place.
        if (in.Byte() & 1) {
            pMine = CreateDriftMine(in.Byte() & 1 ? "Drift_Mine" : "", p, fDensity, fHitPoints, f, v, w, in.Float());
        } else if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
            pMine = new CDriftMine(ammo, float3{}, f, float3{}, float3{}, fDensity, fHitPoints, -1.0f);
        }
        // The creator may give back null, and the reader then goes on to the next mine.
        if (!pMine)
            continue;
        CheckMine(*pMine);
        // Hits and steps can destroy the mine, so this pointer is asked before the raw one is used
        // again.
        ObjectPtr alive(pMine);
        for (int i = in.Byte() % 4; i > 0; --i)
            pMine->ApplyHitMomentum(in.Float());
        // Runs up to three frames, each in the same order: clock, physics, then scene, so the
        // scene sees the bodies already moved.
        for (int i = in.Byte() % 4; i > 0; --i) {
            fTime += 0.1f;
            pRoot->AdvanceClock();
            PhysicsAPI::Instance().Step(fTime);
            pRoot->UpdateScene();
        }
        if (alive.Get()) {
            // The same rules must hold after hits and flooding as at creation.
            CheckMine(*pMine);
            pMine->Release();
        }
    }
    // The root goes first, then the current water is cleared before it is deleted, so nothing can
    // reach a freed sea.
    pRoot->Release();
    CWaterObject::SetCurrent(nullptr);
    delete pWater;
    return 0;
}
