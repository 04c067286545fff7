// The effects of aircraft parts with the shipped particle effects: smoke
// below half the hit points, fire or smoke on the water when a part comes
// off, one draw for fire and explosion, going out under water; the splash
// of the first fast crossing of the surface and the foam of skimming
// points; the wake laid while the aircraft floats.
#include "AirWeaponFixture.h"

#include "aircraft/CAirplaneAI.h"
#include "aircraft/CBurnEmy.h"
#include "aircraft/CFoamEmy.h"
#include "aircraft/CWaterTrack.h"
#include "platform/os/Random.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"

namespace airtest {
namespace {

// A main part whose velocity the test sets.
class MovingPart : public StandInPart {
public:
    float3 GetVelocity() const override { return vcVelocity; }
    float3 GetPosition() const override { return bPlaced ? vcPosition : StandInPart::GetPosition(); }
    float3 vcVelocity;
    float3 vcPosition;
    bool bPlaced = false;
};

// Replaces the parts made under the id CPart while the aircraft is loaded, so an ordinary
// description yields a part whose motion the test controls. Other ids go to the real aircraft.
class MovingAirPlane : public CAirPlane {
public:
    EdaxStruct* CreateItem(const StringA& sClassId) override
    {
        if (sClassId == StringA("CPart"))
            return new MovingPart();
        return CAirPlane::CreateItem(sClassId);
    }
    // The unchecked cast holds only for a main part that was made through CreateItem under the id
    // CPart.
    MovingPart* Part() const { return static_cast<MovingPart*>(GetMainPart()); }
};

class PartEffectsTest : public AirWeaponFixture {
protected:
    void SetUp() override
    {
        AirWeaponFixture::SetUp();
        // The effect files must be in the fixture's data folder before Load runs, and the base
        // SetUp has to come first because it prepares that folder's owner.
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_particles.Load();
        ParticleServices::Set(&m_particles);
    }
    void TearDown() override
    {
        // The aircraft go first, while the particle system is still registered. The service
        // pointer is cleared before ReleaseAll, so nothing can reach the effects through it while
        // they are freed.
        for (CAirPlane* p : m_planes)
            p->Release();
        AirWeaponFixture::TearDown();
        ParticleServices::Set(nullptr);
        m_particles.ReleaseAll();
    }
    // An aircraft at a height whose main part carries one component.
    template <class T>
    T* With(const std::string& sComponent, float fHeight)
    {
        MovingAirPlane* pPlane = Loaded<MovingAirPlane>(Plane(sComponent), fHeight);
        m_planes.push_back(pPlane);
        m_pPlane = pPlane;
        return dynamic_cast<T*>(pPlane->GetMainPart()->FindComponent(StringA("fx")));
    }
    static std::string Burn(const std::string& sExtra)
    {
        // The extra elements go in before the closing tag, so a test can add probabilities or an
        // explosion. The density of 2 is the multiplier later expected on a burning fire.
        return "<component><clsid>CBurnEmy</clsid><name>fx</name><emitter>burning</emitter>"
               "<smoke_emitter>smoke</smoke_emitter><smoke_on_water_emitter>smoke_screen</smoke_on_water_emitter>"
               "<density val=\"2\"/>" +
               sExtra + "</component>";
    }
    // The part's world pose at a height.
    static float4x3 At(float fHeight)
    {
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation({0.0f, fHeight, 0.0f});
        return mx;
    }
    int CountRootEmitters() const
    {
        int n = 0;
        // Looks at the root's direct children only, which is where the explosion's emitter is
        // expected to appear.
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
            n += dynamic_cast<CParticleEmitter*>(m_pRoot->GetChild(i)) != nullptr;
        return n;
    }

    ParticleSystem m_particles;
    std::vector<CAirPlane*> m_planes;
    MovingAirPlane* m_pPlane = nullptr;
};

TEST_F(PartEffectsTest, ProbabilitiesAreClampedWhenRead)
{
    struct Case {
        const char* pszIgnition;
        float fExpected;
    };
    for (const Case& c : {Case{"7", 1.0f}, Case{"-2", 0.0f}, Case{"0.25", 0.25f}}) {
        SCOPED_TRACE(c.pszIgnition);
        auto* pBurn = With<CBurnEmy>(Burn(std::string("<ignition_probability val=\"") + c.pszIgnition +
                                          "\"/><explosion_probability val=\"" + c.pszIgnition + "\"/>"),
                                     300.0f);
        ASSERT_NE(pBurn, nullptr);
        EXPECT_FLOAT_EQ(pBurn->m_fIgnitionProbability, c.fExpected);
        EXPECT_FLOAT_EQ(pBurn->m_fExplosionProbability, c.fExpected);
        // Even an ignition probability of 1 lights nothing on loading; the draw comes when the
        // part separates.
        EXPECT_FALSE(pBurn->IsBurning());
    }
}

TEST_F(PartEffectsTest, APartComingOffBurnsInTheAirAndSmokesOnTheWaterLowDown)
{
    struct Case {
        float fHeight;
        bool bFire;
    };
    // An ignition probability of 1 takes chance out, so height alone decides. The case at 5 m
    // shows that this height still counts as low and gives smoke on the water.
    for (const Case& c : {Case{300.0f, true}, Case{3.0f, false}, Case{5.0f, false}}) {
        SCOPED_TRACE(c.fHeight);
        auto* pBurn = With<CBurnEmy>(Burn("<ignition_probability val=\"1\"/>"), c.fHeight);
        ASSERT_NE(pBurn, nullptr);
        ASSERT_NE(pBurn->GetFire(), nullptr);
        ASSERT_NE(pBurn->GetSmokeOnWater(), nullptr);
        EXPECT_FALSE(pBurn->GetFire()->IsActive()) << "nothing burns before";
        pBurn->OnSeparated();
        EXPECT_TRUE(pBurn->IsBurning());
        EXPECT_EQ(pBurn->GetFire()->IsActive(), c.bFire);
        EXPECT_EQ(pBurn->GetSmokeOnWater()->IsActive(), !c.bFire);
        // The density reaches the fire only when it is lit; in the low cases its multiplier stays
        // at 1.
        EXPECT_FLOAT_EQ(pBurn->GetFire()->m_fNumberMultiplier, c.bFire ? 2.0f : 1.0f);
        // Under water everything goes out.
        pBurn->Update(At(-1.0f));
        EXPECT_FALSE(pBurn->IsBurning());
        EXPECT_FALSE(pBurn->GetFire()->IsActive());
        EXPECT_FALSE(pBurn->GetSmokeOnWater()->IsActive());
    }
}

TEST_F(PartEffectsTest, APartSmokesOnlyBelowHalfItsHitPoints)
{
    auto* pBurn = With<CBurnEmy>(Burn(""), 300.0f);
    ASSERT_NE(pBurn, nullptr);
    ASSERT_NE(pBurn->GetSmoke(), nullptr);
    MovingPart& part = *m_pPlane->Part();
    // The limit itself does not smoke: 50 of 100 is still sound and 49 is not. Each Update judges
    // the hit points afresh, so mending to 80 puts the smoke out again.
    part.SetHP(50.0f, 100.0f);
    pBurn->Update(At(300.0f));
    EXPECT_FALSE(pBurn->IsSmoking()) << "exactly half";
    part.SetHP(49.0f, 100.0f);
    pBurn->Update(At(300.0f));
    EXPECT_TRUE(pBurn->IsSmoking());
    EXPECT_TRUE(pBurn->GetSmoke()->IsActive());
    part.SetHP(80.0f, 100.0f);
    pBurn->Update(At(300.0f));
    EXPECT_FALSE(pBurn->IsSmoking()) << "mended";
    EXPECT_FALSE(pBurn->GetSmoke()->IsActive());
}

TEST_F(PartEffectsTest, OneDrawDecidesBothFireAndExplosion)
{
    int nBoth = 0;
    int nNeither = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        auto* pBurn = With<CBurnEmy>(Burn("<explosion_emy>explosion</explosion_emy>"
                                          "<ignition_probability val=\"0.5\"/><explosion_probability val=\"0.5\"/>"),
                                     300.0f);
        ASSERT_NE(pBurn, nullptr);
        // Seeding, drawing once and seeding again with the same value lets the test see the number
        // that OnSeparated will draw first. If fire and explosion drew separately, the second
        // would use the next number and disagree with bDrawnLow for some seeds.
        os::Random::Seed(seed * 7919u);
        const bool bDrawnLow = float(os::Random::Next()) / float(os::Random::kMax) < 0.5f;
        os::Random::Seed(seed * 7919u);
        // Counted anew for each seed, since emitters from earlier explosions may still hang from
        // the root.
        const int nBefore = CountRootEmitters();
        pBurn->OnSeparated();
        const bool bExploded = CountRootEmitters() == nBefore + 1;
        EXPECT_EQ(pBurn->IsBurning(), bDrawnLow) << "seed " << seed;
        EXPECT_EQ(bExploded, bDrawnLow) << "seed " << seed;
        (bExploded ? nBoth : nNeither) += 1;
    }
    // Both outcomes must turn up among the sixteen seeds, otherwise the comparisons above would
    // have tried only one side of the draw.
    EXPECT_GT(nBoth, 0);
    EXPECT_GT(nNeither, 0);
}

TEST_F(PartEffectsTest, TheFirstFastCrossingOfTheSurfaceSplashesOnceEitherWay)
{
    const std::string sFoam = "<component><clsid>CFoamEmy</clsid><name>fx</name>"
                              "<water_boom_effect>splash</water_boom_effect>"
                              "<water_boom_particle_effect>water_splash</water_boom_particle_effect>"
                              "<water_boom_velocity_threshold val=\"10\"/></component>";
    struct Case {
        const char* pszName;
        float fFrom;
        float fTo;
        float fSpeed;
        bool bSplash;
    };
    const Case cases[] = {
        {"falling in fast", 1.0f, -1.0f, 20.0f, true},
        {"rising out fast", -1.0f, 1.0f, 20.0f, true},
        {"too slow", 1.0f, -1.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto* pFoam = With<CFoamEmy>(sFoam, 300.0f);
        ASSERT_NE(pFoam, nullptr);
        ASSERT_NE(pFoam->GetBurst(), nullptr);
        // The velocity points down even in the rising case, so the way through the surface comes
        // from the two heights alone. Against the threshold of 10, a speed of 20 splashes and 5
        // does not.
        m_pPlane->Part()->vcVelocity = {0.0f, -c.fSpeed, 0.0f};
        // The first pose puts the part on one side of the surface and the second on the other; the
        // crossing exists only between the two updates.
        pFoam->Update(At(c.fFrom));
        pFoam->Update(At(c.fTo));
        EXPECT_EQ(pFoam->HasSplashed(), c.bSplash);
        EXPECT_EQ(pFoam->GetBurst()->IsActive(), c.bSplash);
        // Never a second time.
        pFoam->GetBurst()->Stop();
        // Going back to the starting height is a crossing too, so these updates make two fast
        // ones. The burst was stopped beforehand, so an active burst could only be a new one. The
        // slow case has not splashed yet and is left unchecked.
        m_pPlane->Part()->vcVelocity = {0.0f, -20.0f, 0.0f};
        pFoam->Update(At(c.fFrom));
        pFoam->Update(At(c.fTo));
        if (c.bSplash)
            EXPECT_FALSE(pFoam->GetBurst()->IsActive());
    }
}

TEST_F(PartEffectsTest, AFoamPointSpraysOnlyFasterThanTwoMetresASecondAtTheSurface)
{
    auto* pFoam = With<CFoamEmy>("<component><clsid>CFoamEmy</clsid><name>fx</name><emy_point><locator>torpedo</locator>"
                                 "<water_particle_emitter>water_spray</water_particle_emitter><rate val=\"3\"/>"
                                 "</emy_point></component>",
                                 0.0f);
    ASSERT_NE(pFoam, nullptr);
    ASSERT_EQ(pFoam->m_vecEmyPoint.GetSize(), 1u);
    CFoamEmy::SEmyPoint& point = pFoam->m_vecEmyPoint[0];
    CParticleEmitter* pSpray = point.GetEmitter();
    ASSERT_NE(pSpray, nullptr) << "the fuselage has the point's node";
    const float fKeep = CurrentFrame().fStep;
    // The test moves the part by hand at 0.1 s per update, and the frame step has to match for the
    // distance covered to mean the case's speed. It is put back at the end because the frame data
    // is shared.
    CurrentFrame().fStep = 0.1f;
    MovingPart& part = *m_pPlane->Part();
    part.bPlaced = true;
    struct Case {
        float fSpeed;
        float fLift;
        bool bSpray;
    };
    // The manual's speed is 60: at 30 m/s the rate is 28 / 60 of the point's.
    for (const Case& c : {Case{1.0f, 0.0f, false}, Case{2.0f, 0.0f, false}, Case{30.0f, 0.0f, true},
                          Case{30.0f, 1.0f, false}}) {
        SCOPED_TRACE(c.fSpeed);
        // The node's own height is subtracted so that the foam point, not the part's origin, lies
        // at fLift above the surface.
        float3 p{0.0f, c.fLift - point.m_mxNode.Translation().y, 0.0f};
        // The speed shows only in the change of position between updates. The first update may
        // still see the jump back from the previous case; the next two cover the case's distance,
        // 3 m each at 30 m/s.
        for (int i = 0; i < 3; ++i) {
            part.vcPosition = p;
            pFoam->Update(At(p.y));
            p.z += c.fSpeed * 0.1f;
        }
        EXPECT_EQ(pSpray->IsActive(), c.bSpray);
        if (c.bSpray)
            EXPECT_NEAR(pSpray->m_fNumberMultiplier, 28.0f / 60.0f * 3.0f, 1e-3f);
    }
    CurrentFrame().fStep = fKeep;
}

TEST_F(PartEffectsTest, AWakeIsLaidWhileTheAircraftFloatsAndHandedBackWhenItRises)
{
    auto* pTrack = With<CWaterTrack>("<component><clsid>CWaterTrack</clsid><name>fx</name><water_track>"
                                     "<foam_forward><race_textures>SEA/FOAM/foam_race01.dds</race_textures>"
                                     "<zero_speed val=\"0.2\"/><track_type_3d val=\"1\"/></foam_forward></water_track>"
                                     "<water_track_offset><x val=\"0\"/><y val=\"2\"/><z val=\"-3\"/>"
                                     "</water_track_offset></component>",
                                     0.5f);
    ASSERT_NE(pTrack, nullptr);
    EXPECT_FLOAT_EQ(pTrack->m_vcWaterTrackOffset.z, -3.0f);
    // The wake needs the aircraft under way, and no controller step runs here, so the flight
    // velocity is written directly.
    m_pPlane->GetAI()->Flight().m_vcVelocity = {0.0f, 0.0f, 10.0f};
    for (int i = 0; i < 10; ++i) {
        // No frames are run, so game time is advanced by hand, one second over the ten updates.
        CurrentFrame().fGameTime += 0.1f;
        pTrack->Update(At(0.5f));
    }
    EXPECT_TRUE(pTrack->IsLaying()) << "floating: the wake runs";
    // The aircraft and the pose passed to the component are raised together, so both sources of
    // height agree that it has left the water.
    m_pPlane->SetFlightTransform(At(30.0f));
    pTrack->Update(At(30.0f));
    EXPECT_FALSE(pTrack->IsLaying()) << "airborne: handed back to the sea";
}

TEST_F(PartEffectsTest, ACrippledSeaplaneFallsTrailingSmokeAndSplashesOnce)
{
    CAirPlane* pPlane = Shipped("Seaplane");
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 60.0f, 0.0f});
    pPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pPlane);
    CAirPlane::CPart* pMain = pPlane->GetMainPart();
    auto* pBurn = dynamic_cast<CBurnEmy*>(pMain->FindComponent(StringA("burn")));
    auto* pFoam = dynamic_cast<CFoamEmy*>(pMain->FindComponent(StringA("splash")));
    ASSERT_NE(pBurn, nullptr);
    ASSERT_NE(pFoam, nullptr);
    ASSERT_NE(pBurn->GetSmoke(), nullptr);
    ASSERT_NE(pFoam->GetBurst(), nullptr);
    // At 30 of 100 the part is below half, so smoke is due as soon as the frames update it.
    pMain->SetHP(30.0f, 100.0f);
    pPlane->SetFlightStateFalling();
    Frames(2);
    EXPECT_TRUE(pBurn->IsSmoking());
    EXPECT_TRUE(pBurn->GetSmoke()->IsActive()) << "it trails smoke as it falls";
    // The limit only keeps a missed splash from looping for ever: a free fall from 60 m at 9.81
    // m/s² takes about 3.5 s.
    for (int i = 0; i < FramesFor(10.0f) && !pFoam->HasSplashed(); ++i)
        Frames(1);
    ASSERT_TRUE(pFoam->HasSplashed()) << "it hit the sea";
    EXPECT_LT(pMain->GetHeight(), 5.0f);
    EXPECT_TRUE(pFoam->GetBurst()->IsActive());
    // Bobbing at the surface makes no second splash.
    pFoam->GetBurst()->Stop();
    // With the burst stopped by hand, three seconds of floating and bobbing would show any new
    // splash as an active emitter.
    Frames(FramesFor(3.0f));
    EXPECT_FALSE(pFoam->GetBurst()->IsActive());
}

} // namespace
} // namespace airtest
