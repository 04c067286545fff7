// Drives a vessel's collisions, flooding, division weld and foam spots from
// bytes: speed limits (0 among them), velocities, armour, radii, hull
// matrices and foam-spot descriptions with NaN, infinities and huge numbers.
// Hit points, energies, flooding and the spots' effects must stay finite.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "naval/CNavalObject.h"
#include "water/WaterEffect.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Past the end Byte() yields 0, and Float() turns a 0 selector into NaN, so an operation cut short
// still gets values, and hard ones.
class CollisionsFuzzReader {
public:
    CollisionsFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // Selectors 5 to 8 take a second byte as a signed quarter, from -32 to 31.75: bytes 5 and 200
    // give -56 / 4 = -14.
    float Float()
    {
        switch (Byte() % 9) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        case 4: return 0.0f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) / 4.0f;
        }
    }
    // Braces evaluate from left to right, so x, y and z take their bytes in a fixed order.
    float3 Vector() { return float3{Float(), Float(), Float()}; }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

// A vessel set up by hand instead of from a description, with its velocity supplied directly by
// the input.
class CollisionsFuzzVessel : public CNavalObject {
public:
    CollisionsFuzzVessel()
    {
        SetName("Fuzzed");
        SetHP(400.0f, 400.0f);
        control_without_team = true;
        initial_mass = 50000.0f;
        hull_damage_flood_mass_speed_factor = 0.5f;
        m_vcPhysBounds = AABB{float3{-3.0f, -1.0f, -10.0f}, float3{3.0f, 1.0f, 10.0f}};
        // Two welds, one on each side of the origin, have indexes 0 and 1; the range check on
        // FindDivisionWeld relies on that count.
        for (float d : {5.0f, -3.0f}) {
            Weld w;
            w.distance = d;
            weld.AddTail(w);
        }
        HullUnion u;
        u.part.AddTail(0u);
        u.phys_model = "half.pvq";
        hull_union.AddTail(u);
    }
    float3 GetVelocity() const override { return vcVelocity; }
    float3 vcVelocity{};
};

class CollisionsFuzzObject : public CAbstractInteractiveObject {
public:
    // Switches the object between an iceberg and something with no known type.
    void MakeIceberg(bool b) { m_pTypeId = b ? WorldTypeIds::kIceberg : kNoTypeId; }
};

void CollisionsFuzzCheck(bool bOk)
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
    CurrentFrame().bInLogic = true;
    CurrentFrame().fStep = 0.1f;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pWater = new CWaterObject();
    CWaterObject::SetCurrent(pWater);
    // The library holds just this effect, so descriptions asking for "none" exercise a failed
    // lookup.
    WATER_EFFECT spot;
    spot.sName = "spot";
    spot.duration = 5.0f;
    pWater->m_lstEffectLibrary.AddTail(spot);
    auto* pVessel = new CollisionsFuzzVessel();
    auto* pOther = new CollisionsFuzzVessel();
    pRoot->AttachChild(pVessel);
    pRoot->AttachChild(pOther);
    // Lives on the stack and is never attached to the root, which must not release it.
    CollisionsFuzzObject object;
    CollisionsFuzzReader in(data, size);
    while (in.More()) {
        // Each byte picks an operation by its remainder: 15 % 11 = 4 rams the other vessel. State
        // carries over, so odd values set earlier reach the later operations.
        switch (in.Byte() % 11) {
        case 0: pVessel->SetMaxPhysicalSpeed(in.Float()); break;
        case 1: pVessel->vcVelocity = in.Vector(); break;
        case 2: pOther->vcVelocity = in.Vector(); break;
        case 3:
            object.MakeIceberg(in.Byte() & 1);
            object.SetPosition(in.Vector());
            pVessel->OnObjectCollision(&object, in.Vector());
            break;
        case 4: {
            // The point is read once so that the energy check and the ram work on the same place.
            const float3 vcPoint = in.Vector();
            const float fEnergy = pVessel->CollisionEnergy(pOther, vcPoint);
            CollisionsFuzzCheck(std::isfinite(fEnergy) && fEnergy >= 0.0f);
            pVessel->OnRam(pOther, vcPoint);
            break;
        }
        case 5:
            pVessel->UpdateFlooding();
            pVessel->UpdateFloodOffsets();
            CollisionsFuzzCheck(std::isfinite(pVessel->GetMassOffset()));
            break;
        case 6: {
            const int32_t nWeld = pVessel->FindDivisionWeld(in.Vector());
            // -1 is allowed as the answer when no weld is chosen.
            CollisionsFuzzCheck(nWeld >= -1 && nWeld < 2);
            break;
        }
        case 7: {
            // Each call passes one more description, so the cap keeps long inputs from piling up
            // spots.
            if (pVessel->GetFoamSpots().size() >= 4)
                break;
            ARRAY<NavalFoamSpotDescription> descriptions;
            NavalFoamSpotDescription& d = *descriptions.Add(NavalFoamSpotDescription());
            d.water_effect = in.Byte() & 1 ? "spot" : "none";
            d.direction_offset = float2{in.Float(), in.Float()};
            d.scale_multiplier = in.Vector();
            d.critical_depth = in.Float();
            d.critical_progress = in.Float();
            pVessel->MakeFoamSpots(descriptions);
            break;
        }
        case 8: {
            // The axes are read into locals because C++ leaves the order of evaluating arguments
            // open, and the same input must build the same matrix everywhere.
            const float3 x = in.Vector();
            const float3 y = in.Vector();
            const float3 z = in.Vector();
            pVessel->SetLocalMatrix(float4x3(x, y, z, in.Vector()));
            break;
        }
        case 9:
            pVessel->SetBoundingRadius(in.Float());
            pVessel->Armor().bullet_ac.min_k = in.Float();
            pVessel->SetHP(in.Float());
            break;
        // Remainder 10 moves the clock on by 0.1 s and runs the sea's effects. A spot may have no
        // effect, so only those that have one are checked.
        default:
            CurrentFrame().fRealTime += 0.1f;
            pRoot->AdvanceClock();
            pWater->UpdateEffects();
            for (const auto& pSpot : pVessel->GetFoamSpots())
                if (const WATER_EFFECT* pEffect = pSpot->GetEffect())
                    CollisionsFuzzCheck(std::isfinite(pEffect->m_fProgress) && pEffect->m_fProgress >= 0.0f &&
                                        std::isfinite(pEffect->vcScale.x) && std::isfinite(pEffect->vcScale.y) &&
                                        std::isfinite(pEffect->vcScale.z));
        }
        // Reached after every operation, since each break leaves only the switch; a bad value is
        // thus caught at the step that produced it.
        CollisionsFuzzCheck(std::isfinite(pVessel->GetHP()));
    }
    if (in.Byte() & 1) {
        // The sea may end before its vessels.
        CWaterObject::SetCurrent(nullptr);
        delete pWater;
        pWater = nullptr;
    }
    // Both vessels are attached to the root and go with it.
    pRoot->Release();
    if (pWater) {
        // The current sea is cleared before the deletion, so the global never points at a
        // destroyed object when the next input starts.
        CWaterObject::SetCurrent(nullptr);
        delete pWater;
    }
    return 0;
}
