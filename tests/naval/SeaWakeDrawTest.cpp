// A shipped boat's wake on the projected-grid seas, drawn on the real drawing
// path (Xvfb): mode 3 on the Direct3D 9 back end, mode 4 on the Direct3D 10
// one, each from its own section of the shipped ocean.
#include "SeaSceneFixture.h"

#include "Dx9ApiFixture.h"
#include "render/EffectCache.h"
#include "render/dx10/CAPID3Ddx10.h"

#include "../water/SeaGlFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The graphics device and API of a drawing fixture, started beside the sea
// scene's own set-up.
class SeaDevice : public testsupport::Dx9ApiFixture {
public:
    explicit SeaDevice(bool bDx10) : m_bDx10(bDx10) {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    CAPID3Ddx9c& Api() { return *m_pApi; }
    gpu::Device& Device() { return *m_device; }
    StartupSettings& Settings() { return *m_pSettings; }

private:
    void TestBody() override {}
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        if (m_bDx10)
            return std::make_unique<CAPID3Ddx10>(pSettings);
        return std::make_unique<CAPID3Ddx9c>(pSettings);
    }
    void Attach() override
    {
        if (m_bDx10)
            AttachDeviceD3D10(m_device.get(), nullptr, m_pApi.get());
        else
            Dx9ApiFixture::Attach();
    }

    bool m_bDx10;
};

// The water mode under test: 3 or 4.
class SeaWakeDraw : public navaltest::SeaSceneFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SeaSceneFixture::SetUp());
        const bool bDx10 = GetParam() == 4;
        const fs::path built = fs::path(std::getenv("KORVANE_BIN")) / "gamedata";
        fs::copy(built / "ENVIRONMENTS", m_data.GameData() / "ENVIRONMENTS", fs::copy_options::recursive);
        m_pDevice = std::make_unique<SeaDevice>(bDx10);
        ASSERT_NO_FATAL_FAILURE(m_pDevice->Start());
        m_pDevice->Settings().water_quality = 0;
        EffectCache& cache = m_pDevice->Api().GetEffectCache();
        cache.SetTechniquesPath(EffectCache::FK_SOURCE,
                                ((built / "Materials" / (bDx10 ? "dx10.techniques" : "dx9c.techniques")).string() + "/")
                                    .c_str());
        cache.SetTechniquesPath(EffectCache::FK_COMPILED, (m_compiled.str() + "/").c_str());
        XmlDocument doc(m_data.DataPath("ENVIRONMENTS/Ocean.xml"), false);
        ASSERT_TRUE(doc.EnterChild(bDx10 ? "dx10" : "dx9c"));
        ASSERT_TRUE(doc.EnterChild("sea"));
        m_pWater->LoadXml(doc);
        m_pWater->m_dwWaterMode = GetParam();
        ASSERT_TRUE(m_pWater->Init());
        ASSERT_EQ(m_pWater->m_dwWaterMode, GetParam());
    }
    void TearDown() override
    {
        CurrentFrame().pCamera = nullptr;
        m_pTarget.reset();
        SeaSceneFixture::TearDown();
        if (m_pDevice)
            m_pDevice->Stop();
    }

    std::unique_ptr<SeaDevice> m_pDevice;
    std::unique_ptr<RenderTargetSet> m_pTarget;
    testsupport::TempDir m_compiled;
};

// The torpedo boat at full speed lays its wake; seen from 10 m above the
// sea just ahead of the boat, looking back along the track, the sea along
// the track is brighter than the same sea without the wake, and the sea at
// the picture's edge is as it was.
TEST_P(SeaWakeDraw, BoatWakeShowsAlongItsTrack)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    Frames(FramesFor(20.0f));
    ASSERT_GT(HorizontalSpeed(*pBoat), 6.0f);
    ASSERT_FALSE(m_pWater->m_lstFoamTrails.IsEmpty()) << "the boat laid no foam";
    const float3 at = pBoat->GetPosition();
    const float2 ahead = Normalize(float2(at.x, at.z));
    const float3 forward(ahead.x, 0.0f, ahead.y);
    watertest::ListCamera camera(at + forward * 7.0f + float3(0.0f, 10.0f, 0.0f), at - forward * 60.0f,
                                 0.6283185f, 1.0f, 1.0f, 5000.0f);
    const std::vector<uint8_t> with =
        watertest::DrawSeaFrame(m_pDevice->Api(), m_pDevice->Device(), *m_pWater, camera, m_pTarget);
    // The trails step aside for the second picture and come back: the
    // boat's track keeps pointers into them.
    LIST<FOAM_TRAIL> foam = std::move(m_pWater->m_lstFoamTrails);
    LIST<WAVE_TRAIL> waves = std::move(m_pWater->m_lstWaveTrails);
    const std::vector<uint8_t> without =
        watertest::DrawSeaFrame(m_pDevice->Api(), m_pDevice->Device(), *m_pWater, camera, m_pTarget);
    m_pWater->m_lstFoamTrails = std::move(foam);
    m_pWater->m_lstWaveTrails = std::move(waves);
    watertest::ExpectBrighterOnTrack(with, without);
}

INSTANTIATE_TEST_SUITE_P(Modes, SeaWakeDraw, ::testing::Values(3u, 4u));

} // namespace
