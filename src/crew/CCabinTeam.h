#pragma once
// The helmsmen of a cabin. The cabin hands them its throttle and wheel
// positions every frame and holds its sections while a change waits for a
// helmsman who is not at his post.
#include "crew/CTeam.h"

#include "core/List.h"
#include "naval/NavalCabinParts.h"

class CCabiner;

class CCabinTeam : public CNavalCabinTeam, public CTeam {
public:
    // The element kind of the cabin's "team" and of its slots.
    static constexpr const char* kTeamKind = "cabin_team";
    static constexpr const char* kSlotKind = "cabiner";
    // Lets cabins build their helm teams.
    static void RegisterKind();

    explicit CCabinTeam(EdaxStruct* pCabin);
    ~CCabinTeam() override;

    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;

    // ---- the team ----
    uint32_t GetSlotCount() const override { return m_cabiners.GetSize(); }
    CTeamSlot* GetTeamSlot(uint32_t nIndex) const override;
    CCabiner* GetCabiner(uint32_t nIndex) const;
    CCabinTeam* AsCabinTeam() override { return this; }
    EdaxStruct* GetCabin() const noexcept { return m_pCabin; }
    const LIST<CCabiner*>& GetSlotList() const noexcept { return m_cabiners; }

    // ---- what the cabin asks ----
    void SetOwnerCrew(CAbstract3DObject* pCrew) override { SetOwner(pCrew); }
    void SetTeamName(const StringA& sName) override { SetName(sName); }
    void BindMesh(CGameObject* pMesh) override { BindTeamMesh(pMesh); }
    void RegisterWithCrew() override { JoinOwnerCrew(); }
    void SetActive(bool bActive, uint32_t dwSlot) override { SetFocusedSlot(bActive ? 1 : 0, dwSlot); }
    void SetFirstPersonValue(float fValue) override;
    void SetThrottle(float fValue) override;
    void SetRule(float fValue) override;
    bool AreThrottleSlotsReady() const override;
    bool AreRuleSlotsReady() const override;

private:
    void DeleteCabiners();

    LIST<CCabiner*> m_cabiners;
    EdaxStruct* m_pCabin = nullptr;
};
