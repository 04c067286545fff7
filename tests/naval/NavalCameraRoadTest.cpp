// The first road's view: a lock-on on the player's boat keeps it in the
// middle of the picture while it sails and turns on a real sea.
#include "SeaSceneFixture.h"

#include "view/CCamera.h"

#include <cmath>

using navaltest::SeaSceneFixture;

namespace {

using NavalCameraRoadTest = SeaSceneFixture;

TEST_F(NavalCameraRoadTest, LockOnKeepsTheSailingBoatInTheMiddleThirdOfTheView)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    CCamera camera(1);
    m_pRoot->SetCamera(&camera);
    CurrentFrame().fRealStep = kFrameTime;
    // What a mission's setFreeLockOnPolicy(boat) does with its defaults.
    camera.SetFreeLockOnPolicy(pBoat, {0.0f, 0.0f, 1.0f}, -1.0f);
    const auto frame = [&] {
        Frames(1);
        camera.Update();
    };
    for (int i = 0; i < FramesFor(3.0f); ++i)
        frame();
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    float fWorstX = 0.0f, fWorstY = 0.0f;
    for (int i = 0; i < FramesFor(60.0f); ++i) {
        if (i == FramesFor(20.0f))
            pBoat->SetRudder(1.0f);
        if (i == FramesFor(40.0f))
            pBoat->SetRudder(-1.0f);
        frame();
        const float4 q = Transform(float4(pBoat->GetPosition(), 1.0f), camera.m_mxViewProj);
        ASSERT_GT(q.w, 0.0f) << "the boat is in front of the camera at frame " << i;
        fWorstX = std::max(fWorstX, std::fabs(q.x / q.w));
        fWorstY = std::max(fWorstY, std::fabs(q.y / q.w));
    }
    EXPECT_LT(fWorstX, 1.0f / 3.0f);
    EXPECT_LT(fWorstY, 1.0f / 3.0f);
    EXPECT_GT(HorizontalSpeed(*pBoat), 5.0f) << "the boat did sail";
    m_pRoot->SetCamera(nullptr);
}

} // namespace
