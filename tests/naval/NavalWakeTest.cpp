#include "SeaSceneFixture.h"

#include "water/WaterTrack.h"

using navaltest::SeaSceneFixture;

namespace {

class NavalWakeTest : public SeaSceneFixture {};

} // namespace

TEST_F(NavalWakeTest, TheTorpedoBoatLaysItsPresetsWakeUnderWay)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    const WATER_TRACK& track = pBoat->GetWake();
    ASSERT_TRUE(track.IsReady());
    // The "boat" preset's speeds are fractions of the boat's 20 m/s.
    EXPECT_FLOAT_EQ(track.waveForward.fNormalSpeed, 16.0f);
    EXPECT_FLOAT_EQ(track.waveForward.fZeroSpeed, 6.0f);
    ASSERT_EQ(track.foamForward.GetSize(), 1u);
    ASSERT_EQ(track.foamSideward.GetSize(), 1u);
    EXPECT_EQ(track.foamSideward[0].track_type, 2);
    // The description keeps the track as written, without the preset's parts.
    EXPECT_TRUE(pBoat->water_track.foamForward.IsEmpty());
    EXPECT_FALSE(pBoat->water_track.IsReady());
    Frames(FramesFor(5.0f));
    EXPECT_TRUE(m_pWater->m_lstWaveTrails.IsEmpty());
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    Frames(FramesFor(40.0f));
    ASSERT_GT(HorizontalSpeed(*pBoat), 6.0f);
    ASSERT_NE(track.m_trails.pWaveTrail, nullptr);
    EXPECT_EQ(track.m_trails.pWaveTrail->nDirection, 1);
    EXPECT_GE(track.m_trails.pWaveTrail->lstPoints.GetSize(), 3u);
    EXPECT_NE(track.m_trails.aSideTrails[0], nullptr);
    EXPECT_NE(track.m_trails.aForwardTrails[0], nullptr);
    // The ribbon lies where the boat went.
    const float3 vcPos = pBoat->GetPosition();
    const float2 newest = track.m_trails.pWaveTrail->lstPoints.GetTail()->value.vcPos;
    EXPECT_LT(Length(newest - float2(vcPos.x, vcPos.z)), 30.0f);

    // Lifted clear of the sea the boat hands its trails back.
    WAVE_TRAIL* pWave = track.m_trails.pWaveTrail;
    float4x3 mLifted = pBoat->GetWorldMatrix();
    mLifted.SetTranslation(vcPos + float3{0.0f, 5.0f, 0.0f});
    pBoat->GetHullActor()->SetGlobalPose(mLifted);
    Frames(1);
    EXPECT_GT(pBoat->GetPosition().y, 2.0f) << pBoat->GetHullActor()->GetGlobalPose().Translation().y;
    EXPECT_EQ(track.m_trails.pWaveTrail, nullptr);
    EXPECT_EQ(pWave->nDirection, 0);
}
