// The respawn screen's close with the player's vessel afloat, through the
// program's seam: the camera takes the vessel, and nothing is asked of the
// mission's script that its scripts do not have, so no script error is
// logged on every respawn.
#include "app/Mission.h"
#include "app/MissionManager.h"
#include "app/NetRespawnSeam.h"
#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/NetSystem.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

#include "MissionFixture.h"

#include "../net/LoopbackPort.h"

#include <gtest/gtest.h>

namespace {

// Stages a one-script mission, a root object with a camera and a server hosted in the same
// process, puts one living vessel in the player list by hand, then calls the seam directly. The
// outcome is read from two places: the camera's top policy and the log entries added since the
// call. The fixture owns the root, the camera and the mission; the test body owns the network
// system and the vessel.
class NetRespawnSeamTest : public missiontest::MissionFixture {
protected:
    void SetUp() override
    {
        MissionFixture::SetUp();
        // The script defines think and nothing else, so a call to any other script function would
        // find nothing there.
        WriteMission("network/quiet", "def think():\n    pass\n");
        CMissionManager& manager = CMissionManager::Instance();
        manager.SetMission(CMission::Create("network/quiet"));
        m_pMission = manager.GetMission();
        m_pMission->RunScript();
        m_pRoot = new CRootObject();
        m_pRoot->SetCamera(&m_camera);
        CurrentFrame().Unbind();
        CurrentFrame().Bind(*m_pRoot);
        // The factory ignores the mode number and builds a CommonNetMode, which is what makes the
        // static_cast in the test valid.
        Net::NetGameMode::setFactory(
            [](int, Net::NetSystem& system) { return std::make_unique<Net::CommonNetMode>(system); });
    }
    void TearDown() override
    {
        Net::NetGameMode::setFactory(nullptr);
        m_pMission.Reset();
        // The camera is a member and outlives the root, so it is detached before the root is
        // released.
        m_pRoot->SetCamera(nullptr);
        m_camera.ClearPolicies();
        m_pRoot->Release();
        CurrentFrame().Unbind();
        MissionFixture::TearDown();
    }

    CRootObject* m_pRoot = nullptr;
    CCamera m_camera{1};
    RefPtr<CMission> m_pMission;
};

TEST_F(NetRespawnSeamTest, ClosingWithTheOwnVesselAfloatPointsTheCameraAtItAndRunsNoMissingScript)
{
    Net::NetSystem system;
    system.setPort(nettest::FreePort());
    system.createGameMode(0);
    system.startServer(4, false);
    ASSERT_TRUE(system.isAuthority());
    auto& mode = *static_cast<Net::CommonNetMode*>(system.getGameMode());
    auto* pNaval = new CNavalObject();
    pNaval->SetHP(100.0f, 100.0f);
    pNaval->SetDead(false);
    Net::NetPlayer own;
    own.address = Net::CommonNetMode::kLocalPlaceholder;
    own.pNaval = pNaval;
    own.bDead = false;
    mode.players().push_back(own);

    // Counted after the server has started, so that only entries logged by the seam's call are
    // judged.
    const size_t nEntries = m_log.Entries().size();
    NetRespawnSeam seam(system);
    seam.focusOwnNaval();
    ASSERT_NE(m_camera.GetTopPolicy(), nullptr);
    EXPECT_TRUE(m_camera.GetTopPolicy()->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON)) << "the camera follows it";
    for (size_t i = nEntries; i < m_log.Entries().size(); ++i)
        EXPECT_LT(m_log.Entries()[i].level, Logger::Warning) << m_log.Entries()[i].text;

    // The player entry holds a bare pointer to the vessel and the camera has locked on to it, so
    // both let go before the release.
    mode.players().clear();
    m_camera.ClearPolicies();
    pNaval->Release();
    system.stop();
}

} // namespace
