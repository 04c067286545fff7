// The shipped coast's physics model in the sea scene: the land loads the
// generated body its record names, posed at the land's matrix, with its
// ground where the drawn ground lies; the torpedo boat driven at the coast
// runs aground on its shore and is hurt by the land.
#include "AgroundFixture.h"

#include "core/XmlDocument.h"
#include "environment/LandObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "platform/rigid/Descs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CoastAground : public environmenttest::AgroundFixture {
protected:
    void SetUp() override { StartWithBuiltData({"ENVIRONMENTS", "LAND"}); }
    void TearDown() override
    {
        m_pLand.reset();
        AgroundFixture::TearDown();
    }
    // The shipped coast's land record, its centre placed at a point, and
    // initialised as the environment does.
    CLandObject& LoadCoastLand(const float3& vcCentre)
    {
        m_pLand = std::make_unique<CLandObject>(&m_coastFloor);
        XmlDocument doc(m_data.DataPath("ENVIRONMENTS/Coast.xml"), false);
        EXPECT_TRUE(doc.EnterChild("dx9c") && doc.EnterChild("land"));
        m_pLand->LoadXml(doc);
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(vcCentre);
        m_pLand->GetLocalMatrix() = mx;
        m_pLand->Init();
        return *m_pLand;
    }

    // The scene's sea bottom, with the floor the land's queries fall back
    // on below the coast's deepest ground.
    struct CoastSeaFloor : SeaFloor {
        float GetFloorHeight() const override { return -60.0f; }
    };

    CoastSeaFloor m_coastFloor;
    std::unique_ptr<CLandObject> m_pLand;
};

} // namespace

// Straight down through the body from high above, the first ground met is
// the drawn ground under that point: on the hill, on the shore and on the
// sea bottom round it. The body is the land's own, in the land's group.
TEST_F(CoastAground, TheCoastsBodyLiesUnderItsDrawnGroundWhereverTheLandIsPlaced)
{
    const float3 vcCentre(700.0f, 0.0f, -400.0f);
    CLandObject& land = LoadCoastLand(vcCentre);
    EXPECT_EQ(land.m_sLandPhysModel, "LAND/Test/land_phys.pvq");
    CPhysModel* pModel = land.GetPhysModel();
    ASSERT_EQ(pModel->GetActorCount(), 1u);
    EXPECT_EQ(pModel->GetSolidity(), CPhysModel::Solidity::Solid);
    EXPECT_EQ(pModel->GetActor(0)->GetCollisionGroup(), int(PhysicsAPI::GROUP_LAND));
    Frames(1);
    for (const float2 offset : {float2(0, 0), float2(120, -40), float2(-210, 180), float2(0, 305), float2(-420, -250)}) {
        const float3 vcAbove(vcCentre.x + offset.x, 200.0f, vcCentre.z + offset.y);
        rigid::RaycastHit hit;
        CPhysActor* pHit = PhysicsAPI::Instance().RaycastClosest(vcAbove, {0, -1, 0}, 400.0f, 0xFFFFFFFFu, hit);
        ASSERT_EQ(pHit, pModel->GetActor(0)) << offset.x << ", " << offset.y;
        float afGround[4];
        land.GetSurfaceAt(afGround, {vcAbove.x, vcAbove.z});
        EXPECT_NEAR(vcAbove.y - hit.distance, afGround[3], 0.05f) << offset.x << ", " << offset.y;
    }
}

// The shore meets the sea about 300 from the hill's centre, on a gentle
// slope; the boat starts 150 short of it at full speed ahead, runs up onto
// the sand and stays there, well short of the hill it would otherwise sail
// through.
TEST_F(CoastAground, TheTorpedoBoatDrivenAtTheCoastRunsAgroundOnItsShore)
{
    LoadCoastLand({0.0f, 0.0f, 450.0f});
    const Run run = DriveTorpedoBoatAhead(25.0f);
    CNavalObject* pBoat = Boat();
    ASSERT_TRUE(pBoat);
    EXPECT_GT(run.fFarthest, 100.0f) << "the boat made way towards the coast";
    EXPECT_LT(run.fFarthest, 450.0f - 250.0f) << "the shore stopped it";
    EXPECT_LT(Length(pBoat->GetVelocity()), 1.0f) << "it lies stopped on the land";
    EXPECT_LT(pBoat->GetHP(), run.fFullHP) << "the land hurt the hull";
}
