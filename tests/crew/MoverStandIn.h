#pragma once
// A person as its mover sees it, with a clock of its own for frames of a
// chosen length: enough to walk, turn, fly and float a mover without a
// whole person around it.
#include "crew/HUMAN_MOVER.h"
#include "crew/IHumanMoverOwner.h"

#include "config/FrameValues.h"

namespace crewtest {

class MoverStandIn : public IHumanMoverOwner {
public:
    bool IsBodyDead() const override { return m_bDead; }
    const float4x3& GetHipsMatrix() const override { return m_mxHips; }
    CPhysModel* GetBodyPhysModel() const override { return m_pModel; }
    float3 GetBodyWorldPosition() const override { return m_mxWorld.Translation(); }
    float GetFloatLevel() const override { return m_fFloatLevel; }

    // The person's own update: the mover places it on its parent.
    void Update(HUMAN_MOVER& mover) { mover.UpdateMover(m_mxParent, m_mxLocal, m_mxWorld); }

    bool m_bDead = false;
    float4x3 m_mxHips = float4x3::Identity();
    CPhysModel* m_pModel = nullptr;
    float m_fFloatLevel = 0.0f;
    float4x3 m_mxParent = float4x3::Identity();
    float4x3 m_mxLocal = float4x3::Identity();
    float4x3 m_mxWorld = float4x3::Identity();
};

// Advances the current game time by a frame and runs the person's update.
inline void MoverFrame(MoverStandIn& person, HUMAN_MOVER& mover, float dt)
{
    FrameValues& frame = CurrentFrame();
    frame.fPrevGameTime = frame.fGameTime;
    frame.fGameTime += dt;
    frame.fStep = dt;
    person.Update(mover);
}

} // namespace crewtest
