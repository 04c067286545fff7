// The look and lock-on kinds on their own: the free look's water band, the
// cutter's lifted orbit centre, the look-from's limits and its sight weapon.
#include "CameraFixture.h"
#include "FakeSightWeapon.h"

#include "view/CCameraPolicy_FixedLook.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLook.h"
#include "view/CCameraPolicy_FreeLookFrom.h"

#include <cmath>

namespace viewtest {
namespace {

// Policies are updated directly here, without being pushed on the camera's stack, so no blending,
// tracker or near plane takes part. Each test gets a new camera and a real-time clock standing at
// 10 s with steps of 0.1 s.
class CameraPolicyKindsTest : public CameraFixture {
protected:
    void SetUp() override {
        // The base setup has to run first, so that the clock values written below are the ones the
        // tests see.
        CameraFixture::SetUp();
        CurrentFrame().fRealTime = 10.0f;
        CurrentFrame().fRealStep = 0.1f;
    }
    CCamera m_camera{1};
};

TEST_F(CameraPolicyKindsTest, FreeLookStaysAboveTheSeaAndFliesByItsDeflections) {
    CCameraPolicy_FreeLook look(0.0f);
    // An assert and not an expect, because entries 0 and 1 of this array are written directly
    // below.
    ASSERT_EQ(look.m_input.m_aDeflection.GetSize(), 3u);
    EXPECT_EQ(look.m_input.m_sName, StringA("CCameraPolicy_FreeLook"));
    look.vcEye = {0.0f, 0.5f, 0.0f};
    look.Update(m_camera);
    EXPECT_FLOAT_EQ(look.vcEye.y, 1.0f) << "0.5 above with a band of 1 rises to the band";
    look.vcEye = {0.0f, -20.0f, 0.0f};
    look.Update(m_camera);
    EXPECT_FLOAT_EQ(look.vcEye.y, 1.0f) << "from under the water too";
    look.vcEye = {0.0f, 2.5f, 0.0f};
    look.m_input.m_aDeflection[0].m_fValue = 0.0f;
    look.vcDirection = {0.0f, -1.0f, 0.0f};
    look.m_input.m_aDeflection[0].m_fValue = 1.0f; // forward, straight down
    // Ten steps of 0.1 s at 50 units per second make 50 units of travel, far more than the 1.5
    // between the start height of 2.5 and the band at 1.
    for (int i = 0; i < 10; ++i)
        look.Update(m_camera);
    EXPECT_FLOAT_EQ(look.vcEye.y, 1.0f) << "flown down into the sea it stops at the band";
    look.m_input.m_aDeflection[0].m_fValue = 0.0f;
    look.vcDirection = {0.0f, 0.0f, 1.0f};

    // At height 100 with a level direction the water band has no part in the result, so the moves
    // can be measured alone.
    look.vcEye = {0.0f, 100.0f, 0.0f};
    look.m_input.m_aDeflection[0].m_fValue = 1.0f; // forward
    look.Update(m_camera);
    EXPECT_NEAR(look.vcEye.z, 5.0f, 1e-4f) << "50 units per second for 0.1 s";
    look.m_input.m_aDeflection[0].m_fValue = 0.0f;
    look.m_input.m_aDeflection[1].m_fValue = -1.0f; // sideways
    look.Update(m_camera);
    // Only the length of the sideways step is checked, not which way a deflection of -1 goes.
    EXPECT_NEAR(std::fabs(look.vcEye.x), 5.0f, 1e-4f);
    // The sideways deflection is still -1 here, so without the suspension this update would move
    // the eye by another 5 units.
    look.m_bInputSuspended = true;
    const float3 vcHeld = look.vcEye;
    look.Update(m_camera);
    EXPECT_EQ(look.vcEye, vcHeld) << "a suspended free look does not move at all";
}

TEST_F(CameraPolicyKindsTest, CutterCentreRisesThreeUnitsASecondAndDropsAtOnce) {
    CCameraPolicy_FreeLockOn lockOn(0.0f);
    lockOn.m_nLiftMode = 1;
    lockOn.m_target.SetPoint({0.0f, 0.0f, 0.0f});
    // The lift runs on the game step, not on the real step from the setup: 3 units per second for
    // 0.5 s is 1.5 per update, which takes the centre from 3 to 4.5 below.
    CurrentFrame().fStep = 0.5f;
    lockOn.Update(m_camera);
    EXPECT_EQ(lockOn.m_nLiftMode, CCameraPolicy_FreeLockOn::kLiftRunning);
    EXPECT_FLOAT_EQ(lockOn.m_vcSmoothTarget.y, 3.0f) << "starts 3 above the target";
    lockOn.m_target.SetPoint({0.0f, 3.0f, 0.0f});
    lockOn.Update(m_camera);
    EXPECT_FLOAT_EQ(lockOn.m_vcSmoothTarget.y, 3.0f) << "a rise of 3 does not move it";
    lockOn.m_target.SetPoint({0.0f, 10.0f, 0.0f});
    lockOn.Update(m_camera);
    EXPECT_FLOAT_EQ(lockOn.m_vcSmoothTarget.y, 4.5f) << "3 units per second of game time";
    for (int i = 0; i < 10; ++i)
        lockOn.Update(m_camera);
    EXPECT_FLOAT_EQ(lockOn.m_vcSmoothTarget.y, 10.0f) << "up to 3 below the new target height, then it stays";
    // The centre lands 3 above the dropped target, -4 + 3 = -1, and the sideways move is followed
    // in the same update.
    lockOn.m_target.SetPoint({5.0f, -4.0f, 0.0f});
    lockOn.Update(m_camera);
    EXPECT_FLOAT_EQ(lockOn.m_vcSmoothTarget.y, -1.0f) << "a drop takes it along at once";
    EXPECT_FLOAT_EQ(lockOn.m_vcSmoothTarget.x, 5.0f);
}

TEST_F(CameraPolicyKindsTest, LockOnKeepsItsEyeOffTheWaterAndTheSeaFloor) {
    CCameraPolicy_FreeLockOn lockOn(0.0f);
    lockOn.m_target.SetPoint({0.0f, 0.5f, 0.0f});
    lockOn.vcDirection = {0.0f, 0.0f, 1.0f};
    lockOn.Update(m_camera);
    // The candidate is lifted to 2 bands above the surface and the eye aims from there.
    EXPECT_NEAR(lockOn.vcEye.y, 0.5f + 15.0f / std::sqrt(102.25f), 1e-4f);
    EXPECT_NEAR(Length(lockOn.vcEye - float3(0, 0.5f, 0)), 10.0f, 1e-4f);
    EXPECT_EQ(lockOn.m_fWaterSide, 1.0f);
    EXPECT_TRUE(IsValidFloat3(lockOn.vcDirection));
}

TEST_F(CameraPolicyKindsTest, LookFromStaysInsideItsLimitsAndAimsTheSightWeapon) {
    CCameraPolicy_FreeLookFrom lookFrom(0.0f);
    lookFrom.m_target.SetPoint({1.0f, 2.0f, 3.0f});
    // The elevation range comes first and the heading range second, both in radians. The direction
    // below has heading 1.57 and elevation 0.79, so both are cut to their upper ends.
    lookFrom.m_limiter = CCameraDirectionLimiter({-0.1f, 0.1f}, {-0.5f, 0.5f});
    lookFrom.vcDirection = Normalize(float3(1.0f, 1.0f, 0.0f));
    lookFrom.Update(m_camera);
    EXPECT_EQ(lookFrom.vcEye, float3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(std::atan2(lookFrom.vcDirection.x, lookFrom.vcDirection.z), 0.5f, 1e-4f);
    EXPECT_NEAR(std::asin(lookFrom.vcDirection.y), 0.1f, 1e-4f);
    ExpectNearVec(lookFrom.vcUp, {0.0f, 1.0f, 0.0f});

    FakeSightWeapon weapon;
    // The weapon reports the wanted direction as out of reach and offers vcLimit instead, which
    // both the view direction and the base direction must take over.
    weapon.bReaches = false;
    weapon.vcLimit = {0.0f, 0.0f, 1.0f};
    m_camera.m_pSightWeapon = &weapon;
    m_camera.m_fSectorHalfWidth = 3.0f;
    m_camera.m_bZoom = true;
    weapon.bBusy = true;
    lookFrom.Update(m_camera);
    ASSERT_EQ(weapon.aims.size(), 1u);
    EXPECT_FALSE(weapon.zooms[0]) << "no zoomed aim while a device is busy";
    EXPECT_EQ(lookFrom.vcDirection, float3(0.0f, 0.0f, 1.0f)) << "the direction the weapon reaches";
    EXPECT_EQ(lookFrom.m_vcBaseDirection, float3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lookFrom.m_pLastSightWeapon, &weapon);
    // The weapon is a local and dies before the fixture's camera, so the camera must not keep its
    // address.
    m_camera.m_pSightWeapon = nullptr;
}

TEST_F(CameraPolicyKindsTest, FixedLookOnlyKeepsAboveTheLand) {
    CCameraPolicy_FixedLook fixed(0.0f);
    // The eye is placed under sea level on purpose: a free look would be raised to the water band,
    // while a fixed look stays where it was put.
    fixed.vcEye = {1.0f, -5.0f, 2.0f};
    fixed.vcDirection = {1.0f, 0.0f, 0.0f};
    fixed.Update(m_camera);
    EXPECT_EQ(fixed.vcEye, float3(1.0f, -5.0f, 2.0f)) << "no land without an environment";
    EXPECT_EQ(fixed.vcDirection, float3(1.0f, 0.0f, 0.0f));
}

} // namespace
} // namespace viewtest
