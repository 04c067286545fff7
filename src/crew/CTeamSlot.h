#pragma once
// One post of a team: a controller of the one person who mans it, bound to
// a named locator of the device's mesh. It takes a man in with his enter
// animation, holds him at the locator every frame while the device moves,
// and lets him go again through his exit, death, blow-up or emersion.
// Only a team's item factory makes slots.
#include "crew/CHumanAIController.h"
#include "crew/IHumanCrew.h"
#include "crew/IHumanStation.h"

#include "config/ReleaseNotifier.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "world/SCALED_ANI.h"

#include <memory>

#include <sigc++/signal.h>

class CGameObject;
class CTeam;
class CTeamSlot;
struct HUMAN_HIT;

// What the crew keeps of one post: the man it sent there and whether it
// may send and withdraw men on its own.
class ITeamSlotDuty : public IHumanDuty {
public:
    virtual CHumanObject* GetDutyHuman() const = 0;
    virtual bool IsAutoManaged() const = 0;
    virtual void SetAutoManaged(bool bAuto) = 0;
    // The crew member forgets its human and the human forgets it.
    virtual void CutHuman() = 0;

protected:
    ~ITeamSlotDuty() = default;
};

// Scripts hold posts through the release signal, emitted first thing when
// the post is destroyed.
class CTeamSlot : public CHumanAIController, public IHumanStation, public virtual ReleaseNotifier {
public:
    static constexpr const char* kLogSource = "OBJECTS/human/TeamSlot";
    enum State : int32_t {
        TS_WAIT_OWNER = 0,
        TS_ENTERING = 1,
        TS_EXITING = 2,
        TS_IDLING = 3,
        TS_READY = 4,
        TS_VACANT = 5,
        TS_WAIT = 6,
        TS_DYING = 7,
        TS_BLOWUP = 8,
        TS_BACKFALL = 9,
        TS_SCRIPT = 10,
        TS_EMERSION = 11,
        TS_UNKOWN = 12,
    };
    // A locator at or below this height is under water.
    static constexpr float kFloodHeight = -1.6f;
    // Hit kind that throws a man off instead of killing him at his post.
    static constexpr int32_t kBlastHit = 4;

    CTeamSlot() = default;
    ~CTeamSlot() override;

    // ---- the controller ----
    void Transfer(EdaxArchive& ar) override;
    void SetOwner(CHumanObject* pOwner) override;
    void ClearOwner() override;
    int32_t PlayScript(const StringA& sName, int32_t nParam) override;
    int32_t PushScript(const StringA& sName, int32_t nParam) override;
    int32_t OnHit(HUMAN_HIT* pHit) override;
    void Update() override;
    StringA GetDescription() const override;
    StringA GetStateName() const override;
    int32_t IsBusy(int32_t nKind) override;
    void BeginStep(CONTROLLER_ACTION* pAction) override;
    void UpdateStep(CONTROLLER_ACTION* pAction) override;
    void EndStep(CONTROLLER_ACTION* pAction) override;
    void OnQueueEmpty() override;

    // ---- the post ----
    // Attaches the man only to a vacant slot.
    virtual bool TryAttach(CHumanObject& human);
    virtual bool Attach(CHumanObject& human);
    // In TS_READY starts the exit (false: the slot empties when it ends);
    // a vacant slot forgets its man (true); false in any other state.
    virtual bool ReleaseSlot();
    virtual void BindMesh(CGameObject* pMesh);
    virtual void SelectPriority(uint32_t nIndex);
    // Puts the man in at once, without animation.
    void PlaceReady(CHumanObject& human) override;
    virtual void UpdateOwnerTransform();
    // The man leaves a post gone under water.
    virtual void Emerge();
    virtual void PushExit();
    virtual void PushEnter();
    virtual void ApplyPose();
    virtual void OnOwnerReleased(CHumanObject* pHuman);
    virtual void ApplyFocus(int32_t bFocus);

    bool Die();
    bool BlowUp(const HUMAN_HIT& hit);

    float GetPriority() const;
    float GetMemberPriority() const noexcept { return m_fMemberPriority; }
    // The post wants an officer.
    int32_t GetOfficer() const noexcept { return m_bOfficer; }
    // The man at this post may speak for the crew.
    bool CanSpeak() const noexcept { return m_bHumanCanSpeek; }
    uint32_t GetPriorityIndex() const noexcept { return m_nPriorityIndex; }
    void SetFocused(int32_t bFocused);
    int32_t IsFocused() const noexcept { return m_bFocused; }
    int32_t GetState() const noexcept { return m_nState; }
    void SetState(int32_t nState) noexcept { m_nState = nState; }
    int32_t GetPreviousState() const noexcept { return m_nPrevState; }
    bool IsReady() const noexcept { return m_nState == TS_READY; }
    ITeamSlotDuty* GetCrewMember() const noexcept { return m_pCrewMember; }
    void SetCrewMember(ITeamSlotDuty* pMember) noexcept { m_pCrewMember = pMember; }
    CTeam* GetTeam() const noexcept { return m_pTeam; }
    void SetTeam(CTeam* pTeam, uint32_t nIndex) noexcept
    {
        m_pTeam = pTeam;
        m_nIndexInTeam = nIndex;
    }
    uint32_t GetIndexInTeam() const noexcept { return m_nIndexInTeam; }
    const StringA& GetName() const noexcept { return m_sName; }
    int32_t GetLocatorNode() const noexcept { return m_nLocatorNode; }
    bool IsHatchEnter() const noexcept { return m_bHatchEnter != 0; }
    void SetHatchEnter(bool bHatch) noexcept { m_bHatchEnter = bHatch ? 1 : 0; }
    float4x3 GetLocatorMatrix() const;
    float4x3 GetFpLocatorMatrix() const;
    // The locator's world matrix in the team owner's frame.
    float4x3 GetLocatorTransform();
    const float4x3& GetCurrentTransform() const noexcept { return m_mxCurrent; }
    const LIST<SCALED_ANI>& GetDeathAnimations() const noexcept { return m_deathAni; }

    // ---- what a man asks of his post ----
    CHumanObject* GetOccupant() const override { return m_pOwner; }
    void ReleaseOccupant() override;
    const StringA& GetStationName() const override { return m_sName; }
    IHumanDuty* GetStationDuty() const override { return m_pCrewMember; }
    bool IsImmune() const override { return false; }
    bool HasMovementParameters() const override { return false; }
    CHumanAIController& GetStationController() override { return *this; }
    sigc::signal<void()>* GetGoneSignal() override { return &signalGone; }
    bool GetLocatorWorld(float4x3& mxOut) const override;

    sigc::signal<void()> signalReady;
    sigc::signal<void()> signalVacated;
    // Emitted first thing when the post is destroyed.
    sigc::signal<void()> signalGone;
    // Emitted when the post the player looks from begins to empty.
    static sigc::signal<void()>& FocusMemberLost();

protected:
    // Runs the end of a death, blow-up or emersion: the post empties and forgets its man.
    void FinishLeaving(bool bSetRemoveTime);
    // The air controller takes a man blown off, the drift controller a man flooded out.
    void HandOver(CHumanObject& man, const CONTROLLER_ACTION& step);
    void ClearQueue();
    void BeginCurrent();
    float4x3 OwnerInverse() const;
    CGameObject* GetMesh() const;

    int32_t m_nState = TS_VACANT;
    SCALED_ANI m_enterAni;
    SCALED_ANI m_exitAni;
    SCALED_ANI m_hatchExitAni;
    LIST<SCALED_ANI> m_idleAni;
    LIST<SCALED_ANI> m_deathAni;
    LIST<SCALED_ANI> m_backfallAni;
    StringA m_sBinpose;
    StringA m_sHandsBinpose;
    int32_t m_bHatchEnter = 1;
    int32_t m_bUpdatePos = 1;
    int32_t m_bOfficer = 0;
    float m_fMemberPriority = 0.0f;
    StringA m_sName;
    StringA m_sLocator;
    StringA m_sFpLocator;
    ARRAY<float> m_afPriority;
    uint32_t m_nPriorityIndex = 0;
    uint32_t m_nIndexInTeam = 0;
    uint32_t m_dwPose = 0;
    int32_t m_nLocatorNode = -1;
    int32_t m_nFpLocatorNode = -1;
    CTeam* m_pTeam = nullptr;
    int32_t m_nPrevState = TS_VACANT;
    int32_t m_bPoseApplied = 1;
    int32_t m_bFocused = 0;
    int32_t m_bCanBeFirstPerson = 1;
    int32_t m_bHideFirstPerson = 0;
    float m_fInterpolateTransform = 0.0f;
    float m_fAttachTime = 0.0f;
    float4x3 m_mxStart = float4x3::Identity();
    ITeamSlotDuty* m_pCrewMember = nullptr;
    float4x3 m_mxCurrent = float4x3::Identity();
    bool m_bWarned = false;
    bool m_bHumanCanSpeek = false;
    // The animation script of a running script step.
    std::unique_ptr<IHumanAnimScript> m_pScript;
};
