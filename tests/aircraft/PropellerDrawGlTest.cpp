// The seaplane's propeller on the real drawing path (Xvfb), seen nose-on:
// the still blades while the engine stands, the blurred disc once it turns
// fast, the short bent stumps after a fast strike on the water.
#include "AirPlanePartFixture.h"

#include "../naval/BroadsideCamera.h"

#include "aircraft/CPropulsor.h"
#include "aircraft/SPlaneControls.h"
#include "core/XmlDocument.h"
#include "platform/window/Dxut.h"
#include "scene/LevelKinds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace airtest {

namespace {

// The graphics device and API, started beside the sea scene's own set-up.
class PropellerDevice : public testsupport::Dx9ApiFixture {
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    CAPID3D& Api() { return *m_pApi; }

private:
    void TestBody() override {}
};

// Two metres either side of the hub on the 64-pixel frame, 16 pixels a
// metre: screen x is world x, screen y world y, centred on the hub.
constexpr float kPropellerHalfSize = 2.0f;

float4x4 NoseOnView(const float3& vcHub)
{
    float4x4 m;
    m.m[0][0] = 1.0f / kPropellerHalfSize;
    m.m[1][1] = 1.0f / kPropellerHalfSize;
    m.m[2][2] = 1.0f / 40.0f;
    m.m[3][0] = -vcHub.x / kPropellerHalfSize;
    m.m[3][1] = -vcHub.y / kPropellerHalfSize;
    m.m[3][2] = 0.5f - vcHub.z / 40.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// The pixel of a point in the propeller's plane, in metres from the hub.
bool DrawnAt(const dxut::BmpImage& shown, float x, float y)
{
    const int px = int((x / kPropellerHalfSize + 1.0f) * 32.0f);
    const int py = int((1.0f - y / kPropellerHalfSize) * 32.0f);
    return shown.PixelRgb(px, py) != 0x0000FFu;
}

} // namespace

class PropellerDrawGlTest : public AirPlanePartFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AirPlanePartFixture::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        m_pRoot->SetLayerMask(0x0F);
        // The materials and default textures the meshes draw with.
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        std::filesystem::copy(built / "Materials", m_data.GameData() / "Materials",
                              std::filesystem::copy_options::recursive);
        for (const auto& entry : std::filesystem::directory_iterator(built))
            if (entry.is_regular_file() && entry.path().extension() == ".dds")
                std::filesystem::copy(entry.path(), m_data.GameData() / entry.path().filename(),
                                      std::filesystem::copy_options::overwrite_existing);
        m_pDevice = std::make_unique<PropellerDevice>();
        ASSERT_NO_FATAL_FAILURE(m_pDevice->Start());
    }
    void TearDown() override
    {
        AirPlanePartFixture::TearDown();
        ClearLevelKinds();
        if (m_pDevice)
            m_pDevice->Stop();
    }
    // An engine on a bare body at a height, turned by a thrust, drawn.
    dxut::BmpImage Drawn(float fHeight, float fThrust, CPropulsor::SHOWN& eShown)
    {
        auto* pEngine = new CPropulsor();
        XmlDocument doc;
        doc.ParseText("<root><name>engine</name><traction_coefficient val=\"0.5\"/><max_angular_speed val=\"40\"/>"
                      "<animation>spin</animation><stat_mesh>AIRPLANES\\Seaplane\\propeller.vq</stat_mesh>"
                      "<run_mesh>AIRPLANES\\Seaplane\\propeller_running.vq</run_mesh>"
                      "<bent_mesh>AIRPLANES\\Seaplane\\propeller_bent.vq</bent_mesh><rad val=\"1.4\"/></root>");
        pEngine->LoadXml(doc);
        BoxPart* pPart = MainAt(fHeight);
        Pose(pPart);
        pPart->AddComponent(pEngine);
        pEngine->AttachToPart(*pPart);
        SPlaneControls controls;
        pPart->SetControls(&controls);
        controls.m_fThrust = fThrust;
        pEngine->Update(pPart->GetWorldMatrixRelative());
        m_pRoot->UpdateScene();
        eShown = pEngine->GetShown();
        BroadsideCamera camera;
        DrawBroadsideFrame(m_pDevice->Api(), *m_pRoot, NoseOnView(pPart->GetWorldMatrixRelative().Translation()),
                           camera);
        m_pDevice->Api().Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        pPart->SetControls(nullptr);
        pPart->Release();
        return shown;
    }

    std::unique_ptr<PropellerDevice> m_pDevice;
};

TEST_F(PropellerDrawGlTest, TheStillRunningAndBentPropellersEachDrawTheirOwnShape)
{
    const float fWater = m_pWater->GetWaterHeight(0.0f, 0.0f);
    struct Case {
        const char* pszName;
        float fHeight;
        float fThrust;
        CPropulsor::SHOWN eShown;
        bool bBladeTip;  // 1.2 m out along a blade
        bool bBetween;   // between two blades, 1.1 m out
        bool bStump;     // 0.85 m out along a blade
    };
    const Case cases[] = {
        {"standing", 300.0f, 0.0f, CPropulsor::SHOWN_STILL, true, false, true},
        {"turning fast", 300.0f, 20.0f, CPropulsor::SHOWN_RUNNING, true, true, true},
        {"struck the water", fWater + 1.0f, 80.0f, CPropulsor::SHOWN_BENT, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPropulsor::SHOWN eShown = CPropulsor::SHOWN_STILL;
        const dxut::BmpImage shown = Drawn(c.fHeight, c.fThrust, eShown);
        ASSERT_EQ(eShown, c.eShown);
        EXPECT_FALSE(DrawnAt(shown, 0.0f, 1.9f)) << "beyond every blade";
        for (const float fSide : {1.0f, -1.0f}) {
            EXPECT_EQ(DrawnAt(shown, 1.2f * fSide, 0.0f), c.bBladeTip);
            EXPECT_EQ(DrawnAt(shown, 0.0f, 1.2f * fSide), c.bBladeTip);
            EXPECT_EQ(DrawnAt(shown, 0.8f * fSide, 0.8f), c.bBetween);
            EXPECT_EQ(DrawnAt(shown, 0.85f * fSide, 0.0f), c.bStump);
        }
    }
}

} // namespace airtest
