// A sinking seen on the real drawing path: the transport floats where the
// camera looks, is struck, floods, goes down and leaves; the picture shows
// its hull before and the empty sea after.
#include "BroadsideCamera.h"
#include "Dx9ApiFixture.h"
#include "FixedExplosion.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "view/RenderListDraw.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The bottom lies at height -60. A sinking vessel is taken out by its depth against this level, so
// the scene needs one for the transport to float at all.
struct SeaFloor : IEnvironment {
    float GetBottomLevel() const override { return -60.0f; }
};

class NavalSinkingDrawTest : public testsupport::Dx9ApiFixture {
protected:
    static constexpr float kFrameTime = 1.0f / 30.0f;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        m_pRoot = new CRootObject();
        m_pRoot->SetLayerMask(0x0F);
        m_pRoot->Resume();
        m_pRoot->SetEnvironment(&m_floor);
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.fRealTime = 100.0f;
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        v.pEnvironment = &m_floor;
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pWater = std::make_unique<CWaterObject>();
        CWaterObject::SetCurrent(m_pWater.get());
        m_pWater->Init();
    }
    void TearDown() override
    {
        // The root lets go first, while the sea and the physics its objects worked with still
        // exist. The current water is set from a raw pointer, so it is cleared before m_pWater
        // frees the object.
        m_pRoot->Release();
        CWaterObject::SetCurrent(nullptr);
        m_pWater.reset();
        PhysicsAPI::DestroyInstance();
        ClearSceneObjectRegistry();
        ClearLevelKinds();
        CurrentFrame().pEnvironment = nullptr;
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        CurrentFrame().fRealTime = FrameValues::kUnboundTime;
        Dx9ApiFixture::TearDown();
    }
    void Frames(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i) {
            // Time moves by hand, so 30 frames are one second however fast the machine runs. The
            // clock advances before the physics step, which takes its time from it.
            CurrentFrame().fRealTime += kFrameTime;
            m_pRoot->AdvanceClock();
            PhysicsAPI::Instance().Step(m_pRoot->Clock().fTime);
            m_pRoot->UpdateScene();
            m_pWater->Update();
        }
    }
    // One frame drawn by the camera, read back.
    dxut::BmpImage Draw() { return DrawBroadside(*m_pApi, *m_pRoot, 64.0f, 200.0f); }
    // Pixels of the band where the hull floats (screen rows around the
    // water line, the middle half of the width) that are not the clear blue.
    static int HullPixels(const dxut::BmpImage& image)
    {
        int n = 0;
        // Both bounds are included: 11 rows by 33 columns, 363 pixels. The 100 asked for before
        // the strike is a little over a quarter of them.
        for (int y = 26; y <= 36; ++y)
            for (int x = 16; x <= 48; ++x)
                n += image.PixelRgb(x, y) != 0x0000FFu ? 1 : 0;
        return n;
    }

    testsupport::LogCapture m_log;
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CWaterObject> m_pWater;
    SeaFloor m_floor;
};

} // namespace

TEST_F(NavalSinkingDrawTest, TheStruckTransportIsSeenFloatingThenTheSeaWhereItFloatedIsEmpty)
{
    const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/NAVALS/Transport/def.xml";
    auto* pTransport = new CNavalObject();
    XmlDocument doc(StringA(sPath.c_str()), false);
    pTransport->LoadXml(doc);
    // Without its unions the hull goes down in one piece, so one tracked pointer can tell when it
    // has left. They must be cleared before the strike.
    pTransport->hull_union.Clear();
    pTransport->hull_damage_flood_mass_speed_factor = 0.1f;
    m_pRoot->AttachChild(pTransport);
    ObjectPtr transport(pTransport);
    Frames(30);

    const int nBefore = HullPixels(Draw());
    EXPECT_GT(nBefore, 100) << "the transport floats in the middle of the picture";

    navaltest::FixedExplosion blast;
    blast.fDamage = 20000.0f;
    const float3 vcHit = pTransport->PointToWorld(float3{7.0f, -3.0f, 0.0f});
    blast.vcCentre = vcHit;
    pTransport->OnExplosion(&blast, vcHit);
    EXPECT_TRUE(pTransport->IsDead());
    // At most 9000 frames, 300 seconds of scene time. Stepping them singly ends the loop as soon
    // as Get() turns null; pTransport must not be used after that.
    for (int i = 0; i < 30 * 300 && transport.Get(); ++i)
        Frames(1);
    // A transport that is still there ends the test here. Zero below then means that each pixel of
    // the band is exactly the clear blue.
    ASSERT_EQ(transport.Get(), nullptr) << "the transport sank and left";
    EXPECT_EQ(HullPixels(Draw()), 0) << "where it floated the sea is empty";
}
