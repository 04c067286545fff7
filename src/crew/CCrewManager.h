#pragma once
// The people of one carrier: a vessel, an armed shore object, or the global
// crew that adopts everyone who belongs to no carrier. The crew makes its
// members from a template file, keeps count of the officers and privates
// still in reserve, hands out duties once a second (stations of its teams,
// the template's orders, the repair reserve), runs commands scheduled for
// later, removes the dead, passes people on to the global crew and keeps
// close neighbours on the deck from standing in one another.
#include "crew/CTeam.h"
#include "crew/CrewTemplateRecords.h"
#include "crew/IHumanCrew.h"

#include "core/Matrix.h"
#include "naval/NavalServices.h"
#include "world/CAbstract3DObject.h"
#include "world/ISocketHeld.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CAnimationScript;
class CHumanObject;
class CPathMap;
class INavalSyncObject;
namespace net {
class BitStream;
}
class CrewDuty;
class CTeamSlot;
struct HUMAN_HIT;

class CCrewManager : public CAbstract3DObject,
                     public IHumanCrew,
                     public ITeamCrew,
                     public INavalCrewCounts,
                     public INavalCrewDuties,
                     public IArmedObjectCrew {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "OBJECTS/human/CrewManager";
    static constexpr const char* kGlobalTemplate = "GlobalCrew";

    enum State : int32_t { kPeace = 1, kAlarm = 2, kPanic = 4, kEvacuation = 16, kHidden = 32 };

    // Throttles of a crew nobody sees.
    static constexpr float kFullUpdatePeriod = 2.0f;
    static constexpr float kLightUpdatePeriod = 0.5f;
    static constexpr float kDistributionPeriod = 1.0f;
    // Two people registered at one node step apart when closer in height.
    static constexpr float kCrowdHeight = 0.2f;
    // Start delays of a duty: up to this over its priority.
    static constexpr float kStartSpread = 20.0f;
    // A priority of zero or below would never start: it counts as this.
    static constexpr float kLeastPriority = 0.1f;
    static constexpr float kHideSpread = 10.0f;
    // Who sees a man fall this near looks at him for this long.
    static constexpr float kWitnessDistance = 5.0f;
    static constexpr float kWitnessLookTime = 2.0f;

    // The element kind of an armed object's crew.
    static constexpr const char* kBasicKind = "basic_crew";
    // Lets armed objects build their crews by element name.
    static void RegisterKind();

    // The empty crew, made by element name (its members run).
    CCrewManager();
    // The crew of the template "GAMEDATA/HUMANS/<name>.xml".
    explicit CCrewManager(const StringA& sTemplate);
    ~CCrewManager() override;

    // ---- the object ----
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    std::set<StringA>& GetPropertyNames(std::set<StringA>& names) const override;
    bool SetProperty(const StringA& sLine) override;

    // ---- the global crew ----
    // Made on first use under the current scene root.
    static CCrewManager* GetGlobalCrew();
    // Null until first use.
    static CCrewManager* GetGlobalCrewIfAny() noexcept;
    // The shared body mesh of a kind (2 body, 4 low-poly, 8 first-person).
    static CSceneObject* GetSharedMesh(int nKind) noexcept;
    // Gives the shared meshes back (the global crew does when it goes); the
    // next template applied takes them again.
    static void ReleaseSharedMeshes() noexcept;

    // ---- members ----
    CHumanObject* CreateHuman(const StringA& sTypeName);
    CHumanObject* CreateMemberOfKind(bool bOfficer);
    // A free member of the kind, else any free one; else, when allowed, a
    // new one called up from the reserve counts.
    CHumanObject* GetFreeMember(bool bOfficer, bool bCreate);
    CHumanObject* FindFreeMemberNear(bool bOfficer, const float3& vcPosition);
    // Made in the global crew, shown at once and never culled by its
    // level of detail. A parachutist starts his jump at the position (his
    // type's air controller brings him down); one placed falls from origin
    // plus offset, or starts in the water when the offset lies a metre or
    // more below the origin.
    static CHumanObject* CreateParachutist(const StringA& sTypeName, const float3& vcPosition = {},
                                           const float3& vcDirection = {0.0f, 0.0f, 1.0f},
                                           const float3& vcVelocity = {});
    static CHumanObject* PlaceHuman(const StringA& sTypeName, const float3& vcOrigin, const float3& vcOffset);
    // Made in the global crew like a placed man: above the water's edge
    // (-1) he falls from the position with the direction and velocity, at
    // or below it he starts in the water there, facing the direction.
    static CHumanObject* CreateHumanAt(const StringA& sTypeName, const float3& vcPosition, const float3& vcDirection,
                                       const float3& vcVelocity);
    void DetachAllHumans();
    void SetRunMode(bool bRun);
    CHumanObject* FindHumanById(int32_t nId) const;
    CrewDuty* FindDutyById(int32_t nId) const;
    void MarkForRemoval(CHumanObject* pHuman);
    void HandOver(CHumanObject* pHuman);
    void OnMemberKilled(CHumanObject& human, const HUMAN_HIT* pHit) override;
    void RemoveHuman(CHumanObject& human) override { MarkForRemoval(&human); }
    void ResolveCrowding();

    // ---- duties and states (CCrewManagerDuties.cpp) ----
    void AddTeam(CTeam& team) override;
    void RemoveTeam(CTeam& team) override;
    void ScheduleOrder(CTeamSlot& slot, const StringA& sOrder, float fTime) override;
    virtual void AddDuty(CrewDuty* pDuty);
    virtual void SetState(float fTime, int32_t nState);
    virtual void Evacuate() { SetState(Now(), kEvacuation); }
    virtual void Alarm() { SetState(Now(), kAlarm); }
    virtual void Peace() { SetState(Now(), kPeace); }
    virtual void Panic() { SetState(Now(), kPanic); }
    void SetHidden(bool bHidden) override;
    virtual void SetReservePercent(float fPercent);
    virtual float GetReservePercent() const { return m_fReservePercent; }
    virtual int32_t GetReserveCount() const { return m_nReserveCount; }
    virtual void UpdateReserveDuties();
    virtual void DistributeDuties();
    virtual void RunDelayedCommands();
    void ScheduleCommand(CHumanObject* pHuman, float fTime, const StringA& sCommand);
    void AddReserveDuty();

    // ---- the network (CCrewManagerNet.cpp) ----
    // What a server's word may make of a crew: people beyond this many are
    // not created, nor reserve duties beyond this many.
    static constexpr uint32_t kMaxNetMembers = 256;
    static constexpr size_t kMaxNetReserveDuties = 256;
    // The replica the crew's messages travel on: the one set, else its
    // vessel's; null outside a network game.
    void SetNetReplica(INavalSyncObject* pReplica) noexcept { m_pReplica = pReplica; }
    INavalSyncObject* GetNetReplica() const;
    // A message of a kind whose payload stands next in the stream. A client
    // follows its server's word on people (kinds 9 to 12); a server takes
    // none of them from anyone, and every other kind is ignored here.
    virtual void HandleNetMessage(uint8_t nKind, net::BitStream& in);
    // Each goes only from a running server whose replica holds its id.
    void SendKill(int32_t nId, const HUMAN_HIT& hit);
    void SendCreateHuman(int32_t nId, bool bOfficer);
    void SendAssignDuty(int32_t nId, const CrewDuty& duty);
    void SendCommand(int32_t nId, int32_t nCommand);
    // The people as the replica's construction data carries them.
    void WriteSnapshot(net::BitStream& out) const;
    // False, with the crew unchanged, when the stream holds no whole snapshot.
    bool ReadSnapshot(net::BitStream& in);

    // ---- queries (CCrewManagerQueries.cpp) ----
    int32_t GetRemainMembers() const;
    int32_t GetTotalMembers() const;
    CTeam* GetTeam(const StringA& sName) const;
    std::vector<CHumanObject*> GetVisibleHumans() const;
    CHumanObject* GetNearestVisibleHuman() const;
    CHumanObject* GetRandomVisibleHuman() const;
    // The first slot that may speak of the first gun team whose socket
    // gives the voice.
    CTeamSlot* GetSailorSlot() const { return GetSpeakingGunSlot(kSailorVoice); }
    CTeamSlot* GetBosunSlot() const { return GetSpeakingGunSlot(kBosunVoice); }
    CTeamSlot* GetCapmateSlot() const;

    // ---- what a person asks ----
    CSceneObject* GetSharedHumanMesh(int nKind) const override { return GetSharedMesh(nKind); }
    CNavalObject* GetCrewVessel() const override { return nullptr; }
    void AdoptHuman(CHumanObject& human) override;
    void AddFreeHuman(CHumanObject& human) override;
    void AddDetachedHuman(CHumanObject& human) override { HandOver(&human); }
    const LIST<StringA>& GetDeathSounds() const override;
    const LIST<StringA>& GetSplashSounds() const override;
    CPathMap* GetCrewPathMap() const override { return m_pPathMap.get(); }
    void AddToNode(int32_t nNode, CHumanObject& human) override { m_occupancy[nNode].insert(&human); }
    void RemoveFromNode(int32_t nNode, CHumanObject& human) override;
    CTeam* FindTeam(const StringA& sName) const override { return GetTeam(sName); }
    // A run of the named script of this crew's template, else of the global
    // crew's, started on the person; nParam set makes it loop.
    std::unique_ptr<IHumanAnimScript> MakeScript(const StringA& sName, CHumanObject& human, int32_t nParam) override;
    // The clone of the named template script, this crew's or the global crew's.
    std::unique_ptr<CAnimationScript> FindScript(const StringA& sName) const;
    // A person going (his release signal): dropped from every list. Only
    // the address is used; the person may be half destroyed.
    void ForgetHuman(CHumanObject* pHuman);

    // ---- what the carrier asks ----
    uint32_t GetMemberCount() const override;
    uint32_t GetPositionCount() const override;
    float GetPresentRatio() const override;
    bool IsReadyToRepair() const override { return m_nReserveCount > 0; }
    void Shock(const float3&, float) override {}
    void OnVesselSinking() override {}
    void ShareWithHalves(CNavalObject&, CNavalObject&) override {}
    bool IsReady() const override;
    void SetAlarm(bool bOn) override;
    void OnCrewEvent(int32_t nEvent, float fTime) override { SetState(fTime, nEvent); }
    bool AreGunnersHidden() const override { return m_nState == kHidden; }
    void SetCrewState(int32_t nState, float fTime) override { SetState(fTime, nState); }

    // ---- plain accessors ----
    const CREW_MANAGER& GetTemplate() const noexcept { return m_template; }
    const StringA& GetTemplateName() const noexcept { return m_sTemplate; }
    int32_t GetState() const noexcept { return m_nState; }
    int32_t GetPreviousState() const noexcept { return m_nPrevState; }
    int32_t GetRemainOfficers() const noexcept { return m_nRemainOfficers; }
    int32_t GetRemainPrivates() const noexcept { return m_nRemainPrivates; }
    bool IsAbandoned() const noexcept { return m_bAbandoned != 0; }
    bool GetRunMode() const noexcept { return m_bRunMode != 0; }
    void SetGodMode(bool bGod) noexcept { m_bGodMode = bGod ? 1 : 0; }
    // A crew nobody sees updates its members less often.
    bool IsCrewShown() const noexcept { return m_bShown; }
    void SetCrewShown(bool bShown) noexcept { m_bShown = bShown; }
    float GetMinEvacTime() const noexcept { return m_fMinEvacTime; }
    float GetMaxEvacTime() const noexcept { return m_fMaxEvacTime; }
    float GetMinTeamEvacTime() const noexcept { return m_fMinTeamEvacTime; }
    float GetMaxTeamEvacTime() const noexcept { return m_fMaxTeamEvacTime; }
    const std::vector<CHumanObject*>& GetFreeMembers() const noexcept { return m_free; }
    const std::vector<std::unique_ptr<CrewDuty>>& GetDuties() const noexcept { return m_duties; }
    const std::vector<CrewDuty*>& GetReserveDuties() const noexcept { return m_reserve; }
    const std::vector<CTeam*>& GetTeams() const noexcept { return m_teams; }
    size_t GetDelayedCommandCount() const noexcept { return m_delayed.size(); }
    const std::map<int32_t, std::set<CHumanObject*>>& GetOccupancy() const noexcept { return m_occupancy; }
    float GetNextDistributionTime() const noexcept { return m_fNextDistribution; }

protected:
    struct DelayedCommand {
        StringA sCommand;
        float fTime = 0.0f;
        CHumanObject* pHuman = nullptr;
    };

    static float Now();
    static float Draw();
    // The voices of a weapon socket's crew.
    static constexpr uint32_t kBosunVoice = 1;
    static constexpr uint32_t kSailorVoice = 2;
    CTeamSlot* GetSpeakingGunSlot(uint32_t dwVoice) const;
    // This process hosts a running network server; is a network client.
    static bool IsNetServer();
    static bool IsNetClient();
    // A server's crew with a replica that holds its id.
    bool CanSend() const;
    void Send(uint8_t nKind, const net::BitStream& payload, bool bToServer) const;
    // The next free person id below the wire's markers.
    int32_t NextMemberId();
    // The duty a server's id names: a free reserve duty (a new one while
    // the cap allows) for the reserve marker, else the duty with the id.
    CrewDuty* DutyFromNet(uint16_t nDuty);
    void ApplyKill(net::BitStream& in);
    void ApplyCreate(net::BitStream& in);
    void ApplyAssign(net::BitStream& in);
    void ApplyCommand(net::BitStream& in);
    // The crew may take one more person on a server's word.
    bool HasRoomForNetMember() const;
    // Applies the template named by m_sTemplate: the named constructor reads
    // the fixed folder, a carrier's crew element the search folders.
    void ApplyTemplate(bool bFixedFolder);
    void TakeSharedMeshes() const;
    void CreateInitialMembers();
    void FullUpdate();
    // The people handed over go to the global crew.
    void PassToGlobalCrew();
    // Every person who joins hears of the crew's lists through his release.
    void OnChildAppended(uint32_t dwIndex) override;
    void UpdateChildrenOnce();
    // Forgets a person on every list but the children.
    void Unlist(CHumanObject& human);
    void ReleaseDuties();
    // The reserve rule: how many of the whole crew stay below deck.
    int64_t ReservedCount() const;
    CHumanObject* CallUp(bool bOfficer);
    CHumanObject* CandidateFor(CrewDuty& duty, size_t& nHeldSearch);
    void Assign(CrewDuty& duty, CHumanObject& human);
    void EvacuateAll();
    static void Erase(std::vector<CHumanObject*>& list, CHumanObject* pHuman);

    std::unique_ptr<CPathMap> m_pPathMap;
    CREW_MANAGER m_template;
    float m_fMinEvacTime = 0.0f;
    float m_fMaxEvacTime = 20.0f;
    float m_fMinTeamEvacTime = 0.0f;
    float m_fMaxTeamEvacTime = 5.0f;
    StringA m_sTemplate;
    std::vector<CHumanObject*> m_handOver;
    std::vector<CHumanObject*> m_removal;
    std::vector<CHumanObject*> m_free;
    // The removal or hand-over list being worked through.
    std::vector<CHumanObject*> m_batch;
    std::vector<DelayedCommand> m_delayed;
    // The delayed commands whose time has come, while they run.
    std::vector<DelayedCommand> m_due;
    std::vector<std::unique_ptr<CrewDuty>> m_duties;
    std::vector<CrewDuty*> m_reserve;
    std::vector<CTeam*> m_teams;
    std::map<int32_t, std::set<CHumanObject*>> m_occupancy;
    // The distribution's working arrays, kept between passes.
    std::vector<CrewDuty*> m_open;
    std::vector<CrewDuty*> m_held;
    int32_t m_bGodMode = 0;
    int32_t m_bAbandoned = 0;
    float m_fReservePercent = 0.0f;
    int32_t m_nReserveCount = 0;
    int32_t m_bRunMode = 1;
    int32_t m_bCautionMode = 0;
    int32_t m_nRemainOfficers = 0;
    int32_t m_nRemainPrivates = 0;
    int32_t m_nNextMemberId = 0;
    int32_t m_nNextDutyId = 0;
    int32_t m_nState = kPeace;
    int32_t m_nPrevState = kPeace;
    float m_fNextDistribution = -1.0f;
    bool m_bShown = true;
    float m_fNextFullUpdate = 0.0f;
    float m_fNextLightUpdate = 0.0f;
    INavalSyncObject* m_pReplica = nullptr;
    LIST<StringA> m_deathSamples;
    LIST<StringA> m_splashSamples;
};
