// The cockpit: its devices and controls read from the torpedo boat's
// description, the interior shown only with the focus, and the radar's marks
// placed by range and bearing from the own vessel.
#include "NavalFixture.h"

#include "naval/CNavalCockpit.h"
#include "naval/CNavalCockpitDevice.h"
#include "naval/CNavalCockpitRadar.h"
#include "naval/NavalKinds.h"
#include "naval/NavalServices.h"
#include "naval/CNavalSearchlightSocket.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "world/ItemFactoryTable.h"
#include "world/CGameObject.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>
#include <numbers>
#include <string>

using navaltest::NavalFixture;

namespace cockpittest {

using CRadar = CNavalCockpit::CDevice::CRadar;
constexpr float kPi = std::numbers::pi_v<float>;

// Fixture that reads cockpits from descriptions and checks the resulting objects without drawing.
// CockpitOf finds the cockpit among a vessel's components, and RadarOf finds the radar among that
// cockpit's devices.
class NavalCockpitTest : public NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        // The boat's components before its cockpit, as the program knows them.
        CNavalWeaponSocket::RegisterKind();
        CTorpedoSight::RegisterKind();
        CSearchlightObject::RegisterKind();
    }
    void TearDown() override
    {
        // The world is torn down before the kinds are withdrawn, the reverse of the order in
        // SetUp.
        NavalFixture::TearDown();
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        NavalCabinItems().Unregister("torpedo_sight");
        CNavalSearchlightSocket::Items().Unregister("searchlight");
    }
    static CNavalCockpit* CockpitOf(CNavalObject& vessel)
    {
        for (CNavalComponent* pComponent : vessel.GetComponentList())
            if (pComponent && pComponent->GetTypeId() == NavalKind::kCockpitTypeId)
                return dynamic_cast<CNavalCockpit*>(pComponent);
        return nullptr;
    }
    // Returns the first radar in the order of devices and their controls, or null if none of them
    // is one.
    static CRadar* RadarOf(CNavalCockpit& cockpit)
    {
        for (CNavalCockpit::CDevice* pDevice : cockpit.GetDevices())
            for (auto* pControl : pDevice->GetControls())
                if (auto* pRadar = dynamic_cast<CRadar*>(pControl))
                    return pRadar;
        return nullptr;
    }
};

TEST_F(NavalCockpitTest, TheTorpedoBoatsCockpitCarriesItsRadarSetWithItsMarksAndLight)
{
    CNavalObject* pBoat = Load("NAVALS/Elco/def.xml");
    m_pRoot->AttachChild(pBoat);
    CNavalCockpit* pCockpit = CockpitOf(*pBoat);
    ASSERT_NE(pCockpit, nullptr);
    ASSERT_NE(pCockpit->GetMeshObject(), nullptr);
    EXPECT_EQ(pCockpit->GetCameraObject(), pCockpit->GetMeshObject());
    EXPECT_EQ(pCockpit->GetCameraLocator(), "ln_camera");
    EXPECT_EQ(pCockpit->GetCabinName(), "cabin");
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(pCockpit->GetDevices().GetSize(), 1u);
    CNavalCockpit::CDevice& set = *pCockpit->GetDevices()[0];
    EXPECT_EQ(set.GetKind(), CNavalCockpit::CDevice::kRadar);
    ASSERT_NE(set.GetMeshObject(), nullptr);
    EXPECT_EQ(set.GetMeshObject()->GetParent(), pCockpit->GetMeshObject()) << "at its locator";
    ASSERT_EQ(set.GetControls().GetSize(), 2u);
    auto* pLight = dynamic_cast<CNavalCockpit::CDevice::CLight*>(set.GetControls()[1]);
    ASSERT_NE(pLight, nullptr);
    EXPECT_TRUE(pLight->IsEnabled());

    CRadar* pRadar = RadarOf(*pCockpit);
    ASSERT_NE(pRadar, nullptr);
    EXPECT_EQ(pRadar->GetDistance(), 3000.0f);
    const auto marks = pRadar->GetRadarObjects();
    // Two of the marks come from the description's records, and the third is the own vessel's,
    // which is added behind them and therefore found at index 2.
    ASSERT_EQ(marks.size(), 3u) << "naval, land and the own vessel's";
    EXPECT_EQ(marks[0]->GetMarkedType(), WorldTypeIds::kNaval);
    EXPECT_EQ(marks[2]->GetMarkedType(), CRadar::TYPEID);
    EXPECT_EQ(marks[2]->GetScale().x, 1.0f);
    for (auto* pMark : marks)
        EXPECT_EQ(pMark->GetParent(), set.GetMeshObject()) << "hung on the set's mesh";

    // The interior shows only while the cockpit holds the focus.
    CGameObject* pInterior = pCockpit->GetMeshObject();
    // The interior is loaded with the cockpit but hangs on nothing until the focus comes. The
    // focus attaches and detaches this one mesh and does not load it anew.
    EXPECT_EQ(pInterior->GetParent(), nullptr);
    pCockpit->SetFocus(true);
    EXPECT_EQ(pInterior->GetParent(), pCockpit);
    pCockpit->SetFocus(false);
    EXPECT_EQ(pInterior->GetParent(), nullptr);
    pCockpit->SetFocus(true);
    EXPECT_EQ(pCockpit->GetMeshObject(), pInterior) << "the same mesh again";
    EXPECT_EQ(pInterior->GetParent(), pCockpit);
    pCockpit->SetFocus(false);
}

TEST_F(NavalCockpitTest, DevicesControlsAndMarksOfUnknownKindsAreSkipped)
{
    // Made without a vessel and never attached to a scene, so the test has to release it itself.
    auto* pCockpit = new CNavalCockpit(nullptr);
    XmlDocument doc;
    // The unknown device, the unknown control and the unknown mark type are each dropped without
    // harm to their neighbours. Of three devices the map and the radio remain, and of the map's
    // two controls only the radar. Kinds are matched whatever their case: MAP and radio are both
    // known, as are naval and NAVAL.
    doc.ParseText("<root><name>c</name>"
                  "<device><clsid>Periscope</clsid><name>x</name></device>"
                  "<device><clsid>MAP</clsid><name>chart</name>"
                  "<control><clsid>dial</clsid></control>"
                  "<control><clsid>radar</clsid><radar_object><type>naval</type></radar_object>"
                  "<radar_object><type>NAVAL</type></radar_object><radar_object><type>cloud</type></radar_object>"
                  "</control></device>"
                  "<device><clsid>radio</clsid></device></root>");
    pCockpit->LoadXml(doc);
    ASSERT_EQ(pCockpit->GetDevices().GetSize(), 2u);
    EXPECT_EQ(pCockpit->GetDevices()[0]->GetKind(), CNavalCockpit::CDevice::kMap);
    EXPECT_EQ(pCockpit->GetDevices()[1]->GetKind(), CNavalCockpit::CDevice::kRadio);
    ASSERT_EQ(pCockpit->GetDevices()[0]->GetControls().GetSize(), 1u);
    auto* pRadar = dynamic_cast<CRadar*>(pCockpit->GetDevices()[0]->GetControls()[0]);
    ASSERT_NE(pRadar, nullptr);
    const auto marks = pRadar->GetRadarObjects();
    // Two naval records plus the own vessel's mark make three. The second naval record sits at
    // index 1 and is the one found by type.
    ASSERT_EQ(marks.size(), 3u) << "both naval records and the own vessel's; no cloud";
    EXPECT_EQ(pRadar->GetMarkFor(WorldTypeIds::kNaval), marks[1]) << "the later record of a type wins the map";
    pCockpit->Release();

    // The own vessel's mark comes only together with described ones, so a radar without records
    // stays empty.
    auto* pBare = new CNavalCockpit(nullptr);
    XmlDocument bare;
    bare.ParseText("<root><device><clsid>radar</clsid><control><clsid>radar</clsid></control></device></root>");
    pBare->LoadXml(bare);
    EXPECT_TRUE(RadarOf(*pBare)->GetRadarObjects().empty()) << "no records, no marks, not even the own one";
    pBare->Release();
}

TEST_F(NavalCockpitTest, AMarkStandsAtItsRangeAndBearingAndTurnsWithItsObject)
{
    const float4x3 own = float4x3::Identity();
    const float3x3 same = float3x3::Identity();
    CRadar::Mark mark;
    // The offset is taken into the own vessel's frame and laid flat: 1000 ahead along z becomes
    // 1000 up the screen in y. The mark also carries the radar's range of 2000.
    ASSERT_TRUE(CRadar::MarkOf(own, {0.0f, 0.0f, 1000.0f}, same, 0.0f, 2000.0f, mark));
    EXPECT_NEAR(mark.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(mark.position.y, 1000.0f, 1e-3f);
    EXPECT_NEAR(mark.fAngle, 0.0f, 1e-5f) << "heading the same way";
    EXPECT_EQ(mark.fDistance, 2000.0f);

    // The object's radius counts towards reaching the range. At 2001 a point is outside 2000, but
    // with a radius of 5 the near edge is at 1996 and inside.
    EXPECT_FALSE(CRadar::MarkOf(own, {0.0f, 0.0f, 2001.0f}, same, 0.0f, 2000.0f, mark)) << "a vessel beyond range";
    EXPECT_TRUE(CRadar::MarkOf(own, {0.0f, 0.0f, 2001.0f}, same, 5.0f, 2000.0f, mark)) << "land reaching into it";

    // Abeam to starboard of a vessel heading east, and turned against it.
    const float4x3 east = MatrixFromAngles(kPi / 2.0f, 0.0f, 0.0f, {100.0f, 0.0f, 0.0f});
    // The object is 500 towards negative z from the vessel. Facing along x, the vessel has
    // negative z to its right, so the mark moves 500 to the right and not up or down.
    ASSERT_TRUE(CRadar::MarkOf(east, {100.0f, 0.0f, -500.0f}, MatrixRotationY3x3(0.0f), 0.0f, 2000.0f, mark));
    EXPECT_NEAR(mark.position.x, 500.0f, 1e-2f);
    EXPECT_NEAR(mark.position.y, 0.0f, 1e-2f);
    // The headings are a quarter turn apart. Only the size of the angle is checked, not which way
    // it turns.
    EXPECT_NEAR(std::fabs(mark.fAngle), kPi / 2.0f, 1e-4f);

    const CRadar::Mark ownMark = CRadar::OwnMark(0.0f, 4.0f);
    EXPECT_EQ(ownMark.fObjectRadius, 0.5f);
    EXPECT_EQ(ownMark.fDistance, 1.0f);
    EXPECT_NEAR(ownMark.fAngle, -1.5f * kPi, 1e-5f);
    // The angle falls as time passes. From time 0 to 8 pi with a period of 4 it drops by 1, which
    // fits time divided by 2 pi times the period: 8 pi over 8 pi.
    EXPECT_NEAR(CRadar::OwnMark(8.0f * kPi, 4.0f).fAngle, -1.0f - 1.5f * kPi, 1e-4f);
    // A period of 0 must not be divided by, or the angle would become infinite.
    EXPECT_TRUE(std::isfinite(CRadar::OwnMark(3.0f, 0.0f).fAngle)) << "a radar without a period";
}

TEST_F(NavalCockpitTest, TheNearestRotationKeepsTheTranslationAndLeavesItsSourceAlone)
{
    // The rows have unequal lengths and are not at right angles: the first two have a dot product
    // of 0.05 and the last two 0.1. The fourth row is the translation.
    float4x3 skewed({2.0f, 0.1f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.2f, 3.0f}, {7.0f, 8.0f, 9.0f});
    const float4x3 before = skewed;
    const float4x3 r = CRadar::Orthonormal(skewed);
    EXPECT_EQ(skewed, before) << "worked on a copy";
    EXPECT_EQ(r.Translation(), before.Translation());
    // A row's dot product with itself must be 1 and with another row 0, which together means unit
    // length and right angles.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(Dot(r.Row(i), r.Row(j)), i == j ? 1.0f : 0.0f, 1e-3f) << i << j;
    // With all rows zero there is no direction to recover, and scaling a row to length 1 would
    // divide by 0. Only finite numbers are asked for, not a proper rotation.
    const float4x3 singular({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3});
    const float4x3 safe = CRadar::Orthonormal(singular);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(safe.Row(i).x) && std::isfinite(safe.Row(i).y) && std::isfinite(safe.Row(i).z));
}

} // namespace cockpittest
