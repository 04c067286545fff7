#pragma once
#include "ai/CNavalControl.h"
#include "ai/FormationTypes.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>

class CAbstractInteractiveObject;
class CNavalObject;

namespace NAI {

// The steering control of a group's leader: it steers the leader ship like
// any steering control and, through the members' own controls, keeps up to
// twenty other ships on the stations of a formation around it. The members
// are the referenced controls; each member's parent is this control.
// Split by concern: this file pair holds the data, membership and the
// setters; CNavalBaseGroupControlNodes.cpp the formation geometry and the
// station tests; CNavalBaseGroupControlMove.cpp the movement states and
// station keeping; CNavalBaseGroupControlObstacles.cpp what lies in the
// formation's way; CNavalBaseGroupControlSave.cpp the saved state.
class CNavalBaseGroupControl : public CNavalBaseControl {
public:
    // The stations, with the largest distance of a station from the leader.
    struct NodeList {
        ARRAY<FormationNode> m_dNodes;
        float m_fRadius = 0.0f;

        void Clear();
        void Add(const FormationNode& node);
        uint32_t GetSize() const { return m_dNodes.GetSize(); }
    };
    static constexpr uint32_t kRotationStepCount = 50;
    static constexpr float kDefaultNavalDistance = 80.0f;

    explicit CNavalBaseGroupControl(CNavalObject* pLeader);
    ~CNavalBaseGroupControl() override;

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Update(float fStep) override;
    void AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime) override;
    void MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime) override;
    bool IsPointReached(const float2& vPoint, float fRadius) const override;
    void ClearWayNodes() override { m_dWayNodes.SetSize(0); }
    bool IsLandDanger() const override;
    void Notify() override {}
    float GetSafeDistance() const override;
    bool IgnoresPassDistanceFor(const CAbstractInteractiveObject* pObject) const override;
    bool CanReverse(bool bForce) override;
    bool CanSteerByEngines() const override;
    bool IsGroupControl() const override { return true; }

    // ---- membership ----
    void AddMember(CNavalControl* pMember);
    void RemoveMember(CNavalControl* pMember);
    void UnlinkMember(CNavalControl* pMember);
    bool DetachMember(CNavalControl* pMember);
    bool ReturnMember(CNavalControl* pMember);
    // With no member given: whether every member is Detached.
    bool IsMemberDetached(const CNavalControl* pMember) const;
    bool IsDetached(const CNavalControl* pMember) const { return pMember && IsMemberDetached(pMember); }
    void SetMembersNeededSpeed(float fSpeed);
    void SetMemberExclusions(bool bRebuild, int32_t iMember);
    CNavalControl* GetMember(uint32_t dwIndex) const;
    uint32_t GetMemberCount() const { return m_dRefControls.GetSize(); }
    int32_t FindMemberIndex(const CNavalBaseControl* pMember) const;
    MemberState GetMemberState(uint32_t dwIndex) const;
    uint32_t CountMembersInFormation() const;

    // ---- the formation ----
    void SetFormation(FormationType eKind);
    void SetCurrentFormation(FormationType eKind) { m_eCurrentFormation = eKind; }
    void SetCustomFormation(const ARRAY<float2>& dPoints);
    void SetFormationRelativeSize(float f) { m_fFormationRelativeSize = f; }
    void SetFormationAngle(float f) { m_fFormationAngle = f; }
    void SetFormationDistance(float f) { m_fFormationDistance = f; }
    void SetFormationWayPointMode(bool b) { m_bFormationWayPointMode = b; }
    void RebuildFormation(bool bRestart);
    void PreviewFormation(ARRAY<FormationPreviewPoint>& dOut, FormationType eKind, float fRelativeSize, float fAngle,
                          bool bWayPointMode);
    float GetBaseSpacing() const;
    float GetNavalDistance() const;
    void BuildFormationNodes(NodeList& list, FormationType eKind, float fSpacing);
    void AssignShipsToNodes();
    void UpdateFormationTransform();
    float4x3 ComputeFormationPlacement();
    bool IsShipAtNode(uint32_t dwNode, bool bCheckHeading, float fTolerance) const;
    // 0 broken, 1 loose, 2 formed.
    int32_t GetFormationQuality() const;

    // ---- movement in formation (CNavalBaseGroupControlMove.cpp) ----
    void SetGroupMovementState(GroupMovementState eState);
    void KeepFormation(float fStep, float fLeaderSpeed, bool bHoldMembers);
    float GetRudderAllowance() const;
    void UpdateFormingUp(float fStep);
    void UpdateMoving(float fStep);
    void UpdateHolding(float fStep);
    void UpdateRotating(float fStep);
    // The turn still to go to the held formation heading, in [-pi, pi].
    float GetFormationHeadingError() const;
    // 0 clear, 1 blocked, 2 a ship crossing.
    int32_t CheckObstacles(bool bCheckAhead);

    // ---- accessors ----
    CNavalObject* GetLeader() const { return m_pLeader; }
    GroupMovementState GetGroupMovementState() const { return m_eGroupMovementState; }
    FormationType GetCurrentFormation() const { return m_eCurrentFormation; }
    float GetFormationRadius() const { return m_fFormationRadius; }
    float GetFormationNavalDistance() const { return m_fFormationNavalDistance; }
    float GetFormationOrient() const { return m_fFormationOrient; }
    float GetFormationMakingDistance() const { return m_fFormationMakingDistance; }
    float GetGroupMoveDelayTimer() const { return m_fGroupMoveDelayTimer; }
    void SetGroupMoveDelayTimer(float f) { m_fGroupMoveDelayTimer = f; }
    float GetGroupOptimumMoveSpeed() const { return m_fGroupOptimumMoveSpeed; }
    void SetGroupOptimumMoveSpeed(float f) { m_fGroupOptimumMoveSpeed = f; }
    void SetFormationPriorDirection(const float3& v) { m_vFormationPriorDirection = v; }
    const float3& GetNewFormationDirection() const { return m_vNewFormationDirection; }
    bool IsIslandDetour() const { return m_bIslandDetour; }
    const float4x3& GetFormationTransform() const { return m_tmFormationTransform; }
    const float4x3& GetFormationInvTransform() const { return m_tmFormationInvTransform; }
    uint32_t GetNodeCount() const { return m_tNodes.GetSize(); }
    const FormationNode& GetNode(uint32_t dwIndex) const { return m_tNodes.m_dNodes[dwIndex]; }
    float3 GetNodePosition(uint32_t dwIndex) const;
    float3 GetNodeDirection(uint32_t dwIndex) const;
    void SetNodeNavalIndex(uint32_t dwIndex, int32_t iMember);
    float GetNodesRadius() const { return m_tNodes.m_fRadius; }
    void ClearNodes() { m_tNodes.Clear(); }
    const FormationRotationStep& GetRotationStep(uint32_t dwIndex) const { return m_aRotationSteps[dwIndex]; }

    bool PrepareSave();
    bool ResolveAfterLoad();

protected:
    // The member control of a node, or null when the node names no member.
    CNavalControl* NodeMember(const FormationNode& node) const;
    CNavalObject* NodeShip(const FormationNode& node) const;
    bool IsNodeMemberDetached(const FormationNode& node) const;
    MemberState& StateRef(uint32_t dwIndex);
    float3 ToFormation(const float3& vWorld) const;
    float3 DirectionToFormation(const float3& vWorld) const;
    float3 FromFormation(const float3& vLocal) const;
    float3 DirectionFromFormation(const float3& vLocal) const;
    bool HasRoute() const { return !m_dWayNodes.IsEmpty(); }
    // The spacing with a zero or broken one replaced, for divisions.
    float SafeSpacing() const;
    void BuildWedge(NodeList& list, uint32_t n, float s, float o) const;
    void BuildRing(NodeList& list, uint32_t n, uint32_t nTransports, float s) const;
    void BuildConvoy(NodeList& list, uint32_t n, uint32_t nTransports, float s) const;
    void AssignInOrder(bool bLineAbreast);
    void AssignByScore();
    void PlanRotation();
    void KeepMember(const FormationNode& node, float fStep, float fLeaderSpeed, bool bHold, float& fFactor, float& fSlowest,
                    bool& bCrossing);
    void ReturnToStation(const FormationNode& node, uint32_t dwMember, float dx);
    void OrderFormingUp(const FormationNode& node, float fAhead, bool bBlocked, float v);
    void DropMissingMembers();
    void SetLeaderSpeed(float fSpeed);

    CNavalObject* m_pLeader;
    FormationRotationStep m_aRotationSteps[kRotationStepCount];
    GroupMovementState m_eGroupMovementState = GroupMovementState::FormingUp;
    FormationType m_eCurrentFormation = FormationType::LineAbreast;
    NodeList m_tNodes;
    ARRAY<float2> m_dCustomFormationPoints;
    ARRAY<MemberState> m_dChildsState;
    float3 m_vFormationPriorDirection{0.0f, 0.0f, 1.0f};
    // A new group spaces its ships as an empty one would be spaced.
    float m_fFormationNavalDistance = kDefaultNavalDistance;
    float m_fFormationRadius = 0.0f;
    bool m_bStartFormation = false;
    bool m_bStartRotation = false;
    bool m_bEndRotation = false;
    float3 m_vNewFormationDirection{0.0f, 0.0f, 0.0f};
    float3 m_vFormationPosition{0.0f, 0.0f, 0.0f};
    float4x3 m_tmFormationTransform{};
    float4x3 m_tmFormationInvTransform{};
    float3x3 m_tmFormationRotation{};
    float3x3 m_tmFormationInvRotation{};
    float m_fGroupOptimumMoveSpeed = 100.0f;
    float m_fGroupMoveDelayTimer = 0.0f;
    float m_fFormationRelativeSize = 0.0f;
    float m_fFormationAngle = 0.0f;
    float m_fFormationDistance = 0.0f;
    bool m_bFormationWayPointMode = false;
    float m_fFormationMakingDistance = 80.0f;
    float m_fFormationOrient = 1.0f;
    bool m_bIslandDetour = false;
};

} // namespace NAI
