// Every vessel of the running game owns the naval AI the program registers,
// and the AI thinks in the hull body's physics step: on the multicore
// scheduler a worker task, whose signals still reach the vessel's script
// signals on the main thread (this file also runs in the thread-sanitizer
// build).
#include "../naval/CrewDutiesStandIn.h"
#include "ClientFixture.h"

#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "app/NavalServicesSeam.h"
#include "app/PhysicsSystemSeam.h"
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "physics/PhysicsAPI.h"
#include "scene/SceneObjectRegistry.h"

#include "GameDataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace clienttest {
namespace {

// A boat's crew that notes on which thread the AI's orders reach it. Its
// gunners' cover is read by the AI wherever it thinks.
class ThreadCrew : public navaltest::CrewDutiesStandIn {
public:
    void SetHidden(bool bHidden) override
    {
        m_bHidden = bHidden;
        Note("hide");
    }
    void SetAlarm(bool bOn) override
    {
        if (bOn)
            m_bHidden = false;
        Note("alarm");
    }
    bool AreGunnersHidden() const override { return m_bHidden; }

    struct Call {
        std::string sWhat;
        std::thread::id thread;
    };
    std::vector<Call> calls;
    bool m_bHidden = false;

private:
    void Note(const char* pszWhat) { calls.push_back({pszWhat, std::this_thread::get_id()}); }
};

class NavalAIThreadTest : public ClientFixture, public ::testing::WithParamInterface<Scheduler> {
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "NAVALS",
                              m_data.GameData() / "NAVALS", std::filesystem::copy_options::recursive);
        PhysicsAPI::DestroyInstance();
        ClientSeams::SetPhysics(&m_physics);
        NavalServices::Register(&m_services);
        Start();
        UseScheduler(GetParam() == Scheduler::Multicore);
        RunFrames(2); // the first frame loads the menu mission
    }
    void TearDown() override
    {
        ClientFixture::TearDown();
        NavalServices::Register(nullptr);
        PhysicsAPI::DestroyInstance();
        ClearSceneObjectRegistry();
    }
    // A shipped vessel in the running mission's scene.
    CNavalObject* Launch(const char* pszName, const float3& vAt)
    {
        CRootObject* pRoot = m_seams.host.Root();
        CurrentFrame().Bind(*pRoot);
        auto* pVessel = new CNavalObject();
        XmlDocument doc(m_data.DataPath(std::string("NAVALS/") + pszName + "/def.xml"), false);
        pVessel->LoadXml(doc);
        pVessel->SetPosition(vAt);
        pRoot->AttachChild(pVessel);
        CurrentFrame().Unbind();
        return pVessel;
    }

    testsupport::GameDataFolder m_data;
    PhysicsSystemSeam m_physics;
    NavalServicesSeam m_services;
};

TEST_P(NavalAIThreadTest, EveryVesselsAIThinksAndItsAlarmsReachTheScriptSignalsOnTheMainThread)
{
    CNavalObject* pBoat = Launch("Elco", {0.0f, 0.0f, 0.0f});
    CNavalObject* pTransport = Launch("Transport", {0.0f, 0.0f, 600.0f});
    pBoat->SetPlayerControllable(true);
    auto* pBoatAI = dynamic_cast<NAI::CNavalAI*>(pBoat->GetAI());
    auto* pTransportAI = dynamic_cast<NAI::CNavalAI*>(pTransport->GetAI());
    ASSERT_NE(pBoatAI, nullptr);
    ASSERT_NE(pTransportAI, nullptr);
    EXPECT_EQ(pBoatAI->GetBehaviour(), NAI::BehaviorControlLocked) << "the player's boat is steered by its orders";
    const std::thread::id main = std::this_thread::get_id();
    int nDamage = 0, nElsewhere = 0;
    for (CNavalObject* pVessel : {pBoat, pTransport})
        pVessel->signalDamage.connect([&] {
            ++nDamage;
            nElsewhere += std::this_thread::get_id() != main ? 1 : 0;
        });
    const float fBoatLook = pBoatAI->GetTargetFilter()->GetFastTimer();
    const float fTransportLook = pTransportAI->GetTargetFilter()->GetFastTimer();
    RunFrames(30);
    EXPECT_NE(pBoatAI->GetTargetFilter()->GetFastTimer(), fBoatLook) << "the boat's AI looks around";
    EXPECT_NE(pTransportAI->GetTargetFilter()->GetFastTimer(), fTransportLook);
    EXPECT_EQ(nDamage, 0);
    // Below the critical share of their hit points both sound the alarm once.
    for (CNavalObject* pVessel : {pBoat, pTransport}) {
        dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI())->SetCriticalHP(0.5f);
        pVessel->SetHP(0.4f * pVessel->GetInitialHP(), pVessel->GetInitialHP());
    }
    RunFrames(90);
    EXPECT_EQ(nDamage, 2);
    EXPECT_EQ(nElsewhere, 0);
    EXPECT_TRUE(pBoatAI->WasDamageAlarm());
}

// The AI's calls to the crew, made where it thinks (the physics task on the
// multicore scheduler), reach the crew on the main thread: the player's
// boat on a route whose point hides the gunners (behaviour 3), a damaged
// bot that ends its retreat with its gunners under cover, and a sound one
// that calls them back to their guns (behaviour 7).
TEST_P(NavalAIThreadTest, TheAIsOrdersToACrewReachItOnTheMainThread)
{
    CNavalObject::RegisterItem("boat_crew", [](CNavalObject&) -> EdaxStruct* { return new ThreadCrew(); });
    CNavalObject* pBoat = Launch("Elco", {0.0f, 0.0f, 0.0f});
    CNavalObject* pDamaged = Launch("Elco", {400.0f, 0.0f, 0.0f});
    CNavalObject* pSound = Launch("Elco", {-400.0f, 0.0f, 0.0f});
    CNavalObject::RegisterItem("boat_crew", nullptr);
    const auto crewOf = [](CNavalObject* p) { return dynamic_cast<ThreadCrew*>(p->GetCrewManager()); };
    for (CNavalObject* p : {pBoat, pDamaged, pSound})
        ASSERT_NE(crewOf(p), nullptr);
    const auto aiOf = [](CNavalObject* p) { return dynamic_cast<NAI::CNavalAI*>(p->GetAI()); };

    pBoat->SetPlayerControllable(true);
    NAI::WayPoint point;
    point.m_vPosition = {0.0f, 20.0f};
    point.m_bHide = true;
    ASSERT_TRUE(aiOf(pBoat)->AddWayPoint(&point));
    aiOf(pBoat)->SetBehavior(NAI::BehaviorWaypoints);
    pDamaged->SetHP(0.5f * pDamaged->GetInitialHP(), pDamaged->GetInitialHP());
    crewOf(pSound)->m_bHidden = true;
    for (CNavalObject* p : {pDamaged, pSound})
        aiOf(p)->RetreatFrom(500.0f);
    RunFrames(60);

    const std::thread::id main = std::this_thread::get_id();
    const struct {
        CNavalObject* pVessel;
        const char* pszExpected;
    } expected[] = {{pBoat, "hide"}, {pDamaged, "hide"}, {pSound, "alarm"}};
    for (const auto& e : expected) {
        const ThreadCrew& crew = *crewOf(e.pVessel);
        ASSERT_FALSE(crew.calls.empty()) << e.pszExpected;
        EXPECT_EQ(crew.calls.front().sWhat, e.pszExpected);
        for (const ThreadCrew::Call& call : crew.calls)
            EXPECT_EQ(call.thread, main) << call.sWhat << " reached the crew on another thread";
    }
}

INSTANTIATE_TEST_SUITE_P(Schedulers, NavalAIThreadTest, ::testing::Values(Scheduler::Single, Scheduler::Multicore));

} // namespace
} // namespace clienttest
