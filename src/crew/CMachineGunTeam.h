#pragma once
// The gunners of one gun weapon. The weapon asks it whether the men a
// device or a clip needs are at their posts, and tells it of triggers,
// reloads and the gun's traverse and elevation.
#include "crew/CTeam.h"

#include "core/List.h"
#include "weapons/CWeaponTeam.h"

class CMachineGunner;
class CWeaponObject;

class CMachineGunTeam : public CWeaponTeam, public CTeam {
public:
    // The element kind of the weapon's "team" and of its slots.
    static constexpr const char* kTeamKind = "machinegun_team";
    static constexpr const char* kSlotKind = "mashine_gunner";
    // Lets weapons build their gun teams.
    static void RegisterKind();

    explicit CMachineGunTeam(CWeaponObject* pWeapon);
    ~CMachineGunTeam() override;

    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;

    // ---- the team ----
    uint32_t GetSlotCount() const override { return m_gunners.GetSize(); }
    CTeamSlot* GetTeamSlot(uint32_t nIndex) const override;
    CMachineGunner* GetGunner(uint32_t nIndex) const;
    CMachineGunTeam* AsMachineGunTeam() override { return this; }
    CWeaponObject* GetWeapon() const noexcept { return m_pWeapon; }

    bool AreClipSlotsReady(int32_t nClip) const override;
    bool IsClipServed(int32_t nClip) const;
    bool AreRotateSlotsReady() const;
    bool AreRaiseSlotsReady() const;
    void PullTrigger(int32_t nDevice, float fStart, float fDuration);
    void RestTrigger(int32_t nDevice, float fStart, float fDuration);
    void Reload(int32_t nClip, float fStart, float fDuration);
    void SetTraverse(float fValue);
    void SetElevation(float fValue);

    // ---- what the weapon asks ----
    void SetOwnerCrew(CAbstract3DObject* pCrew) override { SetOwner(pCrew); }
    void SetTeamName(const StringA& sName) override { SetName(sName); }
    void BindMesh(CGameObject* pMesh) override { BindTeamMesh(pMesh); }
    void RegisterWithCrew() override { JoinOwnerCrew(); }
    int32_t GetSlotState(uint32_t dwSlot) const override;
    void OnFocusChanged(bool bFocus) override { SetFocusedSlot(bFocus ? 1 : 0, 0); }
    void ResetWord() override { m_dwWord = 0; }
    bool AreDeviceSlotsReady(int32_t nArg, int32_t nDevice) const override;
    bool CanRefillClip(int32_t nClip) const override { return IsClipServed(nClip); }
    void OnTriggerPulled(int32_t nDevice, float fTime, float fDuration) override;
    void OnTriggerReleased(int32_t nDevice, float fTime, float fDuration) override;
    void OnClipReload(int32_t nClip, float fTime, float fDuration) override;
    bool IsTurnReady(int32_t) const override { return AreRotateSlotsReady(); }
    bool IsRaiseReady(int32_t) const override { return AreRaiseSlotsReady(); }
    void SetYawInput(float fPosition, int32_t) override { SetTraverse(fPosition); }
    void SetRaiseInput(float fPosition, int32_t) override { SetElevation(fPosition); }
private:
    void DeleteGunners();

    LIST<CMachineGunner*> m_gunners;
    CWeaponObject* m_pWeapon = nullptr;
    uint32_t m_dwWord = 0;
};
