// People in the air and in the sea: the parachute jump with and without a
// canopy to open, the splash, the hand-over to the water at the diving
// depth, a hit in the air, the jumps and blasts from the deck, swimmers and
// corpses and their removal, the canopy left sinking, and lists a file
// leaves empty.
#include "AirDriftFixture.h"

#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"

#include <string>
#include <vector>

namespace {

using crewtest::AirDriftFixture;
using A = CAirController;
using D = CDriftController;

class AirDriftTest : public AirDriftFixture {
protected:
    // The air states a man passes through until the water takes him (or
    // the time runs out), each once, in order.
    std::vector<std::string> FallUntilInWater(CHumanObject& man, float fSeconds, float dt = 0.1f)
    {
        std::vector<std::string> states;
        // Only a change of state is noted, so jump, jump, free fall gives two entries. Once the
        // controller is inactive nothing more is added, which keeps whatever state it ends in out
        // of the list.
        const auto note = [&] {
            if (Air(man).IsActive() && (states.empty() || states.back() != Air(man).GetStateName().c_str()))
                states.push_back(Air(man).GetStateName().c_str());
        };
        // The starting state is noted before the first frame, or it would be lost if that frame
        // already changed it.
        note();
        for (float t = 0.0f; t < fSeconds && Air(man).IsActive(); t += dt) {
            Frame(dt);
            note();
        }
        // Running out of time returns the list just the same; a caller that must know whether the
        // water was reached checks the controllers afterwards.
        return states;
    }
    // Zero is the surface of the water in these tests, and a negative height is below it.
    static float Height(CHumanObject& man) { return man.GetMover()->GetPosition().y; }
};

TEST_F(AirDriftTest, AParachutistOpensHisCanopyOnlyHighEnoughAndWithOneToOpen)
{
    struct Case {
        const char* pszName;
        float fHeight;
        bool bCanopy;
        std::vector<std::string> states;
    };
    const std::vector<std::string> kPlain = {"AC_PARASHUTE_JUMP", "AC_PARASHUTE_FREEFALL"};
    const std::vector<std::string> kOpened = {"AC_PARASHUTE_JUMP", "AC_PARASHUTE_FREEFALL", "AC_PARASHUTE_PREOPEN",
                                              "AC_PARASHUTE_OPEN", "AC_PARASHUTE_FALL"};
    // The first two cases each lack one condition, height or canopy, and both must stay in free
    // fall down to the water. Only the third has both.
    const Case cases[] = {
        {"low, with a canopy", 120.0f, true, kPlain},
        {"high, without one", 200.0f, false, kPlain},
        {"high, with a canopy", 200.0f, true, kOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHumanObject& man = Flyer(c.bCanopy);
        Air(man).StartParachuteJump(float3{0.0f, c.fHeight, 0.0f}, float3{0.0f, 0.0f, 1.0f}, float3{30.0f, 0.0f, 0.0f});
        EXPECT_EQ(man.GetControlMode(), CHumanObject::kAir);
        EXPECT_TRUE(Air(man).IsActive());
        float fFreeFall = -1.0f, fPreOpen = -1.0f;
        std::vector<std::string> states;
        bool bSplashedAbove = false;
        // This loop does not use FallUntilInWater because it also needs the times of two states
        // and a look at the splash after every frame. The 200 seconds merely stop a man who never
        // comes down.
        for (float t = 0.0f; t < 200.0f && Air(man).IsActive(); t += 0.1f) {
            const std::string before = Air(man).GetStateName().c_str();
            Frame(0.1f);
            const std::string now = Air(man).GetStateName().c_str();
            // The state from before the frame is the one recorded, so the frame that hands him to
            // the water adds nothing after his last air state.
            if (states.empty() || states.back() != before)
                states.push_back(before);
            // A negative time means not seen yet, so only the first frame in the state is kept.
            if (now == "AC_PARASHUTE_FREEFALL" && fFreeFall < 0.0f)
                fFreeFall = CurrentFrame().fGameTime;
            if (now == "AC_PARASHUTE_PREOPEN" && fPreOpen < 0.0f)
                fPreOpen = CurrentFrame().fGameTime;
            // The splash comes with the first frame below the surface, not before.
            bSplashedAbove = bSplashedAbove || (Air(man).HasSplashed() && Height(man) >= 0.0f && Air(man).IsActive());
        }
        EXPECT_EQ(states, c.states);
        EXPECT_FALSE(Air(man).IsActive()) << "he reached the water";
        EXPECT_TRUE(Air(man).HasSplashed());
        EXPECT_FALSE(bSplashedAbove);
        // With a diving depth of 2 he must be at -2 or lower when the water takes him; the small
        // allowance is for rounding.
        EXPECT_LE(Height(man), -Air(man).GetMaxDivingDepth() + 0.001f);
        EXPECT_EQ(man.GetControlMode(), CHumanObject::kDrift);
        EXPECT_EQ(Drift(man).GetStateName(), "DC_SWIM_AWAY") << "the living swim";
        EXPECT_TRUE(Drift(man).IsActive());
        if (c.states == kOpened) {
            ASSERT_GT(fPreOpen, 0.0f);
            // The change of state is seen only at the end of a frame, so the wait may be off by
            // one step of 0.1 plus rounding. With 2 and 4 in the file, anything from 1.89 to 4.11
            // seconds passes.
            EXPECT_GE(fPreOpen - fFreeFall, Air(man).GetMinOpenTime() - 0.11f);
            EXPECT_LE(fPreOpen - fFreeFall, Air(man).GetMaxOpenTime() + 0.11f);
        }
    }
}

TEST_F(AirDriftTest, AHitInTheAirTurnsIntoTheDeathFallAndTheDeadFloat)
{
    // The fall looks the same in both rounds; the dead flag decides only what becomes of him in
    // the water.
    for (const bool bDead : {true, false}) {
        SCOPED_TRACE(bDead ? "killed" : "only hit");
        CHumanObject& man = Flyer(true);
        Air(man).StartParachuteJump(float3{0.0f, 300.0f, 0.0f}, float3{0.0f, 0.0f, 1.0f}, float3{});
        // Eight seconds take him well into the descent, and the assertion makes sure that he is
        // still in the air when the hit comes.
        for (int i = 0; i < 80; ++i)
            Frame(0.1f);
        ASSERT_TRUE(Air(man).IsActive());
        HUMAN_HIT hit;
        hit.type = 4;
        EXPECT_EQ(Air(man).OnHit(&hit), 1);
        // The flag is set after the hit, so the death fall checked next cannot depend on it having
        // been set beforehand.
        if (bDead)
            man.SetDead(true);
        EXPECT_EQ(Air(man).GetStateName(), "AC_PARASHUTE_DEATH");
        EXPECT_EQ(Air(man).GetActions().GetSize(), 1u) << "nothing of the descent is left queued";
        // A single state all the way down shows that neither free fall nor the opening of the
        // canopy comes back after the hit.
        EXPECT_EQ(FallUntilInWater(man, 200.0f), std::vector<std::string>{"AC_PARASHUTE_DEATH"});
        EXPECT_EQ(man.GetControlMode(), CHumanObject::kDrift);
        EXPECT_EQ(Drift(man).GetStateName(), bDead ? "DC_CORPSE" : "DC_SWIM_AWAY");
    }
}

TEST_F(AirDriftTest, JumpsAndBlastsFromTheDeckFlyUntilTheDivingDepth)
{
    struct Case {
        const char* pszName;
        int32_t nIndex;
        const char* pszState;
        const char* pszAnimation;
    };
    // The file lists one jump, so index 0 finds its animation, while 3 and -1 find none and must
    // still give a working fall with an empty animation name. The -2 is this test's own mark for a
    // blast and is not passed to the controller.
    const Case cases[] = {
        {"a jump of the list", 0, "AC_JUMP_FALL", "fall"},
        // The ground controller's list may be longer than this file's.
        {"a jump past the list", 3, "AC_JUMP_FALL", ""},
        {"a jump of no index", -1, "AC_JUMP_FALL", ""},
        {"a blast", -2, "AC_BLOWUP", "fall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHumanObject& man = Flyer(false);
        const float3 vcAt{5.0f, 3.0f, 0.0f}, vcVelocity{4.0f, 2.0f, 0.0f};
        if (c.nIndex == -2)
            Air(man).BlowUpLaunch(vcAt, float3{0.0f, 0.0f, 1.0f}, vcVelocity, float3{0.0f, 0.0f, 2.0f});
        else
            Air(man).JumpOut(vcAt, float3{0.0f, 0.0f, 1.0f}, vcVelocity, c.nIndex);
        EXPECT_EQ(Air(man).GetStateName(), c.pszState);
        EXPECT_EQ(man.GetControlMode(), CHumanObject::kAir);
        ASSERT_NE(Air(man).GetCurrentAction(), nullptr);
        EXPECT_EQ(Air(man).GetCurrentAction()->animation.ani, c.pszAnimation);
        // The step has no end of its own, although the file gives these animations durations of 1
        // and 0.7 seconds, because the fall lasts until the diving depth and not until the
        // animation is over.
        EXPECT_EQ(Air(man).GetCurrentAction()->stepDuration, CHumanAIController::kOpenEnded);
        EXPECT_EQ(man.GetMover()->m_nMode, HUMAN_MOVER::kFlight);
        // No frame has run yet, so he must stand exactly at the launch point.
        EXPECT_EQ(man.GetMover()->GetPosition(), vcAt);
        Frame(0.1f);
        EXPECT_GT(man.GetMover()->GetPosition().x, vcAt.x) << "he flies off with the velocity";
        EXPECT_EQ(FallUntilInWater(man, 20.0f), std::vector<std::string>{c.pszState});
        EXPECT_EQ(man.GetControlMode(), CHumanObject::kDrift);
        EXPECT_TRUE(Air(man).HasSplashed());
    }
}

TEST_F(AirDriftTest, SwimmersAndCorpsesAreRemovedOnTime)
{
    CHumanObject& swimmer = Flyer(false);
    // The identity matrix faces him along z, and the translation puts him one metre under the
    // surface.
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation(float3{3.0f, -1.0f, 4.0f});
    Drift(swimmer).StartDrift(mx, float3{0.5f, 0.0f, 0.0f});
    EXPECT_TRUE(Drift(swimmer).IsActive());
    EXPECT_EQ(Drift(swimmer).GetStateName(), "GS_UNKNOWN") << "first he is placed in the water";
    // The first frame ends the placing and starts the swim; a short one keeps the measured start
    // close to the real one.
    Frame(0.05f);
    EXPECT_EQ(swimmer.GetControlMode(), CHumanObject::kDrift);
    EXPECT_EQ(Drift(swimmer).GetStateName(), "DC_SWIM_AWAY");
    const float fSwimStart = CurrentFrame().fGameTime;
    const float3 vcFrom = swimmer.GetMover()->GetPosition();
    Frame(1.0f);
    // At a swim speed of 1 a second should bring him about a metre; the check asks for only a
    // tenth of that, enough to tell swimming from floating in place.
    EXPECT_GT(swimmer.GetMover()->GetPosition().z, vcFrom.z + 0.1f) << "he swims along his facing";
    // A negative remove time means that no removal has been set.
    EXPECT_LT(swimmer.GetRemoveTime(), 0.0f);
    // The limit of 40 seconds leaves room beyond the file's drifting time of 30. Because the
    // condition is looked at in steps of half a second, the time may be late by one step, hence
    // the 0.51 below.
    EXPECT_TRUE(RunUntil([&] { return swimmer.GetRemoveTime() >= 0.0f; }, 40.0f, 0.5f));
    EXPECT_NEAR(swimmer.GetRemoveTime(), fSwimStart + Drift(swimmer).GetDriftingTime(), 0.51f);

    CHumanObject& corpse = Flyer(false);
    corpse.SetDead(true);
    HUMAN_HIT hit;
    // This man was not put in the water through StartDrift; the hit on a dead man is enough by
    // itself to start the corpse state.
    EXPECT_EQ(Drift(corpse).OnHit(&hit), 1);
    const float fFloatStart = CurrentFrame().fGameTime;
    EXPECT_EQ(Drift(corpse).GetStateName(), "DC_CORPSE");
    EXPECT_EQ(corpse.GetMover()->m_bFloating, 1);
    EXPECT_TRUE(RunUntil([&] { return corpse.GetRemoveTime() >= 0.0f; }, 20.0f, 0.5f));
    // The body first floats for a fixed time and then lasts for the person's own corpse lifetime,
    // so the two are added.
    EXPECT_NEAR(corpse.GetRemoveTime(), fFloatStart + D::kCorpseFloatTime + corpse.GetCorpseLifetime(), 0.51f);
    EXPECT_EQ(D::StateName(4), "DC_DYING");
    // A number without a state of its own gives the common unknown name.
    EXPECT_EQ(D::StateName(6), CHumanAIController::kUnknownState);
}

TEST_F(AirDriftTest, FilesWithoutTheirListsStillCarryPeopleThroughTheWater)
{
    // The files are replaced before the man is built, since his controllers read them at that
    // moment. Only the depth and the drifting time remain, with no animation lists at all.
    Controllers("<max_diving_depth val=\"1\"/>", "<drifting_time val=\"2\"/>");
    CHumanObject& man = Flyer(false);
    Air(man).JumpOut(float3{0.0f, 5.0f, 0.0f}, float3{1.0f, 0.0f, 0.0f}, float3{}, 0);
    EXPECT_EQ(Air(man).GetCurrentAction()->animation.ani, "");
    FallUntilInWater(man, 10.0f);
    // The list of states is not used above, so this is the check that he did reach the water
    // within ten seconds.
    ASSERT_TRUE(Drift(man).IsActive());
    EXPECT_EQ(Drift(man).GetCurrentAction()->animation.ani, "") << "no swim animation to choose";
    EXPECT_TRUE(RunUntil([&] { return man.GetRemoveTime() >= 0.0f; }, 5.0f));
    // He dies after his removal time has been set, and that must still lead to the corpse state,
    // with an empty animation because the file lists none.
    Drift(man).DieInWater();
    EXPECT_EQ(Drift(man).GetStateName(), "DC_CORPSE");
    EXPECT_EQ(Drift(man).GetCurrentAction()->animation.ani, "");
}

TEST_F(AirDriftTest, TheCanopyIsLeftOnTheWaterAndSinksAway)
{
    CHumanObject& man = Flyer(true);
    // From this height a man with a canopy opens it, as the first test shows, so there is one to
    // leave behind.
    Air(man).StartParachuteJump(float3{0.0f, 200.0f, 0.0f}, float3{0.0f, 0.0f, 1.0f}, float3{});
    FallUntilInWater(man, 200.0f);
    ASSERT_EQ(Drift(man).GetStateName(), "DC_SWIM_AWAY");
    // The index -1 means that he carries nothing of that name.
    EXPECT_EQ(man.Stuff().FindIndexByName("parashute"), -1) << "he let go of it";
    CAbstract3DObject* pCanopy = Drift(man).GetCanopy();
    ASSERT_NE(pCanopy, nullptr);
    // The canopy may still be waiting to be attached to the root, so either state counts as being
    // in the scene.
    EXPECT_TRUE(pCanopy->GetParent() == m_pRoot || m_pRoot->IsPendingAttach(pCanopy)) << "it hangs in the scene";
    // This pointer must not keep the canopy alive: the last check expects it to turn null once the
    // canopy is released.
    const ObjectPtr watch(pCanopy);
    const float fFrom = pCanopy->GetLocalMatrix().Translation().y;
    Frame(2.0f);
    // Two seconds at 0.25 metres a second make the half metre.
    EXPECT_NEAR(pCanopy->GetLocalMatrix().Translation().y, fFrom - 0.5f, 1e-3f) << "a quarter metre a second";
    // Five metres at that speed take about 20 seconds in all, so 60 is ample.
    EXPECT_TRUE(RunUntil([&] { return Drift(man).GetCanopy() == nullptr; }, 60.0f, 0.5f));
    EXPECT_EQ(watch.Get(), nullptr) << "released once five metres down";
}

TEST_F(AirDriftTest, TheGlobalCrewMakesParachutistsAndPlacesPeopleInTheAirOrTheWater)
{
    // The manager builds the person from the type file itself, so Flyer is not used; the
    // controllers still come from the makers that SetUp registered.
    const std::string sType = WriteType("jumper", "<air_controller>test_air</air_controller>"
                                                  "<drift_controller>test_drift</drift_controller>");
    CHumanObject* pJumper = CCrewManager::CreateParachutist(sType.c_str(), float3{0.0f, 400.0f, 0.0f},
                                                            float3{1.0f, 0.0f, 0.0f}, float3{50.0f, 0.0f, 0.0f});
    ASSERT_NE(pJumper, nullptr);
    EXPECT_EQ(pJumper->GetParent(), CCrewManager::GetGlobalCrewIfAny());
    EXPECT_FALSE(pJumper->IsHidden());
    EXPECT_EQ(pJumper->GetMeshLod(), 1);
    EXPECT_EQ(pJumper->LodThresholds().GetSize(), 0u) << "seen from any distance";
    EXPECT_EQ(pJumper->GetControlMode(), CHumanObject::kAir);
    EXPECT_EQ(Air(*pJumper).GetStateName(), "AC_PARASHUTE_JUMP");
    // The parentheses keep the preprocessor from splitting the braces at their commas into extra
    // macro arguments.
    EXPECT_EQ(pJumper->GetMover()->GetPosition(), (float3{0.0f, 400.0f, 0.0f}));

    struct Case {
        float3 vcOffset;
        int32_t nMode;
    };
    // The base point lies at height zero, so the offset is the height itself. Half a metre down is
    // under the surface but above the diving depth of 2, so he still counts as falling; at exactly
    // -2 the water has him.
    const Case cases[] = {{{0.0f, 10.0f, 0.0f}, CHumanObject::kAir},
                          {{0.0f, -0.5f, 0.0f}, CHumanObject::kAir},
                          {{0.0f, -2.0f, 0.0f}, CHumanObject::kDrift}};
    for (const Case& c : cases) {
        CHumanObject* pMan = CCrewManager::PlaceHuman(sType.c_str(), float3{5.0f, 0.0f, 5.0f}, c.vcOffset);
        ASSERT_NE(pMan, nullptr);
        if (c.nMode == CHumanObject::kAir) {
            EXPECT_EQ(Air(*pMan).GetStateName(), "AC_JUMP_FALL");
            EXPECT_EQ(pMan->GetControlMode(), CHumanObject::kAir);
        } else {
            EXPECT_TRUE(Drift(*pMan).IsActive());
            // No frame has run since he was placed, so the drift controller has not begun the
            // swim.
            EXPECT_EQ(Drift(*pMan).GetStateName(), "GS_UNKNOWN");
        }
    }
}

} // namespace
