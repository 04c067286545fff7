// The transport's lifeboats on their ropes in a real sea scene: hung when
// the vessel enters the scene, rigid again at once when it is moved by
// force, hung again at the next frame on the same ropes, and bad rope
// descriptions built safely.
#include "SeaSceneFixture.h"

#include "naval/CNavalPhysicsComponent.h"
#include "physics/PhysModel.h"
#include "springs/CPhysRope.h"
#include "world/CGameObject.h"

#include <cmath>
#include <fstream>
#include <string>

using navaltest::SeaSceneFixture;

namespace ropestest {

class NavalPhysicsComponentTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        CNavalPhysicsComponent::RegisterKind();
        UseSeaFloor();
    }
    static CNavalPhysicsComponent* Boat(CNavalObject& vessel, uint32_t dwIndex)
    {
        return dynamic_cast<CNavalPhysicsComponent*>(vessel.GetComponent(CNavalPhysicsComponent::TYPEID, dwIndex));
    }
    // How far the boat is from its rigid place on the hull.
    static float OffItsPlace(CNavalObject& vessel, CNavalPhysicsComponent& boat, const char* pszLocator)
    {
        auto* pPart = dynamic_cast<CGameObject*>(vessel.GetHullPartObject(0));
        const float3 vcPlace = pPart->GetLocatorMatrixShifted(pszLocator).Translation();
        return std::sqrt(LengthSq(boat.GetPosition() - vcPlace));
    }
    void WriteBoat(const char* pszFile, const std::string& sConnectors)
    {
        std::ofstream(m_data.DataPath(std::string("NAVALS/Transport/") + pszFile).c_str())
            << "<root><name>boat</name><hull_part val=\"0\"/><locator>boat_port</locator>"
               "<phys_model><file_name>boat_phys.pvq</file_name></phys_model><mesh>boat.vq</mesh>"
            << sConnectors << "</root>";
    }
};

TEST_F(NavalPhysicsComponentTest, BoatsHangOnTheirRopesAndGoRigidWhileTheVesselIsMovedByForce)
{
    CNavalObject* pVessel = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(pVessel->CountComponents(CNavalPhysicsComponent::TYPEID), 2u);
    CNavalPhysicsComponent* pBoat = Boat(*pVessel, 0);
    ASSERT_NE(pBoat->GetMeshObject(), nullptr);
    ASSERT_GT(pBoat->GetPhysModel()->GetActorCount(), 0u);
    EXPECT_EQ(pBoat->GetPhysModel()->GetActor(0)->GetCollisionGroup(), CNavalPhysicsComponent::kCollisionGroup);
    EXPECT_EQ(pBoat->GetExplosionModifier(), CNavalPhysicsComponent::kExplosionModifier);

    // Entering the scene hung it.
    EXPECT_FALSE(pBoat->IsAttached());
    EXPECT_FALSE(pBoat->GetPhysModel()->IsKinematic());
    CPhysRope* pFore = pBoat->GetRope(0);
    CPhysRope* pAft = pBoat->GetRope(1);
    ASSERT_TRUE(pFore && pAft);
    EXPECT_TRUE(pFore->HasSegments());
    EXPECT_EQ(pFore->m_segments, 4u);
    Frames(FramesFor(3.0f));
    EXPECT_LT(OffItsPlace(*pVessel, *pBoat, "boat_port"), 1.5f) << "the ropes hold it under its davits";

    // Moved by force: rigid at once, the ropes without segments; hung again
    // at the next frame on the same ropes.
    pVessel->SetPosition({200.0f, 0.0f, 50.0f});
    EXPECT_TRUE(pBoat->IsAttached());
    EXPECT_TRUE(pBoat->GetPhysModel()->IsKinematic());
    EXPECT_FALSE(pFore->HasSegments());
    Frames(1);
    EXPECT_FALSE(pBoat->IsAttached());
    EXPECT_EQ(pBoat->GetRope(0), pFore) << "its ropes are reused";
    EXPECT_TRUE(pFore->HasSegments());
    EXPECT_LT(OffItsPlace(*pVessel, *pBoat, "boat_port"), 0.5f) << "hung from its rigid place";

    // A hundred forced moves to the same place leave it where it belongs.
    for (int i = 0; i < 100; ++i) {
        pVessel->SetPosition({200.0f, 0.0f, 50.0f});
        Frames(1);
    }
    EXPECT_LT(OffItsPlace(*pVessel, *pBoat, "boat_port"), 1.5f);
    EXPECT_TRUE(std::isfinite(pBoat->GetPosition().y));

    // Turned by force as a mission places it: the boat follows, and no
    // rope left from before flings the hull.
    pVessel->SetDirection({1.0f, 0.0f, 0.0f});
    Frames(FramesFor(5.0f));
    EXPECT_LT(OffItsPlace(*pVessel, *pBoat, "boat_port"), 1.5f);
    EXPECT_NEAR(pVessel->GetPosition().x, 200.0f, 5.0f);
    EXPECT_NEAR(pVessel->GetPosition().z, 50.0f, 5.0f);
}

TEST_F(NavalPhysicsComponentTest, SegmentCountsAreMadeSafeAndABoatWithoutRopesFallsFree)
{
    const std::string sRope = "<rope_connector><component_locator>rope_bow</component_locator>"
                              "<naval_locator>davit_port_fore</naval_locator><segments val=\"";
    WriteBoat("boat_port.xml", sRope + "0\"/></rope_connector>" + sRope + "4000000000\"/></rope_connector>" + sRope +
                                   "3\"/><naval_phys_actor val=\"99\"/></rope_connector>");
    WriteBoat("boat_starboard.xml", "");
    CNavalObject* pVessel = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    CNavalPhysicsComponent* pRoped = Boat(*pVessel, 0);
    CNavalPhysicsComponent* pFree = Boat(*pVessel, 1);
    ASSERT_TRUE(pRoped && pFree);
    ASSERT_EQ(pRoped->GetRopeConnectors().GetSize(), 3u);
    EXPECT_EQ(pRoped->GetRopeConnectors()[0].segments, 1u) << "0 is taken as 1 and read back";
    EXPECT_EQ(pRoped->GetRope(0)->m_segments, 1u);
    EXPECT_EQ(pRoped->GetRopeConnectors()[1].segments, CNavalPhysicsComponent::kMaxRopeSegments);
    EXPECT_EQ(pRoped->GetRope(2), nullptr) << "no vessel actor 99: no rope, the others still made";
    EXPECT_TRUE(m_log.Contains("a rope of 4000000000 segments is built with 64"));

    EXPECT_FALSE(pFree->IsAttached());
    EXPECT_FALSE(pFree->GetPhysModel()->IsKinematic()) << "without ropes it is still let go";
    const float fStart = pFree->GetPosition().y;
    Frames(10);
    EXPECT_LT(pFree->GetPosition().y, fStart - 0.1f) << "and falls";
}

} // namespace ropestest
