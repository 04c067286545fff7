#pragma once
// Stand-ins for what the libraries above the vessels register into the
// bridge's seams: a searchlight with a turret, and a helm team whose
// helmsmen are ready or not. Each counts what it was told.
#include "naval/CNavalSearchlightSocket.h"
#include "naval/INavalSearchlight.h"
#include "naval/NavalCabinParts.h"
#include "naval/NavalServices.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CTurettObject.h"
#include "world/ItemFactoryTable.h"

#include <vector>

namespace navaltest {

class TestSearchlight : public CAbstractInteractiveObject, public INavalSearchlight {
public:
    // A light's own rest angles, which a socket must override.
    TestSearchlight()
    {
        m_turret.SetYaw(77.0f);
        m_turret.SetPitch(-33.0f);
    }
    CTurettObject* GetTurret() override { return &m_turret; }
    void UseHiPolyMesh() override { ++nHiPoly; }
    void UseLoPolyMesh() override { ++nLoPoly; }
    float3 GetMeshPosition() const override { return GetPosition(); }
    void SetReferenceYaw(float fYaw) override { fReferenceYaw = fYaw; }
    void SetCabin(CNavalComponent* pNewCabin) override { pCabin = pNewCabin; }
    void StartDying() override { ++nDying; }
    bool IsSwitchedOn() const override { return bOn; }
    void SwitchLight(bool bSwitch) override { bOn = bSwitch; }

    CTurettObject m_turret;
    int nHiPoly = 0;
    int nLoPoly = 0;
    float fReferenceYaw = -1.0f;
    CNavalComponent* pCabin = nullptr;
    int nDying = 0;
    // Lights come switched on from their maker.
    bool bOn = true;
};

// What the cabin told its team, and whether the helmsmen are at their posts.
struct TeamLog {
    int nTeams = 0;
    int nDestroyed = 0;
    CAbstract3DObject* pCrew = nullptr;
    StringA sName;
    CGameObject* pMesh = nullptr;
    int nRegistered = 0;
    std::vector<std::pair<bool, uint32_t>> active;
    std::vector<float> firstPerson;
    std::vector<float> throttles;
    std::vector<float> rules;
    bool bThrottleReady = true;
    bool bRuleReady = true;
};

class TestCabinTeam : public CNavalCabinTeam {
public:
    explicit TestCabinTeam(TeamLog& log) : m_log(log) { ++m_log.nTeams; }
    ~TestCabinTeam() override { ++m_log.nDestroyed; }

    void Transfer(EdaxArchive&) override {}
    void SetOwnerCrew(CAbstract3DObject* pCrew) override { m_log.pCrew = pCrew; }
    void SetTeamName(const StringA& sName) override { m_log.sName = sName; }
    void BindMesh(CGameObject* pMesh) override { m_log.pMesh = pMesh; }
    void RegisterWithCrew() override { ++m_log.nRegistered; }
    void SetActive(bool bActive, uint32_t dwSlot) override { m_log.active.push_back({bActive, dwSlot}); }
    void SetFirstPersonValue(float fValue) override { m_log.firstPerson.push_back(fValue); }
    void SetThrottle(float fValue) override { m_log.throttles.push_back(fValue); }
    void SetRule(float fValue) override { m_log.rules.push_back(fValue); }
    bool AreThrottleSlotsReady() const override { return m_log.bThrottleReady; }
    bool AreRuleSlotsReady() const override { return m_log.bRuleReady; }

private:
    TeamLog& m_log;
};

// Registers the stand-ins for the searchlight and the helm team while it lives.
struct BridgeStandIns {
    explicit BridgeStandIns(TeamLog& log)
    {
        CNavalSearchlightSocket::Items().Register("searchlight",
                                                  [](EdaxStruct&) -> EdaxStruct* { return new TestSearchlight(); });
        NavalCabinItems().Register("cabin_team", [&log](EdaxStruct&) -> EdaxStruct* { return new TestCabinTeam(log); });
    }
    ~BridgeStandIns()
    {
        CNavalSearchlightSocket::Items().Unregister("searchlight");
        NavalCabinItems().Unregister("cabin_team");
    }
    BridgeStandIns(const BridgeStandIns&) = delete;
    BridgeStandIns& operator=(const BridgeStandIns&) = delete;
};

} // namespace navaltest
