#pragma once
// A helmsman's post in a cabin: his body shows the throttle and wheel
// positions the cabin hands him. He is never thrown off by a blast.
#include "crew/CTeamSlot.h"
#include "crew/TeamSlotPoses.h"

class CHumanMesh;

class CCabiner : public CTeamSlot {
public:
    CCabiner() = default;

    void Transfer(EdaxArchive& ar) override;
    void Update() override;
    int32_t IsBusy(int32_t nKind) override;
    void ApplyPose() override;

    // A value that differs is taken and marked changed for this frame.
    void SetThrottle(float fValue);
    void SetRule(float fValue);
    float GetThrottle() const noexcept { return m_fThrottle; }
    float GetRule() const noexcept { return m_fRule; }
    bool NeedsToThrottle() const noexcept { return m_bNeedToTrottle != 0; }
    bool NeedsToRule() const noexcept { return m_bNeedToRule != 0; }
    const StringA& GetThrottleAnim() const noexcept { return m_sTrottleAni; }
    const StringA& GetRuleAnim() const noexcept { return m_sRuleAni; }
    const SlotPoseIndex& GetThrottleIndex() const noexcept { return m_throttleIndex; }
    const SlotPoseIndex& GetRuleIndex() const noexcept { return m_ruleIndex; }

private:
    void PoseHelm(CHumanMesh& mesh) const;
    bool IsScriptRunning();

    float m_fThrottle = 0.0f;
    float m_fRule = 0.0f;
    int32_t m_bNeedToTrottle = 0;
    int32_t m_bNeedToRule = 0;
    int32_t m_abPosed[2] = {0, 0};
    StringA m_sTrottleAni;
    StringA m_sRuleAni;
    SlotPoseIndex m_throttleIndex;
    SlotPoseIndex m_ruleIndex;
};
