// Aircraft made by their creators: a random spot above the sea for the
// script to place, the loading screen's line, the mission keeping them and
// the log; and the transport's catapult carrying one and launching it.
#include "AirPlaneFixture.h"

#include "aircraft/AirPlaneCreation.h"
#include "naval/CNavalPlaneCatapult.h"
#include "world/CGameObject.h"
#include "platform/os/Random.h"
#include "weapons/CNavalSmokeTender.h"
#include "world/WorldServices.h"

#include <fstream>
#include <string>
#include <vector>

namespace airtest {

// Stands in for the program's services by keeping what it is told: each loading line is copied
// into a std::string in order of arrival, and each object handed to the mission is kept as a bare
// pointer. It takes no ownership, so an entry of tracked may be compared as an address but not
// followed once its aircraft has been released.
class RecordingServices : public WorldServices {
public:
    void ShowLoadingStage(const StringA& sText) override { stages.emplace_back(sText.c_str()); }
    void TrackMissionObject(CAbstract3DObject* pObject) override { tracked.push_back(pObject); }
    std::vector<std::string> stages;
    std::vector<CAbstract3DObject*> tracked;
};

class AirPlaneCreationTest : public AirPlaneFixture {
protected:
    void SetUp() override
    {
        // The scene is built before the recorder goes in, so the two lists start empty of anything
        // the base set-up reports.
        AirPlaneFixture::SetUp();
        WorldServices::Set(&m_services);
    }
    void TearDown() override
    {
        // The global pointer is cleared while m_services still exists; it must not outlast the
        // fixture that holds the recorder.
        WorldServices::Set(nullptr);
        AirPlaneFixture::TearDown();
    }
    RecordingServices m_services;
};

// Predicts the spot by replaying the generator: seed, skip the draws made while loading, compute,
// seed again, create. A change in how many numbers loading draws shifts all three predicted
// coordinates.
TEST_F(AirPlaneCreationTest, AScriptsAircraftStandsAtARandomSpotAboveTheSeaAndIsKept)
{
    // Reading the seaplane draws six times for its sounds (the fuselage's
    // drone and engine samples, and each of its three parts' drone pitch
    // offset); then come z, the height and x.
    os::Random::Seed(1234);
    for (int nDraw = 0; nDraw < 6; ++nDraw)
        os::Random::Next();
    // Three separate statements fix the order of the draws; inside one expression the compiler
    // could call Next in another order and swap the coordinates.
    const float r1 = float(os::Random::Next());
    const float r2 = float(os::Random::Next());
    const float r3 = float(os::Random::Next());
    // A draw of 0 gives -10000 and one of 32767 gives 10000; for the height below, the same two
    // draws give 1 and 10000.
    const float x = r3 * 20000.0f / 32767.0f - 10000.0f;
    const float y = r2 * 9999.0f / 32767.0f + 1.0f;
    const float z = r1 * 20000.0f / 32767.0f - 10000.0f;
    os::Random::Seed(1234);
    CAirPlane* pAirPlane = CreateScriptAirPlane(StringA("Seaplane/def.xml"), StringA());
    ASSERT_NE(pAirPlane, nullptr);
    const float3 p = pAirPlane->GetLocalMatrix().Translation();
    // Compared exactly, not within a tolerance, so the arithmetic above has to round just as the
    // creator's does.
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
    EXPECT_GE(p.y, m_pWater->GetWaterHeight(p.x, p.z) + 1.0f);
    EXPECT_TRUE(m_log.Contains("AirPlane created in script - 'Seaplane/def.xml'"));
    ASSERT_EQ(m_services.tracked.size(), 1u);
    EXPECT_EQ(m_services.tracked[0], pAirPlane);
    // Checked with ASSERT because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(m_services.stages.empty());
    EXPECT_EQ(m_services.stages.front(), "Loading airplane: Seaplane/def.xml...");
    EXPECT_EQ(m_services.stages.back(), "") << "the line is cleared once loaded";

    m_pRoot->AttachChild(pAirPlane);
    Frames(3);
    EXPECT_TRUE(IsRegistered(pAirPlane)) << "a whole aircraft stays";
    EXPECT_EQ(pAirPlane->GetLocalMatrix().Translation().x, x);
}

// The script creator is given a path that ends in def.xml, the network creator only the folder's
// name. One creation succeeds here and four fail, each failure returning null.
TEST_F(AirPlaneCreationTest, TheNetworkCreatorReadsTheTypesFolderAndAMissingTypeGivesNone)
{
    CAirPlane* pAirPlane = CreateNetAirPlane(StringA("Ju-87D"));
    ASSERT_NE(pAirPlane, nullptr);
    EXPECT_TRUE(pAirPlane->IsDiveBomber());
    EXPECT_TRUE(m_log.Contains("AirPlane created as Net object - 'Ju-87D'"));
    // This aircraft never joins the scene, so the test gives up its reference itself.
    pAirPlane->Release();

    EXPECT_EQ(CreateScriptAirPlane(StringA("NoSuchPlane/def.xml"), StringA()), nullptr);
    EXPECT_EQ(CreateNetAirPlane(StringA("")), nullptr);
    EXPECT_TRUE(m_log.Contains("has no description"));
    // A description without a main part gives no aircraft either.
    std::filesystem::create_directories(m_data.GameData() / "AIRPLANES" / "Hollow");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // creators read it.
    std::ofstream(m_data.GameData() / "AIRPLANES" / "Hollow" / "def.xml") << "<root><name>hollow</name></root>";
    EXPECT_EQ(CreateScriptAirPlane(StringA("Hollow/def.xml"), StringA()), nullptr);
    EXPECT_EQ(CreateNetAirPlane(StringA("Hollow")), nullptr);
    EXPECT_TRUE(m_log.Contains("AirPlane 'Hollow' has no main part"));
    // Only the Ju-87D was reported, none of the four failures. The count alone is checked, since
    // that aircraft has already been released.
    EXPECT_EQ(m_services.tracked.size(), 1u);
}

// The transport with a catapult on its foredeck that carries the seaplane.
class CatapultLaunchTest : public AirPlaneCreationTest {
protected:
    // Adds a catapult to the transport's description in the test's data folder, then spawns the
    // ship. Both files must be written before Spawn, which builds the vessel from them.
    CNavalObject* TransportWithCatapult()
    {
        // The transport's smoke tender is known as the program knows it.
        CNavalSmokeTender::RegisterKind();
        const auto folder = m_data.GameData() / "NAVALS" / "Transport";
        std::ofstream(folder / "catapult.xml")
            << "<root><name>catapult</name><hull_part val=\"0\"/><mesh>catapult.vq</mesh>"
               "<tip_locator>tip</tip_locator><shoot_ani>shoot</shoot_ani><rotation_ani>rotate</rotation_ani>"
               "<air_plane>Seaplane</air_plane><left_pos val=\"0.2\"/><right_pos val=\"-0.2\"/>"
               "<rotation_acceleration val=\"0.5\"/><rotation_max_speed val=\"0.25\"/>"
               "<shoot_delay val=\"0.5\"/><plane_velocity_fraction val=\"0.5\"/></root>";
        std::ifstream in(folder / "def.xml");
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        std::string sDef((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Searching from the back finds the root's own closing tag, so the component becomes the
        // root's last child. Were the tag absent, insert would throw out_of_range.
        const size_t nEnd = sDef.rfind("</root>");
        sDef.insert(nEnd, "<component><clsid>plane_catapult</clsid><ref>catapult.xml</ref></component>");
        // Opening the file for writing empties it, which is harmless only because sDef already
        // holds the whole text.
        std::ofstream(folder / "def.xml") << sDef;
        return Spawn("Transport", {0.0f, 0.0f, 0.0f});
    }
};

TEST_F(CatapultLaunchTest, TheTransportsCatapultCarriesTheSeaplaneOnItsTipAndLaunchesIt)
{
    CNavalObject* pTransport = TransportWithCatapult();
    auto* pCatapult = dynamic_cast<CNavalPlaneCatapult*>(pTransport->FindComponentByName(StringA("catapult")));
    ASSERT_NE(pCatapult, nullptr);
    CAirPlane* pAirPlane = CreateScriptAirPlane(StringA("Seaplane/def.xml"), StringA());
    ASSERT_NE(pAirPlane, nullptr);
    // The aircraft is not attached to the scene by hand here, yet afterwards its parent is the
    // root: it rides beside the transport in the tree and not beneath it.
    ASSERT_TRUE(pCatapult->AttachPlane(pAirPlane));
    EXPECT_TRUE(pAirPlane->IsCarried());
    EXPECT_TRUE(pAirPlane->IsExcludedFromEnemySearch()) << "no enemy to look for while held";
    EXPECT_EQ(pAirPlane->GetCarrier(), pTransport);
    EXPECT_EQ(pAirPlane->GetParent(), m_pRoot);
    // The factor is plane_velocity_fraction from catapult.xml; a manual speed of 60 would give a
    // launch at 30.
    EXPECT_FLOAT_EQ(pCatapult->GetLaunchSpeed(), pAirPlane->GetManualSpeed() * 0.5f);

    Frames(FramesFor(1.0f));
    ASSERT_TRUE(IsRegistered(pAirPlane)) << "riding, not removed";
    // Read after the frames have run, so that tip and aircraft are compared at the same moment.
    const float4x3 tip = pCatapult->GetMeshObject()->GetNodeMatrixShifted(pCatapult->GetMeshObject()->FindNode("tip"));
    const float3 vcOff = pAirPlane->GetLocalMatrix().Translation() - tip.Translation();
    // The length is squared, so the limit of 0.01 means within 0.1 of the tip.
    EXPECT_LT(LengthSq(vcOff), 0.01f) << "on the catapult's tip";
    EXPECT_FALSE(pAirPlane->GetMainPart()->IsTreeActive()) << "a carried tree rests";

    pCatapult->RotateLeft();
    // Turning takes many frames; the loop stops at the left position or gives up after five
    // seconds, leaving the ASSERT below to report it.
    for (int i = 0; i < FramesFor(5.0f) && pCatapult->GetState() != CNavalPlaneCatapult::kAtLeft; ++i)
        Frames(1);
    ASSERT_EQ(pCatapult->GetState(), CNavalPlaneCatapult::kAtLeft);
    ASSERT_TRUE(pCatapult->Shoot());
    // Shoot only begins the launch. The catapult holds the aircraft for some frames more, and its
    // plane pointer turning null marks the release.
    for (int i = 0; i < FramesFor(5.0f) && pCatapult->GetPlane(); ++i)
        Frames(1);
    EXPECT_EQ(pCatapult->GetPlane(), nullptr) << "launched";
    EXPECT_FALSE(pAirPlane->IsCarried());
    EXPECT_FALSE(pAirPlane->IsExcludedFromEnemySearch());
    EXPECT_EQ(pAirPlane->GetCarrier(), nullptr);
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_CONTROLLED);
    Frames(2);
    EXPECT_TRUE(IsRegistered(pAirPlane));
    EXPECT_TRUE(pAirPlane->GetMainPart()->IsTreeActive()) << "flying on its own";
}

} // namespace airtest
