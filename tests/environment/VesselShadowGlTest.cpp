// The shipped open sea casts sun shadows: its Shadows bit gives the current
// camera its shadow pass, the transport offers itself to the pass as a large
// caster, and on the real drawing path its bridge house shades the deck
// down-sun of it while the deck farther forward stays lit.
#include "EnvironmentFixture.h"

#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "platform/window/Dxut.h"
#include "scene/LevelKinds.h"
#include "view/CCamera.h"
#include "view/CShadowMap.h"
#include "world/CRootObject.h"

#include "../view/CameraFixture.h"

namespace {

using environmenttest::EnvironmentGl;

class VesselShadowGl : public EnvironmentGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnvironmentGl::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        CShadowMap::Register();
        m_pSettings->image_quality = 1;
        m_pRoot = new CRootObject();
        m_pRoot->SetLayerMask(0x0F);
        m_pRoot->Resume();
        m_pRoot->SetCamera(m_pCamera.get());
        FrameValues& frame = CurrentFrame();
        frame.bInLogic = true;
        frame.Bind(*m_pRoot);

        const float fAspect = float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight);
        m_camera.SetProjection(0.8f, fAspect, 1.0f, 500.0f);
        // From ahead and above the starboard bow, down on the deck before the
        // bridge house.
        m_camera.SetLookAt({14, 34, 40}, {0, 4, 6}, {0, 1, 0});
        m_camera.SetOrigin({0, 0, 0});
    }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        m_pRoot->SetCamera(nullptr);
        m_pRoot->Release();
        m_pEnvironment.reset();
        m_pCamera.reset();
        PhysicsAPI::DestroyInstance();
        CameraShadowMap::SetMaker(nullptr);
        ClearLevelKinds();
        EnvironmentGl::TearDown();
    }

    // The transport of the built game data at the origin, bow along +z.
    void LaunchTransport()
    {
        const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/NAVALS/Transport/def.xml";
        auto* pVessel = new CNavalObject();
        XmlDocument doc(StringA(sPath.c_str()), false);
        pVessel->LoadXml(doc);
        m_pRoot->AttachChild(pVessel);
    }
    // One frame of the root through the camera, read back.
    dxut::BmpImage DrawFrame()
    {
        m_pRoot->UpdateScene();
        m_pRoot->ApplyLights();
        m_pRoot->AddToRenderCycle(m_camera);
        return testsupport::ShowCamera(m_camera, *m_pApi);
    }
    uint32_t BrightnessAt(const dxut::BmpImage& image, const float3& p) const
    {
        const auto [x, y] = viewtest::PixelOf(m_camera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
        const uint32_t rgb = image.PixelRgb(x, y);
        return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
    }

    // Gone before the fixture purges the registered meshes, its own among them.
    std::unique_ptr<CCamera> m_pCamera = std::make_unique<CCamera>(1);
    CCamera& m_camera = *m_pCamera;
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CEnvironmentObject> m_pEnvironment;
};

} // namespace

TEST_F(VesselShadowGl, TheTransportsBridgeHouseShadesItsDeckUnderTheOpenSeasSun)
{
    m_pEnvironment = Load("Ocean.xml");
    ASSERT_NE(m_pEnvironment->m_eBehaviour & CEnvironmentObject::Shadows, 0u) << "the shipped sea casts shadows";
    ASSERT_NE(m_camera.GetShadowMap(), nullptr) << "the bit switched the camera's shadow pass on";
    CurrentFrame().pEnvironment = m_pEnvironment.get();
    LaunchTransport();

    // The house stands 6 m over the deck from z -4.5 to 4; the sun, high
    // over the port quarter, throws its shadow forward and to starboard.
    const float3 vcShaded{2.0f, 4.0f, 7.0f}, vcLit{-4.0f, 4.0f, 20.0f};
    const dxut::BmpImage shadowed = DrawFrame();
    m_camera.EnableShadows(false);
    const dxut::BmpImage plain = DrawFrame();

    const uint32_t nLit = BrightnessAt(plain, vcShaded);
    EXPECT_GT(nLit, 60u) << "the deck is seen in the sun";
    EXPECT_NEAR(double(BrightnessAt(shadowed, vcShaded)), nLit * 0.5, nLit * 0.1) << "half the light in the shadow";
    EXPECT_NEAR(double(BrightnessAt(shadowed, vcLit)), double(BrightnessAt(plain, vcLit)), 3.0)
        << "the deck out of the shadow keeps its light";
}
