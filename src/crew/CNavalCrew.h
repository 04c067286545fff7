#pragma once
// The crew of a vessel: what it adds to the crew manager for a ship at
// sea. Its gun crews go below deck and come back by weapon class, the
// vessel's blasts and collisions throw its people about, a vessel that
// breaks in two splits it between the halves, and a sinking vessel's crew
// abandons ship. A boat's crew takes its posts at once; a battleship's
// differs only in what it may hold.
#include "crew/CCrewManager.h"

#include "config/GameSettings.h"

#include <cstdint>
#include <utility>
#include <vector>

class CNavalObject;
struct HUMAN_HIT;

class CNavalCrew : public CCrewManager {
public:
    static const char TYPEID[];
    // Collisions this soon after the crew is made are the vessel settling.
    static constexpr float kSettleTime = 5.0f;
    // A jolt below this squared strength throws nobody.
    static constexpr float kMinJoltSq = 60000.0f;
    // A blast farther than this (squared) from the camera is a plain hit.
    static constexpr float kNearBlastSq = 90000.0f;
    static constexpr int32_t kFarBlastHit = 32;
    static constexpr int32_t kNearBlastHit = 64;
    static constexpr float kGunnerHideDelay = 5.0f;

    // The vessel's crew kinds: "naval_crew", "boat_crew", "battleship_crew".
    static void RegisterKinds();
    // The blast settings hits on people are scaled by; none gives no push.
    static void SetGameSettings(const GameSettings::sGame* pSettings) noexcept;

    CNavalCrew();
    ~CNavalCrew() override;

    bool TransferState(SaveLoadSystem::State* pState) override;
    CNavalObject* GetCrewVessel() const override;

    // A client's request to switch the people (kind 13) is the server's to
    // carry out.
    void HandleNetMessage(uint8_t nKind, net::BitStream& in) override;

    // ---- gunners ----
    // Below deck or up; a client asks its server instead.
    virtual void SwitchPeoples();
    virtual void HideHeavyGunners(bool bHide);
    virtual void HideFlakGunners(bool bHide);
    virtual void HideLightGunners(bool bHide);
    // No private is on deck alive; officers are not counted.
    virtual bool IsAllHidden() const;
    // A new empty crew of the same kind (for a vessel's halves).
    virtual CNavalCrew* Clone() const;
    bool AreAllGunnersHidden() const noexcept
    {
        return m_bHiddenFlakGunners && m_bHiddenLightGunners && m_bHiddenHeavyGunners;
    }
    bool AreLightGunnersHidden() const noexcept { return m_bHiddenLightGunners != 0; }
    bool AreFlakGunnersHidden() const noexcept { return m_bHiddenFlakGunners != 0; }
    bool AreHeavyGunnersHidden() const noexcept { return m_bHiddenHeavyGunners != 0; }

    // ---- what the vessel does to its people ----
    // A blast at the point: everyone on deck within the radius is hit.
    void PushMembers(const float3& vcPoint, float fRadius);
    // A collision: about half of the people on deck fall.
    void ShakeMembers(const float3& vcJolt);
    // The vessel broke in two: the crew is shared between the halves by the
    // parts each keeps and the position along the length it broke at.
    std::pair<CNavalCrew*, CNavalCrew*> Split(CNavalObject& first, const std::vector<uint32_t>& partsA,
                                              CNavalObject& second, const std::vector<uint32_t>& partsB,
                                              float fSplit);
    // Appends every member neither hidden nor dead.
    void ListMembersForAttack(std::vector<CAbstractInteractiveObject*>& out) const override;

    // ---- what the vessel asks ----
    void Shock(const float3& vcPoint, float fStrength) override { PushMembers(vcPoint, fStrength); }
    void Jolt(const float3& vcJolt) override { ShakeMembers(vcJolt); }
    void OnVesselSinking() override { Evacuate(); }
    void ShareWithHalves(CNavalObject& first, CNavalObject& second) override;
    HalfCrews SplitBetween(CNavalObject& first, const std::vector<uint32_t>& partsA, CNavalObject& second,
                           const std::vector<uint32_t>& partsB, float fSplit) override;
    bool AreGunnersHidden() const override { return AreAllGunnersHidden() || CCrewManager::AreGunnersHidden(); }

    float GetCreationTime() const noexcept { return m_fCreationTime; }
    uint32_t GetStateFlags() const noexcept { return m_stateFlags; }

protected:
    // On a client: the request goes to the server; true when it was a client.
    bool AskServerToSwitch() const;
    // Judges a hit on a member as every hit source does.
    static void HitMember(CHumanObject& human, const HUMAN_HIT& hit);
    static void KnockDown(CHumanObject& human, const float3& vcDirection);
    void HideGunClass(bool (*pfnOfClass)(const CTeam&), bool bHide);

    uint32_t m_stateFlags = 0;
    float m_fCreationTime = 0.0f;
    int32_t m_bHiddenFlakGunners = 0;
    int32_t m_bHiddenLightGunners = 0;
    int32_t m_bHiddenHeavyGunners = 0;

private:
    void MoveTeams(CNavalCrew& a, const std::vector<uint32_t>& partsA, CNavalCrew& b,
                   const std::vector<uint32_t>& partsB);
    void MoveMembers(CNavalCrew& a, CNavalObject& first, CNavalCrew& b, CNavalObject& second, float fSplit);
    void MoveDuties(CNavalCrew& a, const std::vector<uint32_t>& partsA, CNavalCrew& b,
                    const std::vector<uint32_t>& partsB);
    void Adopt(CHumanObject& human, CNavalCrew& to, CNavalObject& half);
};
