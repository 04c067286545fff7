// The radar antenna on the boat's shipped meshes: its turn, its stop at the
// rest pose, its hiding, its two meshes, its factory keys and its saved state.
#include "NavalFixture.h"

#include "core/State.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalRadarAntenna.h"
#include "world/CGameObject.h"
#include "world/ItemFactoryTable.h"

#include <cmath>
#include <limits>
#include <string>

using navaltest::NavalFixture;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// An empty sRotationTime leaves the rotation_time element out altogether, so the loader meets a
// missing key and not an empty value. The mesh paths and animation names stay the same for each
// antenna made here.
std::string AntennaXml(const std::string& sRotationTime)
{
    return "<root><name>radar</name><lopoly_mesh>NAVALS/Elco/radar.vq</lopoly_mesh>"
           "<hipoly_mesh>NAVALS/Elco/radar_hi.vq</hipoly_mesh><rotation_ani>rotate</rotation_ani>"
           "<hide_ani>HIDE</hide_ani>" +
           (sRotationTime.empty() ? std::string() : "<rotation_time val=\"" + sRotationTime + "\"/>") + "</root>";
}

class NavalRadarAntennaTest : public NavalFixture {
protected:
    void TearDown() override
    {
        // The antenna is released before the fixture's own teardown, so whatever the fixture takes
        // down is still in place while the antenna goes.
        if (m_pAntenna)
            m_pAntenna->Release();
        NavalFixture::TearDown();
    }

    // Holds one antenna at a time: a second call releases the first, and a reference kept from the
    // earlier call is dead from then on. Anything wanted from the old antenna has to be taken out
    // before the new one is made.
    CNavalRadarAntenna& Make(const std::string& sRotationTime = "4")
    {
        if (m_pAntenna)
            m_pAntenna->Release();
        m_pAntenna = new CNavalRadarAntenna(nullptr);
        XmlDocument doc;
        doc.ParseText(AntennaXml(sRotationTime).c_str());
        m_pAntenna->LoadXml(doc);
        return *m_pAntenna;
    }
    // Frames of game time; the antenna's own step.
    void Run(float fSeconds)
    {
        // The count is rounded, not cut off, since a quotient such as 1.0 / kFrame may land just
        // below 30 and lose a frame. Run(0.5f + kFrame) therefore makes 16 steps and Run(2.0f -
        // kFrame) makes 59.
        for (int i = 0; i < static_cast<int>(std::lround(fSeconds / kFrame)); ++i)
            m_pAntenna->Animate(kFrame);
    }
    // Where a node of the current mesh points (its z axis) as last posed.
    float3 NodeHeading(const char* pszNode) const
    {
        // Asks for the current mesh on each call, so it follows a switch between the two meshes.
        // The node matrices are brought up to date before they are read, or the heading could be
        // that of an earlier pose.
        CGameObject* pMesh = m_pAntenna->GetCurrentMesh();
        pMesh->UpdateNodeObjects();
        return pMesh->GetNodeObjects()[uint32_t(pMesh->FindNode(pszNode))].Row(2);
    }
    static void ExpectNear(const float3& a, const float3& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }

    CNavalRadarAntenna* m_pAntenna = nullptr;
};

} // namespace

TEST_F(NavalRadarAntennaTest, TurnsOnceEveryRotationTimeAndPosesTheDish)
{
    CNavalRadarAntenna& antenna = Make();
    ASSERT_NE(antenna.GetCurrentMesh(), nullptr);
    EXPECT_EQ(antenna.GetCurrentMesh(), antenna.GetLoPolyMesh());
    // One turn in four seconds is a speed of 0.25 turns a second. After 30 frames the weight is
    // 0.25 and the dish has gone from +z to +x; after 60 it points to -z.
    EXPECT_NEAR(antenna.mRotationSpeed, 0.25f, 1e-6f);
    Run(1.0f);
    EXPECT_NEAR(antenna.mRotationAniWeight, 0.25f, 1e-4f);
    ExpectNear(NodeHeading("dish"), {1.0f, 0.0f, 0.0f});
    Run(1.0f);
    ExpectNear(NodeHeading("dish"), {0.0f, 0.0f, -1.0f});
    // 30 + 30 + 59 frames make 119 of the 120 in a turn, a weight of about 0.9917. Two more
    // frames, not one, carry it past the wrap, because the summed float steps may stop just short
    // of 1 at frame 120; the weight is then near 1/120.
    Run(2.0f - kFrame);
    EXPECT_GT(antenna.mRotationAniWeight, 0.99f) << "not wrapped before the turn is over";
    Run(2.0f * kFrame);
    EXPECT_LT(antenna.mRotationAniWeight, 2.0f * kFrame / 4.0f) << "wrapped after four seconds";
    EXPECT_FALSE(antenna.mStopped);
}

TEST_F(NavalRadarAntennaTest, AStopJustAfterAWrapTurnsAlmostOnceMoreThenRestsAtPoseZero)
{
    CNavalRadarAntenna& antenna = Make();
    // 121 frames leave the weight about one frame past zero, the worst moment to ask for a stop:
    // some 119 frames remain until the rest pose comes round again.
    Run(4.0f + kFrame);
    ASSERT_LT(antenna.mRotationAniWeight, 0.05f);
    antenna.mStop = true;
    int nFrames = 0;
    // The limit of 1000 frames ends the loop if the antenna never stops, and the frame count below
    // then fails the test.
    while (!antenna.mStopped && nFrames < 1000) {
        antenna.Animate(kFrame);
        ++nFrames;
    }
    EXPECT_NEAR(nFrames * kFrame, 4.0f, 2.0f * kFrame);
    EXPECT_EQ(antenna.mRotationAniWeight, 0.0f);
    ExpectNear(NodeHeading("dish"), {0.0f, 0.0f, 1.0f});
    Run(1.5f);
    EXPECT_EQ(antenna.mRotationAniWeight, 0.0f) << "a stopped antenna keeps its rest pose";

    // mStop is the request and mStopped the state reached. The antenna stays still while mStopped
    // is set, so both have to be cleared before it turns, and it then starts again from weight 0.
    antenna.mStop = false;
    Run(1.0f);
    EXPECT_EQ(antenna.mRotationAniWeight, 0.0f) << "clearing only the request does not restart it";
    antenna.mStopped = false;
    Run(1.0f);
    EXPECT_NEAR(antenna.mRotationAniWeight, 0.25f, 1e-4f);
}

TEST_F(NavalRadarAntennaTest, HidingRunsBothWaysThroughTheHideAnimation)
{
    CNavalRadarAntenna& antenna = Make();
    const int nHide = antenna.GetHideAnimation();
    ASSERT_GT(nHide, 0) << "found without regard to case";
    antenna.mHide = true;
    Run(0.5f);
    EXPECT_NEAR(antenna.GetHidePosition(), 0.5f, 1e-4f);
    EXPECT_FALSE(antenna.mHidden);
    // The extra frame covers rounding in the summed steps, which may leave the position just under
    // 1. mHidden changes only at the end of the run, while the position at half a second is
    // already 0.5.
    Run(0.5f + kFrame);
    EXPECT_TRUE(antenna.mHidden);
    EXPECT_EQ(antenna.GetHidePosition(), 1.0f);
    ExpectNear(NodeHeading("mast"), {0.0f, 1.0f, 0.0f});
    antenna.mHide = false;
    Run(1.0f + kFrame);
    EXPECT_FALSE(antenna.mHidden);
    EXPECT_EQ(antenna.GetHidePosition(), 0.0f);
    ExpectNear(NodeHeading("mast"), {0.0f, 0.0f, 1.0f});
}

// A turn time that cannot be divided by (a description without the key reads
// 0) leaves the antenna at rest, posed at the start of its turn.
TEST_F(NavalRadarAntennaTest, AZeroNegativeOrBrokenRotationTimeGivesNoTurnAndTheRestPose)
{
    // The last value would divide without trouble, but into a thousand million turns a second, so
    // it has to count as no turn just as zero does.
    for (const char* pszTime : {"", "0", "-2", "1e-9"}) {
        SCOPED_TRACE(pszTime);
        CNavalRadarAntenna& antenna = Make(pszTime);
        EXPECT_EQ(antenna.mRotationSpeed, 0.0f);
        Run(2.0f);
        EXPECT_EQ(antenna.mRotationAniWeight, 0.0f);
        ExpectNear(NodeHeading("dish"), {0.0f, 0.0f, 1.0f});
    }
}

TEST_F(NavalRadarAntennaTest, TheVesselsSubFocusSwitchesBetweenItsTwoMeshes)
{
    CNavalRadarAntenna& antenna = Make();
    CGameObject* pLo = antenna.GetLoPolyMesh();
    CGameObject* pHi = antenna.GetHiPolyMesh();
    ASSERT_NE(pHi, nullptr);
    // Only the mesh in use has the antenna as its parent; the other is detached but stays alive,
    // so the switch back finds the same object. The run after the switch shows that the turn is
    // posed on the high mesh too.
    antenna.OnOwnerSubfocused();
    EXPECT_EQ(antenna.GetCurrentMesh(), pHi);
    EXPECT_EQ(pHi->GetParent(), &antenna);
    EXPECT_EQ(pLo->GetParent(), nullptr);
    Run(1.0f);
    ExpectNear(NodeHeading("dish"), {1.0f, 0.0f, 0.0f});
    antenna.OnOwnerSubfocusCleared();
    EXPECT_EQ(antenna.GetCurrentMesh(), pLo);
    EXPECT_EQ(pHi->GetParent(), nullptr);
}

TEST_F(NavalRadarAntennaTest, BothFactoriesBuildItWhateverTheCaseOfTheName)
{
    CNavalObject vessel;
    for (const char* pszName : {"radar_antenna", "RADAR_Antenna"}) {
        SCOPED_TRACE(pszName);
        EdaxStruct* pMade = vessel.CreateItem(pszName);
        EXPECT_NE(dynamic_cast<CNavalRadarAntenna*>(pMade), nullptr);
        EXPECT_EQ(dynamic_cast<CNavalComponent*>(pMade)->GetOwner(), &vessel);
        delete pMade;
        // A part made through the cabin gets the vessel as its owner, not the cabin.
        CNavalCabin cabin(&vessel);
        EdaxStruct* pOnCabin = cabin.CreateItem(pszName);
        ASSERT_NE(dynamic_cast<CNavalRadarAntenna*>(pOnCabin), nullptr);
        EXPECT_EQ(dynamic_cast<CNavalComponent*>(pOnCabin)->GetOwner(), &vessel);
        delete pOnCabin;
    }
    EXPECT_EQ(CNavalRadarAntenna(nullptr).GetTypeId(), CNavalRadarAntenna::TYPEID);
    // Registering null blanks the key for all vessels, even one built earlier, as the item table
    // is shared. RegisterKind has to put it back, or later tests in the same process would find no
    // antenna factory.
    CNavalObject::RegisterItem("radar_antenna", nullptr);
    EXPECT_EQ(vessel.CreateItem("radar_antenna"), nullptr);
    CNavalRadarAntenna::RegisterKind();
    EdaxStruct* pAgain = vessel.CreateItem("radar_antenna");
    EXPECT_NE(dynamic_cast<CNavalRadarAntenna*>(pAgain), nullptr) << "the key is put back";
    delete pAgain;
}

TEST_F(NavalRadarAntennaTest, SavesItsFlagsAndSpeedsAndRefusesBrokenNumbers)
{
    CNavalRadarAntenna& antenna = Make();
    antenna.mStop = true;
    antenna.mHide = true;
    Run(0.5f);
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(antenna.TransferState(&state));
    state.SetDirection(SaveLoadSystem::State::Load);
    // The copy is described with a two-second turn, a speed of 0.5, so the 0.25 found after
    // loading can only come from the state. The weight is 15 frames at 0.25 a second, or 0.125.
    CNavalRadarAntenna& copy = Make("2");
    ASSERT_TRUE(copy.TransferState(&state));
    EXPECT_TRUE(copy.mStop);
    EXPECT_TRUE(copy.mHide);
    EXPECT_FALSE(copy.mHidden);
    EXPECT_NEAR(copy.mRotationSpeed, 0.25f, 1e-6f);
    EXPECT_NEAR(copy.mRotationAniWeight, 0.125f, 1e-4f);

    SaveLoadSystem::State broken(SaveLoadSystem::State::Save);
    float fNaN = std::numeric_limits<float>::quiet_NaN();
    float fHuge = 7.0f;
    // The values are written while the state is still in its saving direction and read back once
    // it is flipped. The load as a whole still succeeds; the bad numbers are dropped one by one.
    broken.TransferFloat("mRotationSpeed", &fNaN);
    broken.TransferFloat("mHideSpeed", &fNaN);
    broken.TransferFloat("mRotationAniWeight", &fHuge);
    broken.SetDirection(SaveLoadSystem::State::Load);
    ASSERT_TRUE(copy.TransferState(&broken));
    // A second of steps follows the load, so a NaN taken into a speed would have spread to the
    // weight or the hide position by the time they are checked.
    Run(1.0f);
    EXPECT_TRUE(std::isfinite(copy.mRotationAniWeight));
    EXPECT_TRUE(std::isfinite(copy.GetHidePosition()));
    EXPECT_LE(copy.mRotationAniWeight, 1.0f);
}
