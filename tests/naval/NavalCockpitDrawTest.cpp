// The torpedo boat's cockpit on the real drawing path: with the focus its
// interior is drawn and its radar marks are queued and drawn (the own boat's
// and another boat's within range); without it neither shows.
#include "BroadsideCamera.h"
#include "LogCapture.h"

#include "core/XmlDocument.h"
#include "naval/CNavalCockpit.h"
#include "naval/CNavalCockpitRadar.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "naval/NavalServices.h"
#include "naval/CNavalSearchlightSocket.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "world/ItemFactoryTable.h"
#include "physics/PhysicsAPI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>

namespace cockpitdrawtest {

using CRadar = CNavalCockpit::CDevice::CRadar;

// Fixture that draws a small sea scene and reads back its pixels. Launch places boats, CockpitOf
// finds the cockpit to focus, and Draw updates the scene before drawing it.
class NavalCockpitDrawTest : public BroadsideSceneTest {
protected:
    void SetUp() override
    {
        BroadsideSceneTest::SetUp();
        CNavalWeaponSocket::RegisterKind();
        CTorpedoSight::RegisterKind();
        CSearchlightObject::RegisterKind();
    }
    // Physics goes first, then the kinds added in SetUp are taken out of the shared tables.
    void ReleaseServices() override
    {
        PhysicsAPI::DestroyInstance();
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        NavalCabinItems().Unregister("torpedo_sight");
        CNavalSearchlightSocket::Items().Unregister("searchlight");
    }

    // Needs the environment variable KORVANE_BIN, under which the game data lies. The place is set
    // before the boat joins the scene, so it never appears at the origin first.
    CNavalObject* Launch(const float3& vcAt)
    {
        const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/NAVALS/Elco/def.xml";
        auto* pBoat = new CNavalObject();
        XmlDocument doc(StringA(sPath.c_str()), false);
        pBoat->LoadXml(doc);
        pBoat->SetLocalMatrix(float4x3(float3x3::Identity(), vcAt));
        m_pRoot->AttachChild(pBoat);
        return pBoat;
    }
    // Compares type ids before casting and skips empty entries. Returns null when the vessel
    // carries no cockpit.
    static CNavalCockpit* CockpitOf(CNavalObject& vessel)
    {
        for (CNavalComponent* pComponent : vessel.GetComponentList())
            if (pComponent && pComponent->GetTypeId() == NavalKind::kCockpitTypeId)
                return dynamic_cast<CNavalCockpit*>(pComponent);
        return nullptr;
    }
    dxut::BmpImage Draw()
    {
        // Drawing shows the state of the last update, so a change of focus reaches the picture
        // only after this call.
        m_pRoot->UpdateScene();
        return DrawBroadside(*m_pApi, *m_pRoot, 16.0f, 40.0f);
    }

    testsupport::LogCapture m_log;
};


TEST_F(NavalCockpitDrawTest, TheFocusShowsTheInteriorAndTheRadarsMarks)
{
    CNavalObject* pBoat = Launch({0.0f, 0.0f, 0.0f});
    // The second boat lies 1000 ahead of the first along z, so its mark is due on the radar.
    Launch({0.0f, 0.0f, 1000.0f});
    CNavalCockpit* pCockpit = CockpitOf(*pBoat);
    ASSERT_NE(pCockpit, nullptr);
    // Raised over the boat and turned so that the camera looks into the
    // room and at the radar's screen.
    pCockpit->SetLocalMatrix(MatrixFromAngles(std::numbers::pi_v<float> / 2.0f, 0.0f, 0.0f, {0.0f, 6.0f, 0.0f}));
    CRadar* pRadar = nullptr;
    for (auto* pControl : pCockpit->GetDevices()[0]->GetControls())
        if (auto* p = dynamic_cast<CRadar*>(pControl))
            pRadar = p;
    ASSERT_NE(pRadar, nullptr);
    // The own boat's mark is filed under the radar's own type id, and other vessels' marks under
    // the naval type.
    CRadar::CRadarObject* pOwnMark = pRadar->GetMarkFor(CRadar::TYPEID);
    CRadar::CRadarObject* pNavalMark = pRadar->GetMarkFor(WorldTypeIds::kNaval);
    ASSERT_TRUE(pOwnMark && pNavalMark);

    // The room's far wall stands at screen row 18 in the middle.
    const dxut::BmpImage hidden = Draw();
    // Pure blue is what the picture holds where nothing is drawn, so this pixel tells whether the
    // room's wall covers it.
    EXPECT_EQ(hidden.PixelRgb(32, 18), 0x0000FFu) << "no interior without the focus";
    EXPECT_EQ(pOwnMark->GetDrawnCount(), 0u);

    pCockpit->SetFocus(true);
    const dxut::BmpImage shown = Draw();
    EXPECT_NE(shown.PixelRgb(32, 18), 0x0000FFu) << "the interior";
    EXPECT_EQ(pOwnMark->GetDrawnCount(), 1u) << "the own boat's mark";
    EXPECT_EQ(pNavalMark->GetDrawnCount(), 1u) << "the other boat, 1000 ahead, in range";

    pCockpit->SetFocus(false);
    const dxut::BmpImage again = Draw();
    EXPECT_EQ(again.PixelRgb(32, 18), 0x0000FFu);
    // The counts add up over the pictures and are not reset. Staying at 1 after a third picture
    // means that this one drew no mark.
    EXPECT_EQ(pOwnMark->GetDrawnCount(), 1u) << "no marks without the focus";
}

} // namespace cockpitdrawtest
