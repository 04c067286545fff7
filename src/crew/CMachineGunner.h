#pragma once
// A gunner's post at a gun: he must be in place before the devices he
// serves fire or the clips he serves are refilled, and he plays the trigger
// and reload animations in step with the weapon.
#include "crew/CTeamSlot.h"
#include "crew/TeamSlotPoses.h"

class CHumanMesh;
class CWeaponObject;

class CMachineGunner : public CTeamSlot {
public:
    enum GunnerState : int32_t { MG_RELOAD = 13 };
    static constexpr float kEnterBlend = 0.2f;
    // A traverse that stops re-blends the frozen turning pose over this long.
    static constexpr float kStopBlend = 0.4f;
    enum RotatePhase : int32_t { kTurning = 0, kStopped = 1, kNotMoved = 2 };

    explicit CMachineGunner(CWeaponObject* pWeapon = nullptr) : m_pWeapon(pWeapon) {}

    void Transfer(EdaxArchive& ar) override;
    int32_t OnHit(HUMAN_HIT* pHit) override;
    StringA GetDescription() const override;
    StringA GetStateName() const override;
    void EndStep(CONTROLLER_ACTION* pAction) override;
    void PushEnter() override;
    void Update() override;
    void ApplyPose() override;

    void PullTrigger(int32_t nDevice, float fStart, float fDuration);
    void RestTrigger(int32_t nDevice, float fStart, float fDuration);
    void Reload(int32_t nClip, float fStart, float fDuration);
    void SetTraverse(float fValue);
    void SetElevation(float fValue);

    bool ReloadsClip(int32_t nClip) const { return (m_dwNeedToReload >> (uint32_t(nClip) % 32u)) & 1u; }
    bool ServesDevice(int32_t nDevice) const { return (m_dwNeedToFire >> (uint32_t(nDevice) % 32u)) & 1u; }
    int32_t NeedsToRotate() const noexcept { return m_nNeedToRotate; }
    int32_t NeedsToRaise() const noexcept { return m_nNeedToRaise; }
    float GetTraverse() const noexcept { return m_fTraverse; }
    float GetElevation() const noexcept { return m_fElevation; }
    CWeaponObject* GetWeapon() const noexcept { return m_pWeapon; }
    void SetWeapon(CWeaponObject* pWeapon) noexcept { m_pWeapon = pWeapon; }
    const StringA& GetRaiseAnim() const noexcept { return m_sRaiseAnim; }
    const StringA& GetRotateAnim() const noexcept { return m_sRotateAnim; }
    const LIST<StringA>& GetPullTriggerAnims() const noexcept { return m_pullTriggerAnim; }
    const LIST<StringA>& GetRestTriggerAnims() const noexcept { return m_restTriggerAnim; }
    const LIST<StringA>& GetReloadAnims() const noexcept { return m_reloadAnim; }
    const LIST<StringA>& GetBoltAnims() const noexcept { return m_boltAnim; }
    const LIST<StringA>& GetFireAnims() const noexcept { return m_fireAnim; }
    float GetRotatePosition() const noexcept { return m_fRotatePosition; }
    int32_t GetRotatePhase() const noexcept { return m_nRotatePhase; }
    float GetRaiseWeight() const noexcept { return m_fRaiseWeight; }
    float GetRotateWeight() const noexcept { return m_fRotateWeight; }
    float GetBlendTime() const noexcept { return m_fBlendTime; }
    const SlotPoseIndex& GetRaiseIndex() const noexcept { return m_raiseIndex; }
    const SlotPoseIndex& GetRotateIndex() const noexcept { return m_rotateIndex; }
    // The weights start again from 0 and grow to 1 over the blend time.
    void RestartRaiseWeight(float fBlendTime);
    void RestartRotateWeight(float fBlendTime);

private:
    // The slot name's animations for whatever the description left empty.
    void FillDefaultNames();
    // Entry n of the list on the man's meshes, with the time arguments.
    void PlayEntry(const LIST<StringA>& anims, int32_t n, float fStart, float fDuration, float fPrepare);
    // The raise and rotate poses on one body.
    void PoseGun(CHumanMesh& mesh) const;
    void GrowWeights();

    StringA m_sYawSpeedAnim;
    StringA m_sPitchSpeedAnim;
    StringA m_sRaiseAnim;
    StringA m_sRotateAnim;
    LIST<StringA> m_pullTriggerAnim;
    LIST<StringA> m_restTriggerAnim;
    LIST<StringA> m_reloadAnim;
    LIST<StringA> m_boltAnim;
    LIST<StringA> m_fireAnim;
    uint32_t m_dwNeedToReload = 0;
    uint32_t m_dwNeedToFire = 0;
    uint32_t m_dwNeedToBolt = 0;
    int32_t m_nNeedToRotate = 0;
    int32_t m_nNeedToRaise = 0;
    float m_fReloadPrepare = 0.0f;
    float m_fTraverse = 0.0f;
    float m_fElevation = 0.0f;
    int32_t m_bElevationChanged = 0;
    float m_fRaiseWeight = 1.0f;
    float m_fRotateWeight = 1.0f;
    float m_fBlendTime = 0.5f;
    SlotPoseIndex m_raiseIndex;
    SlotPoseIndex m_rotateIndex;
    float m_fRotatePosition = 0.0f;
    int32_t m_nRotatePhase = kNotMoved;
    CWeaponObject* m_pWeapon = nullptr;
};
