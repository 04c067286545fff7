// What happens to players' vessels on the server: where they appear, how
// kills count and are told, the respawn countdown and prompt, and
// self-destruction.
#include "LoopbackPort.h"
#include "NetGameFakes.h"

#include "config/FrameValues.h"
#include "naval/NavalServices.h"
#include "net/NetMessages.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "view/VesselFocus.h"
#include "view/ParticleServices.h"
#include "world/CRootObject.h"
#include "world/RootExplosions.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Net::CommonNetMode;
using Net::NetPlayer;

// Looks for the whole text as one entry at any position; part of a line does not match.
bool Shows(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// An AI whose vessel carries no weapon at all.
class UnarmedAI final : public INavalAI {
public:
    bool IsUnarmed() const override { return true; }
};

// Gives any vessel that asks for an AI an unarmed one. A test registers it just while it builds
// the vessel concerned.
class UnarmedServices final : public INavalServices {
public:
    INavalAI* CreateAI(CNavalObject&) override { return new UnarmedAI(); }
};

// A scene root that takes children at once, as after its next update.
class VesselScene final : public CRootObject {
public:
    void attachNow(CAbstract3DObject* pChild) { AttachChildNow(pChild); }
};

// Runs a real server on a free port, with a display that records what the player would see and a
// scene for the vessels. Tests move time by hand, through the frame's clock or the time passed to
// a step.
class PlayerVessels : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.setPort(nettest::FreePort());
        server.createGameMode(0);
        // These two are the types the tests may sail; "Raft" is left out on purpose and serves as
        // the unknown one.
        server.addNavalType("elco");
        server.addNavalType("Submarine");
        server.startServer(16, false);
        ASSERT_TRUE(server.isAuthority());
        mode().setDisplay(std::make_unique<nettest::RecordingDisplay>(shown));
        // A known starting time that is not 0. The countdown test reckons from it: death at 100
        // and a wait of 5 end at 105.
        CurrentFrame().fRealTime = 100.0f;
        pRoot = new VesselScene();
        WorldServices::Get().MakeCurrent(*pRoot);
    }
    void TearDown() override
    {
        // Some tests bind the frame to the scene root, so the frame lets go of it and the mode
        // stops before the root is released.
        CurrentFrame().Unbind();
        mode().stop();
        pRoot->Release();
    }
    nettest::CountingMode& mode() { return nettest::CommonModeOf(server); }
    // A vessel in the scene (only those live).
    CNavalObject* Vessel()
    {
        CNavalObject* pNaval = nettest::FloatingVessel();
        pRoot->attachNow(pNaval);
        return pNaval;
    }
    // A player with a vessel; the reference lives until the list changes.
    NetPlayer& Add(const char* pszName, const net::Address& address)
    {
        NetPlayer player;
        player.sName = pszName;
        player.address = address;
        player.pNaval = Vessel();
        player.bDead = false;
        // The list stores players by value, so growing it may move them. A test that keeps
        // references to several players reserves room first.
        mode().players().push_back(player);
        return mode().players().back();
    }

    // Members are built in this order and destroyed in reverse, so the factory is there before the
    // server and outlasts it.
    nettest::CommonModeFactory factory;
    Net::NetSystem server;
    nettest::ShownMatch shown;
    VesselScene* pRoot = nullptr;
};

TEST_F(PlayerVessels, OnlyThreePointsOrMoreAreUsedInTurnWithJitterElseRandomPlacesAndAllFaceTheOrigin)
{
    using Points = std::vector<std::pair<float, float>>;
    // None, one, two and three points: the first three sets are too few to be used, and the last
    // is the smallest that is.
    const Points cases[] = {{}, {{5000.0f, 5000.0f}}, {{5000.0f, 5000.0f}, {-5000.0f, 5000.0f}},
                            {{5000.0f, 0.0f}, {0.0f, -5000.0f}, {-3000.0f, 4000.0f}}};
    for (const Points& points : cases) {
        mode().setRespawnPoints(points);
        // Four vessels for at most three points, so the fourth must come round to the first point
        // again: 3 % 3 = 0.
        for (size_t i = 0; i < 4; ++i) {
            CNavalObject* pNaval = Vessel();
            mode().placeAtRespawnPoint(pNaval);
            const float3 at = pNaval->GetPosition();
            EXPECT_EQ(at.y, 0.0f);
            if (points.size() > 2) {
                const auto& [fX, fZ] = points[i % points.size()];
                EXPECT_LE(std::abs(at.x - fX), 12.0f) << i;
                EXPECT_LE(std::abs(at.z - fZ), 12.0f) << i;
            } else {
                // Too few points: the place is random within a square of 1000 by 1000 from the
                // origin, far from the points given at 5000.
                EXPECT_TRUE(at.x >= 0.0f && at.x <= 1000.0f && at.z >= 0.0f && at.z <= 1000.0f)
                    << points.size() << " points: " << at.x << ", " << at.z;
            }
            const float3 dir = pNaval->GetDirection();
            const float fLength = std::sqrt(at.x * at.x + at.z * at.z);
            // A vessel exactly on the origin has no direction towards it, and the division would
            // be by zero. Elsewhere the heading is the negated position over its length: at
            // (-3000, 4000), 5000 away, it is (0.6, -0.8).
            if (fLength > 0.0f) {
                EXPECT_NEAR(dir.x, -at.x / fLength, 1e-3f);
                EXPECT_NEAR(dir.z, -at.z / fLength, 1e-3f);
            }
        }
    }
}

TEST_F(PlayerVessels, KillsScoreForTheAttackersPlayerAndAreToldOnlyWhenSomebodyKilled)
{
    // Room for the three players added below, so that the references to the first two stay valid.
    mode().players().reserve(4);
    NetPlayer& own = Add("Host", CommonNetMode::kLocalPlaceholder);
    NetPlayer& bot = Add("Bot1", net::Address::Unassigned());
    NetPlayer& remote = Add("Remote", net::Address{0x0100007F, 5000});

    // The mode gets from the attacking vessel to the player who sails it, and the frag goes to
    // that player.
    bot.pNaval->SetLastAttacker(own.pNaval);
    mode().onPlayerKilled(bot);
    EXPECT_EQ(own.nFrags, 1);
    EXPECT_EQ(bot.nDeaths, 1);
    EXPECT_TRUE(bot.bDead);
    EXPECT_TRUE(Shows(shown.lines, "Host sank Bot1!"));
    // The hint is for the killer at this machine, on top of the line that names both players.
    EXPECT_EQ(shown.lastHint(), "You sank 'Bot1'!");

    // A vessel that is its own last attacker costs its player a frag, from 0 to -1, and the death
    // still counts.
    remote.pNaval->SetLastAttacker(remote.pNaval);
    mode().onPlayerKilled(remote);
    EXPECT_EQ(remote.nFrags, -1);
    EXPECT_EQ(remote.nDeaths, 1);
    EXPECT_TRUE(Shows(shown.lines, "Remote sank his own ship!"));

    // No attacker on record: the death is not even counted.
    const size_t nLines = shown.lines.size();
    mode().onPlayerKilled(own);
    EXPECT_EQ(own.nDeaths, 0);
    EXPECT_EQ(own.nFrags, 1);
    EXPECT_EQ(shown.lines.size(), nLines);
    // Only the score and the messages depend on an attacker; the player is marked dead either way.
    EXPECT_TRUE(own.bDead);
}

TEST_F(PlayerVessels, AButtonHeldThroughDeathMustBeLetGoAndClickedAgain)
{
    NetPlayer& own = Add("Host", CommonNetMode::kLocalPlaceholder);
    mode().settings().respawnTime = 0;
    mode().onLocalNavalDestroyed(own.pNaval);
    // The button is already down when the prompt appears, as for a player who was firing when he
    // sank.
    shown.bButton = true;
    // A wait of 0 shows the prompt at the first step.
    mode().commonStep(1000);
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptRelease);
    EXPECT_EQ(shown.lastHint(), "Your boat is destroyed. Click the left mouse button to put to sea again.");
    // Still held, so the prompt keeps waiting for the release and nobody is queued to respawn.
    mode().serveRespawnPrompt();
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptRelease);
    shown.bButton = false;
    // Letting go only arms the prompt; the queue stays empty until the next press.
    mode().serveRespawnPrompt();
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptClick);
    EXPECT_TRUE(mode().joinQueue().empty());
    shown.bButton = true;
    // A fresh press answers the prompt: it closes, the centre messages are cleared and one join
    // event for the server's own player is queued.
    mode().serveRespawnPrompt();
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptNone);
    ASSERT_EQ(mode().joinQueue().size(), 1u);
    EXPECT_EQ(mode().joinQueue().front().nKind, Net::NetJoinEvent::kOwn);
    EXPECT_GT(shown.nClears, 0);
}

TEST_F(PlayerVessels, AClickRoutedFromTheMissionsInputRespawnsOnlyWhileThePromptShows)
{
    NetPlayer& own = Add("Host", CommonNetMode::kLocalPlaceholder);
    mode().respawnOnClick();
    EXPECT_TRUE(mode().joinQueue().empty()) << "no prompt";
    mode().settings().respawnTime = 0;
    mode().onLocalNavalDestroyed(own.pNaval);
    mode().commonStep(1000);
    // With the button up when the prompt appears, the wait for a release is skipped and the prompt
    // is ready for a click at once.
    ASSERT_EQ(mode().promptState(), CommonNetMode::kPromptClick);
    // Behind another screen the click is not the prompt's.
    shown.bIngame = false;
    mode().respawnOnClick();
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptClick);
    shown.bIngame = true;
    // Remembered because earlier steps may have cleared messages already; the click must add
    // exactly one clearing.
    const int nClears = shown.nClears;
    mode().respawnOnClick();
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptNone);
    ASSERT_EQ(mode().joinQueue().size(), 1u);
    EXPECT_EQ(mode().joinQueue().front().nKind, Net::NetJoinEvent::kOwn);
    EXPECT_EQ(shown.nClears, nClears + 1);
    // The prompt answered, the step's own click finds nothing to do.
    shown.bButton = true;
    mode().serveRespawnPrompt();
    EXPECT_EQ(mode().joinQueue().size(), 1u);
}

// Only a player who has sailed is told his boat is destroyed, and the
// respawn screen opens for him to pick his next ship.
TEST_F(PlayerVessels, OnlyAPlayerWhoHasSailedIsToldHisBoatIsDestroyed)
{
    nettest::FakeHost host;
    host.pRoot = pRoot;
    // The server's own record as the set-up makes it: no vessel yet.
    NetPlayer own;
    own.sName = "Host";
    own.address = CommonNetMode::kLocalPlaceholder;
    mode().players().push_back(own);
    mode().settings().respawnTime = 0;
    // No vessel was lost here, so the hint leaves out the destroyed boat.
    mode().onLocalNavalDestroyed(nullptr);
    mode().commonStep(1000);
    EXPECT_EQ(shown.lastHint(), "Click the left mouse button to put to sea again.");
    EXPECT_EQ(host.nRespawnScreens, 0) << "the match's start opens the screen, not the prompt";

    // The same player now has a vessel, and the same call leads to the other hint and opens the
    // ship list.
    mode().players().back().pNaval = Vessel();
    mode().onLocalNavalDestroyed(mode().players().back().pNaval);
    mode().commonStep(2000);
    EXPECT_EQ(shown.lastHint(), "Your boat is destroyed. Click the left mouse button to put to sea again.");
    EXPECT_EQ(host.nRespawnScreens, 1) << "the ship list, to pick the next";

    // Behind another screen it is not opened over it.
    shown.bIngame = false;
    mode().onLocalNavalDestroyed(mode().players().back().pNaval);
    mode().commonStep(3000);
    EXPECT_EQ(host.nRespawnScreens, 1);
}

// The particle system's quiet time as the preview sets it.
class QuietParticles final : public ParticleServices {
public:
    void SetStartTime(float fTime) override { fStart = fTime; }
    float GetStartTime() const override { return fStart; }
    // Starts at a value the preview would not set, so an untouched start time shows up in the
    // check.
    float fStart = -1.0f;
};

TEST_F(PlayerVessels, ThePreviewVesselStandsWhereAskedNamelessWhileTheParticlesWaitThreeSeconds)
{
    nettest::FakeHost host;
    host.pRoot = pRoot;
    QuietParticles particles;
    ParticleServices::Set(&particles);
    CurrentFrame().Bind(*pRoot);
    // The quiet time is reckoned from the game time: 40 plus three seconds gives the 43 expected
    // below.
    CurrentFrame().fGameTime = 40.0f;
    // The camera looks east, upright.
    CCamera camera(1);
    camera.m_vcDirection = float3{1.0f, 0.0f, 0.0f};
    CurrentFrame().pCamera = &camera;
    const float3 at{10100.0f, 0.0f, 250.0f};
    mode().showNavalPreview("Raft", &at, true);
    // An unknown type must leave nothing behind, neither a vessel nor a camera policy.
    EXPECT_TRUE(host.made.empty()) << "a type the game does not sail";
    EXPECT_EQ(camera.GetTopPolicy(), nullptr);
    mode().showNavalPreview("Submarine", &at, true);
    ASSERT_EQ(host.made.size(), 1u);
    CNavalObject* pPreview = host.made.back();
    EXPECT_EQ(pPreview->GetPosition().x, at.x);
    EXPECT_EQ(pPreview->GetPosition().z, at.z);
    EXPECT_TRUE(pPreview->GetName().IsEmpty());
    EXPECT_FLOAT_EQ(particles.GetStartTime(), 43.0f);
    // Broadside to the camera (up × look), and the view cut to it at once.
    const float3 facing = pPreview->GetDirection();
    // Only the level part of the heading counts, so it is scaled to length 1 before comparing. Up
    // (0, 1, 0) crossed with look (1, 0, 0) is (0, 0, -1), hence south.
    const float fLevel = std::sqrt(facing.x * facing.x + facing.z * facing.z);
    ASSERT_GT(fLevel, 0.9f);
    EXPECT_NEAR(facing.x / fLevel, 0.0f, 1e-4f);
    EXPECT_NEAR(facing.z / fLevel, -1.0f, 1e-4f) << "heading south, across the camera's view";
    ASSERT_EQ(camera.m_policies.GetSize(), 1u);
    auto* pOrbit = dynamic_cast<CCameraPolicy_CurveLockOn*>(camera.GetTopPolicy());
    ASSERT_NE(pOrbit, nullptr) << "the camera circles the preview";
    // The orbit's target must stand at the preview's place, and the eye at the distance meant for
    // a vessel without bounds.
    const float3 vcCentre = pOrbit->m_target.GetWorldMatrix().Translation();
    EXPECT_EQ(vcCentre.x, at.x);
    EXPECT_EQ(vcCentre.z, at.z);
    EXPECT_NEAR(Length(pOrbit->vcEye - vcCentre), VesselFocus::Distance(nullptr), 1e-2f) << "a vessel without a box";
    EXPECT_EQ(camera.m_policies[0].fBlendTime, 0.0f) << "the cut flag";
    // Another type near the last one: the view glides over a second.
    mode().showNavalPreview("elco", &at, false);
    ASSERT_EQ(host.made.size(), 1u) << "the last preview released";
    // The earlier policy stays beneath the new one, so the camera has something to glide from.
    ASSERT_EQ(camera.m_policies.GetSize(), 2u);
    EXPECT_LT(camera.GetTopPolicy()->vcDirection.y, 0.0f) << "looking down at the preview";
    EXPECT_EQ(camera.m_policies[1].fBlendTime, 1.0f);
    mode().releaseNavalPreview();
    // The camera and the particle service are locals of this test, so the shared pointers to them
    // are cleared before it ends.
    CurrentFrame().pCamera = nullptr;
    ParticleServices::Set(nullptr);
}

// A vessel of a given size under way.
class SizedVessel final : public CNavalObject {
public:
    float3 GetVelocity() const override { return vcVelocity; }
    void GetLocalBounds(AABB& out) const override { out = box; }
    float3 vcVelocity;
    AABB box;
};

// The heading in turns (0..1) from which an eye looks at a centre.
float HeadingFrom(const float3& vcEye, const float3& vcCentre)
{
    // North is +z and counts as 0, east is 0.25. West gives atan2(-1, 0), which is -0.25 turns and
    // becomes 0.75. A value just below 0 is left alone, or a rounding error at north would read as
    // almost a full turn.
    const float3 d = vcCentre - vcEye;
    const float fTurns = std::atan2(d.x, d.z) / 6.28318531f;
    return fTurns < -1e-4f ? fTurns + 1.0f : fTurns;
}

TEST_F(PlayerVessels, TheCameraCirclesWhereTheVesselWillBeInThreeSecondsAtItsSizesDistanceOrTheOrigin)
{
    CurrentFrame().Bind(*pRoot);
    // The orbit runs on the scene's game time.
    pRoot->Resume();
    pRoot->AdvanceClock();
    CCamera camera(1);
    CurrentFrame().pCamera = &camera;
    auto* pVessel = new SizedVessel();
    pVessel->SetHP(100.0f, 100.0f);
    pRoot->attachNow(pVessel);
    pVessel->SetPosition({500.0f, 3.0f, 700.0f});
    pVessel->vcVelocity = {2.0f, 0.5f, -1.0f};
    // 80 long: r = 1.5 * 40, so (60 + 10) * 1.2 away.
    pVessel->box = AABB({-8.0f, -5.0f, -40.0f}, {8.0f, 5.0f, 40.0f});
    // Three seconds on: 500 + 3 * 2 = 506 and 700 - 3 * 1 = 697. The height is 0 although the
    // vessel lies at 3 and rises, because the orbit's centre is kept at sea level.
    const float3 vcAhead{506.0f, 0.0f, 697.0f};
    // Distances follow from the size: the 80 long vessel gives (60 + 10) * 1.2 = 84, while with no
    // vessel it is 48. The heading is in turns, as HeadingFrom gives it.
    const struct {
        SizedVessel* pNaval;
        int32_t nBlend;
        float3 vcCentre;
        float fDistance;
        float fHeading;
    } cases[] = {
        {nullptr, 0, {}, 48.0f, 0.0f},         // no vessel: the origin, a cut looking north
        {pVessel, 0, vcAhead, 84.0f, 0.0f},    // the vessel ahead, cut to
        {pVessel, 2, vcAhead, 84.0f, 0.25f},   // gliding: from the camera's heading, east
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nBlend);
        // Turned east again for each case, since the first one moves the camera; the gliding case
        // needs this heading to start at 0.25.
        camera.m_vcDirection = float3{1.0f, 0.0f, 0.0f};
        mode().focusCameraOnNaval(float3{}, c.pNaval, c.nBlend);
        auto* pOrbit = dynamic_cast<CCameraPolicy_CurveLockOn*>(camera.GetTopPolicy());
        ASSERT_NE(pOrbit, nullptr);
        // The newest policy is the last in the list, and its blend time is the number of seconds
        // asked for, with 0 as a cut.
        EXPECT_EQ(camera.m_policies[camera.m_policies.GetSize() - 1].fBlendTime, float(c.nBlend));
        const float3 vcCentre = pOrbit->m_target.GetWorldMatrix().Translation();
        EXPECT_NEAR(Length(vcCentre - c.vcCentre), 0.0f, 1e-3f) << vcCentre.x << ", " << vcCentre.y << ", " << vcCentre.z;
        const float3 vcOffset = pOrbit->vcEye - c.vcCentre;
        EXPECT_NEAR(Length(vcOffset), c.fDistance, 1e-2f);
        EXPECT_GT(vcOffset.y, 1.0f) << "above the sea, looking down";
        EXPECT_NEAR(HeadingFrom(pOrbit->vcEye, c.vcCentre), c.fHeading, 1e-3f);
        EXPECT_GT(Dot(Normalize(pOrbit->vcDirection), Normalize(c.vcCentre - pOrbit->vcEye)), 0.9999f)
            << "looking at the centre";
        // The camera itself is moved and checked only in the case without a vessel; the others
        // check the policy alone.
        if (c.pNaval)
            continue;
        // The cut puts the camera there on its next update.
        camera.UpdatePolicies();
        EXPECT_NEAR(Length(camera.GetEye() - pOrbit->vcEye), 0.0f, 1e-2f);
        EXPECT_GT(Dot(Normalize(camera.GetLookVector()), Normalize(c.vcCentre - camera.GetEye())), 0.9999f);
    }
    // Half the turn later the camera looks from the other side.
    auto* pOrbit = dynamic_cast<CCameraPolicy_CurveLockOn*>(camera.GetTopPolicy());
    // 5 * kTurnSeconds steps of 0.1 s make half of kTurnSeconds, so half a turn: the last case
    // began at 0.25 and must end at 0.75.
    for (int i = 0; i < int(5.0f * VesselFocus::kTurnSeconds); ++i) {
        CurrentFrame().fRealTime += 0.1f;
        pRoot->AdvanceClock();
    }
    // The policy works out its eye anew only when updated; the clock alone does not move it. The
    // distance must not change with the turn.
    pOrbit->Update(camera);
    EXPECT_NEAR(HeadingFrom(pOrbit->vcEye, vcAhead), 0.75f, 1e-3f);
    EXPECT_NEAR(Length(pOrbit->vcEye - vcAhead), 84.0f, 1e-2f);
    CurrentFrame().pCamera = nullptr;
}

TEST_F(PlayerVessels, TheCountdownShowsWholeSecondsThenThePromptAndTheLimitRefuses)
{
    NetPlayer& own = Add("Host", CommonNetMode::kLocalPlaceholder);
    mode().settings().respawnTime = 5;
    mode().settings().maxDeaths = 3;
    mode().onLocalNavalDestroyed(own.pNaval);
    // 2.4 of the 5 seconds have passed, and the 2.6 left are shown rounded up, as 3.
    CurrentFrame().fRealTime = 102.4f;
    mode().commonStep(1000);
    EXPECT_EQ(shown.lastHint(), "Back to sea in 3 seconds");
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptNone);
    CurrentFrame().fRealTime = 105.0f;
    // The step gets the same time as before, so it is the frame's real time that ends the
    // countdown. The death time goes back to 0 with it.
    mode().commonStep(1000);
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptClick);
    EXPECT_EQ(mode().localDeathTime(), 0.0f);

    // As many deaths as the limit allows are already too many: the request is refused, the mode is
    // told of the limit once and nothing is queued.
    own.nDeaths = 3;
    EXPECT_FALSE(mode().requestRespawn());
    EXPECT_EQ(mode().nLimit, 1);
    EXPECT_TRUE(mode().joinQueue().empty());
}

TEST_F(PlayerVessels, SelfDestructionFillsItsBarThenCostsAFragUnlessTheVesselIsUnarmed)
{
    UnarmedServices unarmed;
    const struct {
        bool bFast;
        bool bUnarmed;
        uint32_t nLength;
        // The frags expected at the end: an armed vessel's player pays one for giving up, an
        // unarmed one's pays none.
        int32_t nFrags;
    } cases[] = {{false, false, 4000, -1}, {true, false, 500, -1}, {false, true, 4000, 0}};
    for (const auto& c : cases) {
        mode().players().clear();
        // The AI comes from the registered service while Add builds the vessel, so the service is
        // in place just for that call and taken out after it.
        NavalServices::Register(c.bUnarmed ? &unarmed : nullptr);
        NetPlayer& own = Add("Host", CommonNetMode::kLocalPlaceholder);
        NavalServices::Register(nullptr);
        mode().startDeathBar(c.bFast);
        // The bar starts on the mode's own clock, so the test steps relative to that start. 0
        // means that no bar is running, which is why it must differ from 0 here.
        const uint32_t nStart = mode().deathBarStart();
        ASSERT_NE(nStart, 0u);
        EXPECT_TRUE(shown.bBarShown);
        // Half the length fills half the bar and harms nobody: 2000 of 4000 ms, or 250 of 500 for
        // the fast one.
        mode().commonStep(nStart + c.nLength / 2);
        EXPECT_NEAR(shown.fBar, 0.5f, 1e-3f);
        EXPECT_FALSE(own.bDead);
        mode().commonStep(nStart + c.nLength);
        EXPECT_FALSE(shown.bBarShown);
        EXPECT_EQ(mode().deathBarStart(), 0u);
        EXPECT_TRUE(own.bDead) << c.nLength;
        EXPECT_TRUE(own.pNaval->IsDead());
        EXPECT_EQ(own.nFrags, c.nFrags) << c.nLength << " unarmed " << c.bUnarmed;
        // The death counts in all three cases, even where no frag is lost.
        EXPECT_EQ(own.nDeaths, 1);
    }
    // Dead, the bar does not start.
    mode().startDeathBar(false);
    EXPECT_EQ(mode().deathBarStart(), 0u);
}

// Beyond 8000 m from the origin (measured flat) only the server's own vessel
// sinks, and only in a step at the top of a second; remote players' and bots'
// vessels sail on.
TEST_F(PlayerVessels, BeyondEightKilometresOnlyTheServersOwnVesselSinksAtTheTopOfASecond)
{
    // (6000, 6000) is about 8485 m out, so there the millisecond decides: 500 is too late in the
    // second, 2 is not. The third case lies high up but only 7999 m out when measured flat, and
    // stays afloat.
    const struct {
        float3 vcOwn;
        uint32_t nMillisecond;
        bool bSinks;
    } cases[] = {
        {{6000.0f, 0.0f, 6000.0f}, 500, false},
        {{6000.0f, 0.0f, 6000.0f}, 2, true},
        {{0.0f, 9000.0f, 7999.0f}, 0, false},
        {{-8001.0f, 0.0f, 0.0f}, 1, true},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so that deaths from the one before do not count.
        mode().players().clear();
        Add("Host", CommonNetMode::kLocalPlaceholder);
        Add("Guest", net::Address{0x0100007F, 4000});
        Add("Bot1", net::Address::Unassigned());
        std::vector<NetPlayer>& players = mode().players();
        players[0].pNaval->SetPosition(c.vcOwn);
        players[1].pNaval->SetPosition(float3{9000.0f, 0.0f, 0.0f});
        players[2].pNaval->SetPosition(float3{0.0f, 0.0f, -9000.0f});
        // Rounds up to the next whole second and adds the case's milliseconds: a clock of 12345
        // with 2 gives 13002. The step is thus never behind the real clock, and its place in the
        // second is known.
        mode().serverStep((net::GetTime() / 1000 + 1) * 1000 + c.nMillisecond);
        EXPECT_EQ(players[0].bDead, c.bSinks) << c.vcOwn.x << "," << c.vcOwn.z << " at " << c.nMillisecond;
        EXPECT_EQ(players[0].nDeaths, c.bSinks ? 1 : 0);
        EXPECT_FALSE(players[1].bDead);
        EXPECT_FALSE(players[2].bDead);
        EXPECT_FALSE(players[1].pNaval->IsDead());
    }
}

TEST_F(PlayerVessels, SpawnsHandTheVesselToFixedTextsAndNobodysVesselStaysOut)
{
    nettest::FakeHost host;
    NetPlayer& own = Add("Host", CommonNetMode::kLocalPlaceholder);
    mode().spawnLocalNaval(own.pNaval);
    // The vessel travels in a named variable and the script text stays constant, so nothing about
    // a player ends up inside the script.
    EXPECT_EQ(host.recording.navals[Net::NetScripts::kLocalNavalVariable], own.pNaval);
    EXPECT_EQ(host.recording.count(Net::NetScripts::kAddLocalNaval), 1u);
    EXPECT_EQ(own.pNaval->GetRelation(), RELATION_FRIEND);
    EXPECT_TRUE(own.pNaval->IsPlayerControllable());

    CNavalObject* pBot = Vessel();
    mode().spawnBotNaval(pBot);
    EXPECT_EQ(host.recording.navals[Net::NetScripts::kBotNavalVariable], pBot);
    EXPECT_EQ(pBot->GetRelation(), RELATION_ENEMY);
    EXPECT_FALSE(pBot->IsPlayerControllable());

    // A vessel whose address is nobody's is not added, so the text for players' vessels must not
    // have run at all.
    mode().spawnPlayerNaval(Vessel(), net::Address::Unassigned());
    EXPECT_EQ(host.recording.count(Net::NetScripts::kAddPlayerNaval), 0u);
    EXPECT_TRUE(host.recording.onlyFixedTexts());
}

TEST_F(PlayerVessels, OnlyATypeOfTheGamesListIsTakenForTheNextSpawn)
{
    Add("Host", CommonNetMode::kLocalPlaceholder).sNavalType = "elco";
    // A name that would close a quoted string and add script of its own; it is not in the list and
    // must not reach the record.
    mode().setNavalType(1, "x');import os;('");
    // Capitals do not replace the stored name either: the record still says "elco" after the step.
    mode().setNavalType(1, "ELCO");
    mode().serverStep(1000);
    EXPECT_EQ(mode().players()[0].sNavalType, "elco");
    mode().setNavalType(1, "Submarine");
    // The player is told at once, but his record changes only in the next server step.
    EXPECT_TRUE(Shows(shown.lines, "Your next ship will be a 'Submarine'"));
    mode().serverStep(1000);
    EXPECT_EQ(mode().players()[0].sNavalType, "Submarine");
}

} // namespace

namespace {

// What a destruction sets off: explosions by power, water effects and the
// particle effects asked for by name.
class BlastRecord final : public RootExplosions, public WorldWater, public ParticleServices {
public:
    struct Blast {
        float3 at;
        float fPower;
        int32_t nKind;
    };
    std::vector<Blast> blasts;
    std::vector<std::pair<std::string, float3>> water;
    std::vector<std::string> particles;

    // Notes the request and returns no object, so no explosion enters the scene.
    CAbstractInteractiveObject* CreateExplosion(CRootObject&, const float3& vcAt, float fPower, int32_t nKind) override
    {
        blasts.push_back({vcAt, fPower, nKind});
        return nullptr;
    }
    using RootExplosions::CreateExplosion;
    void PlayWaterEffect(const StringA& sName, const float3& vcAt) override { water.emplace_back(sName.c_str(), vcAt); }
    // Returning null says there is no such effect; the name asked for is all the test needs.
    const ParticleEffectDesc* FindEffect(const StringA& sName) override
    {
        particles.emplace_back(sName.c_str());
        return nullptr;
    }
};

} // namespace

// A player's vessel destroyed on request breaks in the destroyed state and
// goes up with an explosion of the value, the deep charge's water effect and
// its particle effect where it lay; its last attacker is forgotten.
TEST_F(PlayerVessels, ADestroyedVesselBreaksAndGoesUpWithTheDeepChargesEffects)
{
    nettest::FakeHost host;
    host.pRoot = pRoot;
    BlastRecord record;
    // One record serves as all three services, so everything the destruction sets off ends up in
    // one place.
    RootExplosions::Set(&record);
    WorldWater::Set(&record);
    ParticleServices::Set(&record);
    mode().players().reserve(2);
    NetPlayer& own = Add("Host", CommonNetMode::kLocalPlaceholder);
    NetPlayer& other = Add("Other", net::Address{0x0100007F, 5000});
    const float3 at{30.0f, 0.0f, 40.0f};
    own.pNaval->SetPosition(at);
    own.pNaval->SetLastAttacker(other.pNaval);

    mode().destroyPlayerNaval(own, 99.0f);
    // Taken out as soon as the vessel is gone: the record is a local, and the fixture's tear-down
    // runs after it has been destroyed.
    RootExplosions::Set(nullptr);
    WorldWater::Set(nullptr);
    ParticleServices::Set(nullptr);
    EXPECT_TRUE(own.bDead);
    EXPECT_TRUE(own.pNaval->IsDead());
    // With no attacker left on the vessel, a destruction on request cannot be scored later as the
    // other player's kill.
    EXPECT_EQ(own.pNaval->GetLastAttacker(), nullptr);
    ASSERT_EQ(record.blasts.size(), 1u);
    EXPECT_EQ(record.blasts[0].at, at);
    // The value passed to destroyPlayerNaval comes through unchanged as the explosion's power.
    EXPECT_EQ(record.blasts[0].fPower, 99.0f);
    EXPECT_EQ(record.blasts[0].nKind, 2);
    EXPECT_EQ(record.water, (std::vector<std::pair<std::string, float3>>{{"DeepCharge1", at}}));
    EXPECT_EQ(record.particles, std::vector<std::string>{"DeepCharge"});
    EXPECT_FALSE(other.bDead) << "only the player's own vessel";
}

// The vessel the server built for this peer becomes its own: on its side,
// handed to the fixed focus text, the centre messages cleared, its record
// alive at the peer's own address and no respawn prompt left.
TEST_F(PlayerVessels, APeerTakesControlOfTheVesselBuiltForIt)
{
    nettest::FakeHost host;
    host.pRoot = pRoot;
    // The record starts as the opposite of what is expected: nobody's address, dead, an enemy and
    // with a prompt open. Each check below therefore proves a change.
    NetPlayer& own = Add("Host", net::Address::Unassigned());
    own.bDead = true;
    own.pNaval->SetRelation(RELATION_ENEMY);
    mode().showRespawnPrompt();
    ASSERT_NE(mode().promptState(), CommonNetMode::kPromptNone);
    const int nClears = shown.nClears;

    mode().takeControlOfNaval(own.pNaval);
    EXPECT_EQ(own.pNaval->GetRelation(), RELATION_FRIEND);
    EXPECT_EQ(host.recording.navals[Net::NetScripts::kControlledNavalVariable], own.pNaval);
    ASSERT_FALSE(host.recording.runs.empty());
    // Compares addresses, not contents: the last script run must be that very constant.
    EXPECT_EQ(host.recording.runs.back(), &Net::NetScripts::kFocusControlledNaval);
    EXPECT_GT(shown.nClears, nClears);
    EXPECT_EQ(own.address, CommonNetMode::kLocalPlaceholder) << "the server's own address";
    EXPECT_FALSE(own.bDead);
    EXPECT_EQ(mode().promptState(), CommonNetMode::kPromptNone);
}
