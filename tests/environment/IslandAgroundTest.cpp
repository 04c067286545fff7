// Ships and the shipped rock and iceberg in the sea scene: the torpedo boat
// driven at the island stops against its shore and is hurt by the land;
// driven at the iceberg it is hurt by the ice.
#include "../naval/SeaSceneFixture.h"

#include "environment/CIceberg.h"
#include "environment/CIslandObject.h"
#include "physics/PhysModel.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using navaltest::SeaSceneFixture;

class IslandAground : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "ENVIRONMENTS",
                              m_data.GameData() / "ENVIRONMENTS", std::filesystem::copy_options::recursive);
    }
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
};

} // namespace

// The rock's shore meets the sea about 123 from its centre and its slope
// climbs to the flat top 50 from it; the boat starts 250 short of the
// centre at full speed ahead, runs up onto the slope and stays there.
TEST_F(IslandAground, TheTorpedoBoatDrivenAtTheRockStopsAgainstItsShore)
{
    CIslandObject* pRock = PlaceRock({0, 0, 250});
    ASSERT_GT(pRock->GetPhysModel()->GetActorCount(), 0u);
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    ObjectPtr boat(pBoat);
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    Frames(1);
    const float fFull = pBoat->GetHP();
    float fFarthest = 0.0f;
    for (int i = 0; i < FramesFor(25.0f) && boat.Get(); ++i) {
        Frames(1);
        fFarthest = std::max(fFarthest, pBoat->GetPosition().z);
    }
    ASSERT_TRUE(boat.Get());
    EXPECT_GT(fFarthest, 90.0f) << "the boat made way towards the rock";
    EXPECT_LT(fFarthest, 250.0f - 60.0f) << "the slope stopped it short of the top";
    EXPECT_LT(Length(pBoat->GetVelocity()), 1.0f) << "it lies stopped on the land";
    EXPECT_LT(pBoat->GetHP(), fFull) << "the land hurt the hull";
}

// The iceberg stands about 45 m wide where the keel meets it, 250 ahead:
// the boat at full speed runs into its kinematic body, is held off its
// centre and takes the ice's collision damage.
TEST_F(IslandAground, TheTorpedoBoatDrivenOntoTheIcebergTakesItsCollisionDamage)
{
    CIceberg* pIceberg = Place<CIceberg>("ENVIRONMENTS/ICEBERGS/Iceberg.xml", {0, 0, 250});
    ASSERT_GT(pIceberg->GetPhysModel()->GetActorCount(), 0u);
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    ObjectPtr boat(pBoat);
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    Frames(1);
    const float fFull = pBoat->GetHP();
    float fFarthest = 0.0f;
    for (int i = 0; i < FramesFor(30.0f) && boat.Get(); ++i) {
        Frames(1);
        fFarthest = std::max(fFarthest, pBoat->GetPosition().z);
    }
    EXPECT_GT(fFarthest, 180.0f) << "the boat made way towards the ice";
    EXPECT_LT(fFarthest, 250.0f - 15.0f) << "the ice held it off";
    EXPECT_EQ(pIceberg->GetPosition(), float3(0, 0, 250)) << "the kinematic ice did not move";
    EXPECT_TRUE(!boat.Get() || pBoat->GetHP() < fFull) << "the ice hurt the hull";
}
