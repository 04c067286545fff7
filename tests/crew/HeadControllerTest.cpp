// The head and eyes: the file and what a file leaves out, the smoothing
// per 10 ms, the share of a turn between head and eyes, a target behind the
// man, equal eye limits, and a head bound to the built body that aims at a
// point and glides back to its animation.
#include "HumanCrewFixture.h"

#include "crew/CHeadController.h"

#include <cmath>
#include <string>

namespace {

using crewtest::HumanCrewFixture;

// Wraps the given fields in a root element and loads them, so a test names just the fields it
// cares about and the rest keep their defaults. The controller comes back with no mesh bound; its
// angles can be worked out without one.
CHeadController Head(const std::string& sFields)
{
    CHeadController head;
    head.LoadFromString(("<?xml version=\"1.0\"?>\n<root>" + sFields + "</root>\n").c_str());
    return head;
}

// Takes the pitch offset out, so that a level look can be checked against a pitch of 0.
constexpr const char* kFlat = "<head_pitch_offset val=\"0\"/>";

TEST(HeadControllerTest, TheHeadCoversItsShareOfTheAngleEvery10Ms)
{
    struct Case {
        float fRate, fStep, fCovered;
    };
    const Case cases[] = {
        {0.9f, 0.05f, 1.0f - std::pow(0.9f, 5.0f)},
        {0.9f, 0.0f, 0.0f},
        {0.5f, 0.02f, 0.75f},
        // A rate of 0 jumps there at once.
        {0.0f, 0.01f, 1.0f},
    };
    // What is left of the angle shrinks by the rate once per 10 ms. At 0.9 over 0.05 s that is
    // 0.9^5 = 0.59, so the head covers 0.41 of 40 degrees, about 16.4; at 0.5 over 0.02 s it
    // covers 0.75, or 30.
    for (const Case& c : cases) {
        CHeadController head = Head(std::string(kFlat) + "<head_turn_rate val=\"" + std::to_string(c.fRate) + "\"/>");
        head.TurnHead(40.0f, 0.0f, c.fStep);
        EXPECT_NEAR(head.GetYaw(), 40.0f * c.fCovered, 1e-3f) << c.fRate << " over " << c.fStep;
        EXPECT_NEAR(head.GetPitch(), 0.0f, 1e-5f);
    }
    // A file without a rate keeps 0.9; a rate outside 0..1 does too.
    for (const char* pszRate : {"", "<head_turn_rate val=\"3\"/>", "<head_turn_rate val=\"-1\"/>"}) {
        CHeadController head = Head(std::string(kFlat) + pszRate);
        head.TurnHead(10.0f, 0.0f, 0.01f);
        // One period of 10 ms at 0.9 covers a tenth of the 10 degrees, so a yaw of 1 shows which
        // rate was used.
        EXPECT_NEAR(head.GetYaw(), 1.0f, 1e-4f) << pszRate;
    }
}

TEST(HeadControllerTest, TheTurnIsSharedByTheLimitsAndATargetBehindIsHeldAtTheLimit)
{
    struct Case {
        const char* pszName;
        std::string sFields;
        float3 vcDirection;
        float fHeadYaw, fEyeYaw;
    };
    // Forward in the reference frame is -x; the yaw grows towards +z.
    const Case cases[] = {
        {"ahead", kFlat, {-1.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"45 degrees to the side", kFlat, {-1.0f, 0.0f, 1.0f}, 45.0f * 90.0f / 120.0f, 45.0f * 30.0f / 120.0f},
        {"the other side", kFlat, {-1.0f, 0.0f, -1.0f}, -45.0f * 90.0f / 120.0f, -45.0f * 30.0f / 120.0f},
        {"behind", kFlat, {1.0f, 0.0f, 0.001f}, 90.0f, 30.0f},
        {"no eye limit on that side", std::string(kFlat) + "<eye_max_yaw val=\"0\"/>", {-1.0f, 0.0f, 1.0f}, 45.0f,
         0.0f},
    };
    // By default the head may turn 90 degrees and the eyes 30, so the head takes 90/120 of an
    // angle: 45 splits into 33.75 and 11.25. Behind the man the angle is almost 180, more than
    // both limits together, so each stays at its own. With an eye limit of 0 the head takes the
    // whole 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHeadController head = Head(c.sFields + "<head_turn_rate val=\"0.9\"/>");
        // 200 calls of 0.05 s make 10 s. By then the smoothing has nothing left to cover, and the
        // checks see the settled share alone.
        for (int i = 0; i < 200; ++i)
            head.ShareTurn(Normalize(c.vcDirection), 0.05f);
        EXPECT_NEAR(head.GetYaw(), c.fHeadYaw, 1e-2f);
        EXPECT_NEAR(head.GetEyeYaw(), c.fEyeYaw, 1e-2f);
        EXPECT_TRUE(std::isfinite(head.GetPitch()));
    }
}

TEST(HeadControllerTest, EqualEyeLimitsLeaveTheEyeTracksFinite)
{
    // A track position is a share of the range between two limits, and equal limits make that
    // range 0. The second set opens the yaw again, to a narrow range that the look at 45 degrees
    // to the side exceeds.
    for (const char* pszLimits : {"<eye_min_yaw val=\"0\"/><eye_max_yaw val=\"0\"/>"
                                  "<eye_min_pitch val=\"5\"/><eye_max_pitch val=\"5\"/>",
                                  "<eye_min_yaw val=\"-10\"/><eye_max_yaw val=\"10\"/>"}) {
        SCOPED_TRACE(pszLimits);
        CHeadController head = Head(std::string(kFlat) + pszLimits);
        head.ShareTurn(Normalize(float3{-1.0f, 0.3f, -1.0f}), 0.05f);
        head.PoseEyes();
        const float3 t = head.GetEyeTrackPositions();
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
        EXPECT_TRUE(std::isfinite(head.GetYaw()) && std::isfinite(head.GetEyeYaw()));
    }
    // Default limits of ±30: straight ahead the eyes sit mid-track.
    CHeadController head = Head("");
    head.PoseEyes();
    // An angle of 0 between -30 and 30 gives (0 + 30) / 60 = 0.5.
    EXPECT_NEAR(head.GetEyeTrackPositions().x, 0.5f, 1e-6f);
    EXPECT_NEAR(head.GetEyeTrackPositions().z, 0.5f, 1e-6f);
}

class HeadOnBodyTest : public HumanCrewFixture {
protected:
    // The clock is moved before Update, so that the frame's times and dt agree.
    void Step(CHeadController& head, float dt)
    {
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime += dt;
        head.Update(dt);
    }
};

TEST_F(HeadOnBodyTest, TheHeadAimsAtAPointAndGlidesBackToItsAnimation)
{
    CHumanObject& man = Build(WriteType("looker", ""));
    ASSERT_NE(man.GetMainMesh(), nullptr);
    CHeadController head = Head("");
    head.BindMesh(man.GetMainMesh());
    ASSERT_GE(head.GetHeadBone(), 0);
    ASSERT_GE(head.GetEyeLocator(), 0);
    // Taken as a copy before the first step, because the steps below write the turned head into
    // the same array.
    const float4x3 mxRest = man.GetMainMesh()->GetNodeLocals()[uint32_t(head.GetHeadBone())];
    head.LookAtPoint(float3{5.0f, 1.7f, 5.0f}, false);
    EXPECT_EQ(head.GetMode(), CHeadController::kAiming);
    for (int i = 0; i < 40; ++i)
        Step(head, 0.05f);
    EXPECT_GT(head.GetTargetDistance(), 1.0f);
    EXPECT_GT(std::fabs(head.GetYaw()), 5.0f) << "the head turned to the side";
    EXPECT_NE(man.GetMainMesh()->GetNodeLocals()[uint32_t(head.GetHeadBone())], mxRest);
    head.StopAim();
    EXPECT_EQ(head.GetMode(), CHeadController::kReturning);
    // The limit of 400 steps, 20 s, lets a glide that does not end fail at the check below instead
    // of hanging the test.
    for (int i = 0; i < 400 && head.GetMode() != CHeadController::kRest; ++i)
        Step(head, 0.05f);
    EXPECT_EQ(head.GetMode(), CHeadController::kRest);
    // Forbidden to aim, a look does not start one.
    head.DisableAim();
    // The head is already at rest here, so a mode that stays kRest means the look was refused.
    head.LookAtPoint(float3{0.0f, 1.7f, 5.0f}, false);
    EXPECT_EQ(head.GetMode(), CHeadController::kRest);
}

TEST_F(HeadOnBodyTest, AHeadWithoutEyesOrTooCloseAPointStaysPut)
{
    CHumanObject& man = Build(WriteType("blind", ""));
    for (const char* pszCase : {"no eyes", "too close"}) {
        SCOPED_TRACE(pszCase);
        const bool bBlind = std::string(pszCase) == "no eyes";
        CHeadController head = Head(bBlind ? "<eye_locator>NoSuchNode</eye_locator>" : "");
        head.BindMesh(man.GetMainMesh());
        // The blind head may have no valid locator, so the index is held at 0 or above. The place
        // read then goes unused, since that case looks at a fixed point.
        const float3 vcEyes = man.GetMainMesh()->GetNodeObjects()[uint32_t(std::max(head.GetEyeLocator(), 0))].Translation();
        // 0.0005 from the eyes is too near to give a direction to turn to.
        head.LookAtPoint(bBlind ? float3{5.0f, 1.7f, 5.0f} : vcEyes + float3{0.0f, 0.0f, 0.0005f}, false);
        for (int i = 0; i < 10; ++i)
            Step(head, 0.05f);
        // Compared exactly: the head must not have begun to turn, not even by a rounding error. A
        // target distance of -1 means that none was measured.
        EXPECT_EQ(head.GetYaw(), 0.0f);
        if (bBlind)
            EXPECT_EQ(head.GetTargetDistance(), -1.0f);
    }
}

} // namespace
