// Ships and the shipped rock and iceberg in the sea scene: the torpedo boat
// driven at the island stops against its shore and is hurt by the land;
// driven at the iceberg it is hurt by the ice; the transport steered through
// the rock sails round it without touching land.
#include "../ai/ControlFixture.h"
#include "AgroundFixture.h"
#include "Dx9ApiFixture.h"

#include "environment/CIceberg.h"
#include "environment/CIslandObject.h"
#include "physics/PhysModel.h"
#include "render/EffectCache.h"
#include "scene/LevelKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {

// A graphics device beside the sea scene: the island map reads the island
// mesh's buffers, which only a device holds.
class IslandAgroundDevice : public testsupport::Dx9ApiFixture {
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    CAPID3Ddx9c& Api() { return *m_pApi; }

private:
    void TestBody() override {}
};

class IslandAground : public environmenttest::AgroundFixture {
protected:
    void SetUp() override { StartWithBuiltData({"ENVIRONMENTS"}); }
    template <class Object>
    Object* Place(const char* pszFile, const float3& vcAt)
    {
        auto* pObject = new Object();
        XmlDocument doc(m_data.DataPath(pszFile), false);
        pObject->LoadXml(doc);
        pObject->SetPosition(vcAt);
        m_pRoot->AttachChild(pObject);
        return pObject;
    }
    CIslandObject* PlaceRock(const float3& vcAt) { return Place<CIslandObject>("ENVIRONMENTS/ISLANDS/Rock.xml", vcAt); }
    // A graphics device for the island meshes' buffers, gone after the scene.
    void StartDevice()
    {
        m_pDevice = std::make_unique<IslandAgroundDevice>();
        ASSERT_NO_FATAL_FAILURE(m_pDevice->Start());
        m_pDevice->Api().GetEffectCache().SetTechniquesPath(
            EffectCache::FK_SOURCE,
            ((std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "Materials" / "dx9c.techniques")
                 .string() +
             "/")
                .c_str());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
    }
    void TearDown() override
    {
        AgroundFixture::TearDown();
        IslandTriangles::Clear();
        if (m_pDevice) {
            ClearLevelKinds();
            m_pDevice->Stop();
        }
    }

    std::unique_ptr<IslandAgroundDevice> m_pDevice;
};

} // namespace

// The rock's shore meets the sea about 123 from its centre and its slope
// climbs to the flat top 50 from it; the boat starts 250 short of the
// centre at full speed ahead, runs up onto the slope and stays there.
TEST_F(IslandAground, TheTorpedoBoatDrivenAtTheRockStopsAgainstItsShore)
{
    CIslandObject* pRock = PlaceRock({0, 0, 250});
    ASSERT_GT(pRock->GetPhysModel()->GetActorCount(), 0u);
    const Run run = DriveTorpedoBoatAhead(25.0f);
    CNavalObject* pBoat = Boat();
    ASSERT_TRUE(pBoat);
    EXPECT_GT(run.fFarthest, 90.0f) << "the boat made way towards the rock";
    EXPECT_LT(run.fFarthest, 250.0f - 60.0f) << "the slope stopped it short of the top";
    EXPECT_LT(Length(pBoat->GetVelocity()), 1.0f) << "it lies stopped on the land";
    EXPECT_LT(pBoat->GetHP(), run.fFullHP) << "the land hurt the hull";
}

// The iceberg stands about 45 m wide where the keel meets it, 250 ahead:
// the boat at full speed runs into its kinematic body, is held off its
// centre and takes the ice's collision damage.
TEST_F(IslandAground, TheTorpedoBoatDrivenOntoTheIcebergTakesItsCollisionDamage)
{
    CIceberg* pIceberg = Place<CIceberg>("ENVIRONMENTS/ICEBERGS/Iceberg.xml", {0, 0, 250});
    ASSERT_GT(pIceberg->GetPhysModel()->GetActorCount(), 0u);
    const Run run = DriveTorpedoBoatAhead(30.0f);
    EXPECT_GT(run.fFarthest, 180.0f) << "the boat made way towards the ice";
    EXPECT_LT(run.fFarthest, 250.0f - 15.0f) << "the ice held it off";
    EXPECT_EQ(pIceberg->GetPosition(), float3(0, 0, 250)) << "the kinematic ice did not move";
    EXPECT_TRUE(!Boat() || Boat()->GetHP() < run.fFullHP) << "the ice hurt the hull";
}

// The AI's island map is drawn from the placed rock when the first steering
// control is made; a route straight through the rock to a point beyond it
// is re-planned round the shore (about 123 from the centre), and the
// shipped transport sails it to the end unhurt.
TEST_F(IslandAground, TheTransportSteeredThroughTheRockSailsRoundItUnhurt)
{
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const float3 rock(0.0f, 0.0f, 500.0f), goal(0.0f, 0.0f, 1000.0f);
    PlaceRock(rock);
    m_pRoot->UpdateScene();
    CNavalObject* pShip = Spawn("Transport", float3(0.0f, 0.0f, 0.0f));
    ObjectPtr ship(pShip);
    Frames(1);
    auto pControl = std::make_unique<aitest::TestControl>(pShip);
    ASSERT_TRUE(NAI::CNavalBaseControl::GetObstacleMap()->IsBuilt());
    EXPECT_TRUE(NAI::CNavalBaseControl::GetObstacleMap()->IsPointBlocked(30.0f, rock.x, rock.z));
    pControl->Enable();
    pControl->MoveToPoint(goal, true, 40.0f, 0.0f);
    pShip->SetNavalSpeed(0.5f * pShip->maximum_speed);
    const float fFull = pShip->GetHP();
    float fNearestToRock = std::numeric_limits<float>::max();
    float fNearestToGoal = std::numeric_limits<float>::max();
    uint32_t nMostPathPoints = 0;
    const int nEvery = FramesFor(CNavalObject::kCheckPeriod);
    for (int i = 0; i < FramesFor(600.0f) && ship.Get() && fNearestToGoal > 40.0f; ++i) {
        Frames(1);
        if (i % nEvery == 0) {
            pControl->Update(CNavalObject::kCheckPeriod);
            pControl->FollowWayNodes(CNavalObject::kCheckPeriod);
            pControl->ApplyToVessel();
        }
        const float3 p = pShip->GetPosition();
        fNearestToRock = std::min(fNearestToRock, Length(float2(p.x - rock.x, p.z - rock.z)));
        fNearestToGoal = std::min(fNearestToGoal, Length(float2(p.x - goal.x, p.z - goal.z)));
        uint32_t nPathPoints = 0;
        for (const NAI::WayNode& node : pControl->GetWayNodes())
            nPathPoints += node.m_bPathPoint ? 1u : 0u;
        nMostPathPoints = std::max(nMostPathPoints, nPathPoints);
    }
    ASSERT_TRUE(ship.Get());
    EXPECT_GT(nMostPathPoints, 0u) << "the leg through the rock was re-planned";
    EXPECT_GT(fNearestToRock, 123.0f) << "the hull kept off the shore";
    EXPECT_LT(fNearestToGoal, 40.0f) << "the transport came round to the point beyond the rock";
    EXPECT_EQ(pShip->GetHP(), fFull) << "no land touched the hull";
    pControl.reset();
}
