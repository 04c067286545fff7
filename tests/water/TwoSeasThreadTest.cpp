// Two live seas share the process-wide caches of drop waves and wake
// profiles: one sea's release must leave the other's waves to its physics
// step, which reads them on another thread. Runs under TSan in ./test.
#include "config/FrameValues.h"
#include "water/HeightSnapshot.h"
#include "water/WaterObject.h"

#include "WaterDataFixture.h"
#include "WaterGlFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

namespace {

class TwoSeasThreadTest : public watertest::WaterGlFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WaterGlFixture::SetUp());
        CurrentFrame().fGameTime = 0.0f;
        // Two height frames and a drop whose wave rises to the middle of
        // its life and falls off toward its rim.
        for (const char* pszFrame : {"ENVIRONMENTS/2/Sea_HeightMap.00.dds", "ENVIRONMENTS/2/Sea_HeightMap.01.dds"})
            WriteImage(pszFrame, 8,
                       [](uint8_t* p, uint32_t x, uint32_t) { p[0] = p[1] = p[2] = 128, p[3] = uint8_t(120 + x); });
        WriteImage("ENVIRONMENTS/SEA/DROPS/ring.dds", 8,
                   [](uint8_t* p, uint32_t x, uint32_t) { p[0] = 0, p[1] = p[2] = 128, p[3] = uint8_t(250 - 10 * x); });
        m_dir.write("prog/gamedata/ENVIRONMENTS/SEA/EFFECTS/ring.xml",
                    watertest::RingEffect(10, 6, "SEA/DROPS/ring.dds"));
        for (auto& pSea : m_seas) {
            pSea = std::make_unique<CWaterObject>();
            // No surface: the seas are about their heights alone.
            pSea->m_dwWaterMode = 0;
            ASSERT_TRUE(pSea->Init());
        }
    }
    void TearDown() override
    {
        for (auto& pSea : m_seas)
            pSea.reset();
        CurrentFrame().fGameTime = FrameValues::kUnboundTime;
        WaterGlFixture::TearDown();
    }

    std::array<std::unique_ptr<CWaterObject>, 2> m_seas;
};

} // namespace

TEST_F(TwoSeasThreadTest, ReleasingOneSeaLeavesTheOthersWavesToItsPhysicsThread)
{
    CWaterObject& kept = *m_seas[1];
    kept.PlayWaterEffect("ring", float2(1, 1), nullptr, 0.0f, 0.0f, false, float3x3::Identity());
    ASSERT_EQ(kept.m_lstRunningEffects.GetSize(), 1u);
    ASSERT_NE(kept.m_lstRunningEffects.GetHead()->value.vecDrops[0].m_pHeightMap, nullptr);
    kept.AddToRenderCycle(float3(0, 5, 0), 1, false);
    CurrentFrame().fGameTime = 5.0f;
    kept.Update();
    // What the kept sea's physics step samples: a point inside the drop.
    ARRAY<float4> circles;
    circles.Add(float4(2, 0, 1, 1));
    auto sample = [&kept, &circles] {
        const WaterHeightView& view = kept.GetPhysicsView();
        HeightSnapshot snapshot;
        view.MakeHeightSnapshot(snapshot, 5.0f);
        view.CollectWaveSourcesNear(snapshot, 0.001f, 0.99f, circles.GetData(), circles.GetSize());
        return std::pair(snapshot.aWaveSources.GetSize(), view.GetWaterHeightWithWaves(snapshot, 2.0f, 1.0f));
    };
    const auto before = sample();
    ASSERT_EQ(before.first, 1u);
    ASSERT_NE(before.second, kept.GetWaterHeight(2.0f, 1.0f)) << "the drop raises the sea there";

    std::pair<uint32_t, float> during;
    std::thread physics([&] { during = sample(); });
    m_seas[0]->ReleaseResources();
    physics.join();
    EXPECT_EQ(during, before);
    EXPECT_EQ(sample(), before) << "the kept sea's drop waves are still there";
}
