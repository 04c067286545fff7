// The vessel on the real drawing path: its hull parts are queued through the
// scene graph and drawn where the boat lies.
#include "BroadsideCamera.h"
#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "view/RenderListDraw.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class NavalDrawTest : public BroadsideSceneTest {
protected:
    void ReleaseServices() override { PhysicsAPI::DestroyInstance(); }

    // One frame drawn by the camera, read back.
    dxut::BmpImage Draw()
    {
        m_pRoot->UpdateScene();
        return DrawBroadside(*m_pApi, *m_pRoot, 16.0f, 40.0f);
    }

    // The torpedo boat of the built game data in the scene, z metres ahead.
    CNavalObject* Launch(float z)
    {
        const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/NAVALS/Elco/def.xml";
        auto* pBoat = new CNavalObject();
        XmlDocument doc(StringA(sPath.c_str()), false);
        pBoat->LoadXml(doc);
        pBoat->SetLocalMatrix(float4x3(float3x3::Identity(), float3{0.0f, 0.0f, z}));
        m_pRoot->AttachChild(pBoat);
        return pBoat;
    }

    testsupport::LogCapture m_log;
};

} // namespace

TEST_F(NavalDrawTest, TheBoatsHullIsDrawnThroughTheSceneGraph)
{
    Launch(0.0f);

    // The hull spans z -12..12 and y -1.2..2.4: screen x 8..56 around row 30.
    const dxut::BmpImage first = Draw();
    EXPECT_NE(first.PixelRgb(32, 30), 0x0000FFu) << "the hull covers the middle";
    EXPECT_NE(first.PixelRgb(20, 30), 0x0000FFu) << "the stern";
    EXPECT_EQ(first.PixelRgb(60, 30), 0x0000FFu) << "ahead of the bow";
    EXPECT_EQ(first.PixelRgb(32, 4), 0x0000FFu) << "above the boat";
}
