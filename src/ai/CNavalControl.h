#pragma once
#include "ai/CNavalBaseControl.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CAbstractInteractiveObject;

namespace NAI {

// What the follow and retreat behaviours steer by. The target is held by a
// tracking pointer: it reads null once the target is released, whether it
// was set by an order or restored from a saved game.
struct MoveBehaviorParams {
    static constexpr float kDefaultMinDistance = 2500.0f;
    static constexpr float kDefaultMaxDistance = 40.0f;

    ObjectPtr m_pTargetObject;
    uint32_t m_dwTargetObjectID = 0;        // filled only for saving
    float2 m_vOffsetFromTarget{0.0f, 0.0f};  // world-axis offset (x, z) of the followed point
    float m_fMinDistance = kDefaultMinDistance;  // kept from the target when retreating
    float m_fMaxDistance = kDefaultMaxDistance;  // beyond the target's radius following starts again
};

// The steering control of a ship sailing alone or as a group member: the
// base control plus the move behaviours the naval AI chooses (hold, route,
// follow, retreat, manual) and the link to the control it follows.
// CNavalControlSave.cpp holds its saved state.
class CNavalControl : public CNavalBaseControl {
public:
    enum MoveBehavior : int32_t { kHold = 0, kRoute = 1, kFollow = 2, kRetreat = 3, kManual = 4 };

    explicit CNavalControl(CNavalObject* pOwner);
    ~CNavalControl() override;

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Update(float fStep) override;
    void AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime) override;
    void MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime) override;
    void DebugDraw() override;
    virtual bool IsPointReachedWithin(const float2& vPoint, float fRadius) const;

    void SetMoveBehaviorParams(const MoveBehaviorParams& params);
    void ClearTarget();
    void ResetMoveBehaviorParams();
    const MoveBehaviorParams& GetMoveBehaviorParams() const { return m_tMoveBehaviorParams; }
    CAbstractInteractiveObject* GetTarget() const;
    void SetMoveBehavior(int32_t eBehavior) { m_eCurrMoveBehavior = eBehavior; }
    int32_t GetMoveBehavior() const { return m_eCurrMoveBehavior; }
    void SetManualDirection(const float3& vDirection) { m_vManualDirection = vDirection; }
    void SetManualSpeed(float fSpeed) { m_fManualSpeed = fSpeed; }
    const float3& GetManualDirection() const { return m_vManualDirection; }
    float GetManualSpeed() const { return m_fManualSpeed; }
    void SetParentControl(CNavalBaseControl* pControl);
    CNavalBaseControl* GetParentControl() const { return m_pParentControl; }
    // Steers the manual direction at the manual speed.
    void MoveManually();

    bool PrepareSave();
    bool ResolveAfterLoad();

protected:
    CNavalBaseControl* m_pParentControl = nullptr;
    uint32_t m_dwParentControlID = 0;
    int32_t m_eCurrMoveBehavior = kHold;
    MoveBehaviorParams m_tMoveBehaviorParams;
    float3 m_vManualDirection{0.0f, 0.0f, 1.0f};
    float m_fManualSpeed = 0.0f;
};

} // namespace NAI
