#pragma once
#include "aircraft/CAirPlane.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CWeaponObject;

// A component a part of an aircraft carries (a weapon socket, a crew unit, a
// control surface, an engine, a gadget); the parts gather them for their
// aircraft and tell them of the part's life through the hooks below.
class CAirPlaneComponent {
public:
    virtual ~CAirPlaneComponent() = default;
    // The launcher of a bomb socket that holds one; null for every other
    // component.
    virtual CWeaponObject* GetBombWeapon() const { return nullptr; }

    // Each frame with the part's world matrix.
    virtual bool Update(const float4x3& mxPartWorld)
    {
        (void)mxPartWorld;
        return true;
    }
    // While the part flies on its own body, with that body's world pose.
    virtual void ApplyForces(const float4x3& mxActorPose) { (void)mxActorPose; }
    // Mounts the component on its part at its locator.
    virtual void AttachToPart(CAirPlane::CPart& part);
    virtual void Destroy() { delete this; }
    virtual void OnMassChanged(float fMass, const float3& vcCenter)
    {
        (void)fMass;
        (void)vcCenter;
    }
    virtual void OnPartDamaged(float fAmount) { (void)fAmount; }
    virtual void OnSeparated() {}

    const StringA& GetName() const noexcept { return m_sName; }
    bool IsActive() const noexcept { return m_bActive; }
    void SetActive(bool bActive) noexcept { m_bActive = bActive; }
    bool IsDead() const noexcept { return m_bDead; }
    void MarkDead() noexcept { m_bDead = true; }
    const float4x3& GetLocatorMatrix() const noexcept { return m_mxLocator; }
    CAirPlane::CPart* GetPart() const noexcept { return m_pPart; }

    StringA m_sName;
    StringA m_sJointLocator;
    int32_t m_bBreakable = 0;
    float m_fHitPoints = 100.0f;

protected:
    CAirPlane::CPart* m_pPart = nullptr;
    float4x3 m_mxLocator{};
    bool m_bActive = true;
    bool m_bDead = false;
};
