// The first road's view: a lock-on on the player's boat keeps it in the
// middle of the picture while it sails and turns on a real sea.
#include "SeaSceneFixture.h"

using navaltest::SeaSceneFixture;

namespace {

using NavalCameraRoadTest = SeaSceneFixture;

TEST_F(NavalCameraRoadTest, LockOnKeepsTheSailingBoatInTheMiddleThirdOfTheView)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    CCamera camera(1);
    m_pRoot->SetCamera(&camera);
    // What a mission's setFreeLockOnPolicy(boat) does with its defaults.
    camera.SetFreeLockOnPolicy(pBoat, {0.0f, 0.0f, 1.0f}, -1.0f);
    ExpectBoatInTheMiddleThirdWhileSailing(*pBoat, camera);
    m_pRoot->SetCamera(nullptr);
}

} // namespace
