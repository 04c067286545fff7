#pragma once
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlaneComponent.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "world/CAbstractInteractiveObject.h"

// A part of an aircraft: the main part is the root of the aircraft's part
// tree, and the aircraft follows it. The part keeps what its aircraft reads
// of the tree: the merged state of the tree's last step, whether the tree
// takes part in the physics, and the kinematic switch it is asked for.
class CAirPlane::CPart : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];
    using CComponent = CAirPlaneComponent;

    // What a step of the tree reports to its aircraft.
    struct SPartState {
        // Share of hit points left, 0 to 1.
        float m_fHealth = 1.0f;
        // False once the part has come off its aircraft.
        bool m_bAttached = true;
    };

    CPart();

    // The tree is posed in game coordinates, not under its aircraft.
    bool Update(const float4x3& mParentWorld) override;

    // Joins the aircraft that holds the tree.
    virtual void BindToAircraft(CAirPlane& airPlane) { m_pAirPlane = &airPlane; }
    virtual void ActivateTree() { m_bTreeActive = true; }
    virtual void DeactivateTree() { m_bTreeActive = false; }
    // Places the tree at a world pose (game coordinates).
    virtual void SetTreePose(const float4x3& mx);
    // The velocity of the part's body, when it has one.
    virtual bool GetActorVelocity(float3& vcOut) const
    {
        (void)vcOut;
        return false;
    }
    // Appends every component of the tree.
    virtual void CollectComponents(ARRAY<CComponent*>& out) const { (void)out; }
    // The part and every part under it take the side.
    void SetRelation(int32_t nRelation) override;

    bool IsTreeActive() const noexcept { return m_bTreeActive; }
    bool IsKinematic() const noexcept { return m_bKinematic; }
    // Asks for a switch to kinematic or dynamic, made at the part's next
    // physics step.
    void RequestKinematic(bool bKinematic) noexcept
    {
        m_bSwitchRequested = true;
        m_bRequestKinematic = bKinematic;
    }
    bool IsSwitchRequested() const noexcept { return m_bSwitchRequested; }
    bool IsKinematicRequested() const noexcept { return m_bRequestKinematic; }
    const SPartState& GetAccumulatedState() const noexcept { return m_accumulated; }
    // Sunk parts are removed by their tree.
    void MarkSunk() noexcept { m_bSunk = true; }
    bool IsSunk() const noexcept { return m_bSunk; }
    CAirPlane* GetAirPlane() const noexcept { return m_pAirPlane; }

protected:
    CAirPlane* m_pAirPlane = nullptr;
    SPartState m_accumulated;
    bool m_bTreeActive = true;
    bool m_bKinematic = true;
    bool m_bSwitchRequested = false;
    bool m_bRequestKinematic = true;
    bool m_bSunk = false;
};
