#pragma once
#include "aircraft/CAirPlane.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "world/CAbstractInteractiveObject.h"

#include <cstdint>

class CWeaponObject;

// A component a part of an aircraft carries (a weapon socket, a crew unit, a
// control surface, an engine, a gadget): an interactive object of its own,
// without a body, read from the part's component list. The part mounts it
// at a node of its mesh and tells it of the part's life through the hooks
// below. Its name (the object's name) is how crew units find their socket.
class CAirPlaneComponent : public CAbstractInteractiveObject {
public:
    CAirPlaneComponent();

    void Transfer(EdaxArchive& ar) override;
    // The launcher of a bomb socket that holds one; null for every other
    // component.
    virtual CWeaponObject* GetBombWeapon() const { return nullptr; }

    // Each frame with the part's world matrix.
    bool Update(const float4x3& mxPartWorld) override
    {
        (void)mxPartWorld;
        return true;
    }
    // While the part flies on its own body, with that body's world pose.
    virtual void ApplyForces(const float4x3& mxActorPose) { (void)mxActorPose; }
    // Mounts the component on its part at its locator: the node of the
    // part's mesh, or the mesh itself for no locator.
    virtual void AttachToPart(CAirPlane::CPart& part);
    virtual void Destroy() { delete this; }
    virtual void OnMassChanged(float fMass, const float3& vcCenter)
    {
        (void)fMass;
        (void)vcCenter;
    }
    virtual void OnPartDamaged(float fAmount) { (void)fAmount; }
    virtual void OnSeparated() {}

    bool IsActive() const noexcept { return m_bActive; }
    void SetActive(bool bActive) noexcept { m_bActive = bActive; }
    void MarkDead() { SetDead(true); }
    const float4x3& GetLocatorMatrix() const noexcept { return m_mxLocator; }
    int32_t GetLocatorNode() const noexcept { return m_nLocatorNode; }
    CAirPlane::CPart* GetPart() const noexcept { return m_pPart; }

    StringA m_sJointLocator;
    int32_t m_bBreakable = 0;
    float m_fHitPoints = 100.0f;

protected:
    CAirPlane::CPart* m_pPart = nullptr;
    int32_t m_nLocatorNode = -1;
    float4x3 m_mxLocator{};
    bool m_bActive = true;
};
