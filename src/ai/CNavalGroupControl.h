#pragma once
#include "ai/CNavalBaseGroupControl.h"
#include "ai/CNavalControl.h"

#include <cstdint>

class CAbstractInteractiveObject;

namespace NAI {

// The control a group's leader steers with: the formation control plus the
// group move behaviours, which make the whole formation follow a target or
// keep away from it by giving the leader a fresh one-point route.
class CNavalGroupControl : public CNavalBaseGroupControl {
public:
    enum GroupMoveBehavior : int32_t { kNone = 0, kRoute = 1, kFollow = 2, kRetreat = 3, kManual = 4 };

    explicit CNavalGroupControl(CNavalObject* pLeader);
    ~CNavalGroupControl() override;

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Update(float fStep) override;
    void AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime) override;
    void MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime) override;
    void ClearWayNodes() override { m_dWayNodes.SetSize(0); }
    bool CanSteerByEngines() const override;
    virtual bool IsObstacleIgnored(const CAbstractInteractiveObject* pOther) const;

    // With params the distances, the target and the offset are taken from
    // them; without, only the behaviour changes.
    void SetGroupMoveBehavior(int32_t eBehavior, const MoveBehaviorParams* pParams);
    int32_t GetGroupMoveBehavior() const { return m_eCurrGroupMoveBehavior; }
    const MoveBehaviorParams& GetGroupMoveBehaviorParams() const { return m_tGroupMoveBehaviorParams; }
    CAbstractInteractiveObject* GetTarget() const;
    void OnTargetReleased();

    bool PrepareSave();
    bool ResolveAfterLoad();

protected:
    MoveBehaviorParams m_tGroupMoveBehaviorParams;
    int32_t m_eCurrGroupMoveBehavior = kNone;
};

} // namespace NAI
