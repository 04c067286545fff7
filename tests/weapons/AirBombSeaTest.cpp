// Air bombs at sea with real bodies and water: the sea sets an armed bomb
// off after its detonator's delay with a splash; a contact sets it off at
// once; an unarmed one neither goes off nor bounces and ends with its lifetime; a guided
// bomb steers to its course point and at its end breaks up the vessel it
// tracks and nothing else.
#include "ProjectileEffects.h"
#include "ProjectileTarget.h"
#include "TorpedoSeaFixture.h"

#include "config/ExplosionSignal.h"
#include "weapons/CAirBomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace weaponstest {
namespace {

// The fixture adds to the torpedo tests' sea a copy of the particle data, a recorder for particle
// effects and a listener that counts explosions and notes when the latest one happened. A test
// adjusts its own copy of the ammunition type, drops a bomb with Drop and advances the world with
// Frames. Bombs can destroy themselves during a frame, so tests that outlast them hold an
// ObjectPtr, which reads null once the bomb is gone, and use the raw pointer only while it does
// not.
class AirBombSeaTest : public TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_pParticles = std::make_unique<RecordedParticles>();
        CurrentFrame().vcOrigin = float3{};
        m_ammo = CAmmoTypeManager::GetInstance()->GetAmmoType("Air_Bomb_250");
        ExplosionSignal().connect([this](const ExplosionEvent&) {
            ++m_nExplosions;
            m_fExplosionTime = CurrentFrame().fGameTime;
        });
    }
    // The base is torn down first, so the particle recorder still exists for anything that ends
    // during it.
    void TearDown() override
    {
        TorpedoSeaFixture::TearDown();
        m_pParticles.reset();
    }

    // The bomb points straight down whatever velocity is passed. The type must be adjusted before
    // this call, since it is handed over here.
    CAirBomb* Drop(const float3& vcPosition, const float3& vcVelocity = float3{0.0f, -1.0f, 0.0f},
                   const CAmmoTypeManager::AMMO_PARAMS& params = CAmmoTypeManager::AMMO_PARAMS())
    {
        return new CAirBomb(m_ammo, vcPosition, float3{0.0f, -1.0f, 0.0f}, vcVelocity, CurrentFrame().fGameTime,
                            params);
    }

    std::unique_ptr<RecordedParticles> m_pParticles;
    CAmmoTypeManager::AMMO_TTX m_ammo;
    int m_nExplosions = 0;
    float m_fExplosionTime = 0.0f;
};

TEST_F(AirBombSeaTest, AnArmedBombGoesOffInTheSeaAfterItsDelayWithASplash)
{
    m_ammo.detonator_delay = 0.5f;
    CAirBomb* pBomb = Drop(float3{0.0f, 20.0f, 0.0f});
    const ObjectPtr bomb(pBomb);
    float fEntry = -1.0f;
    for (int i = 0; i < FramesFor(5.0f) && bomb; ++i) {
        Frames(1);
        // The bomb is tested again after the frame, because that frame may have destroyed it. Only
        // the first frame that reports a hit sets the entry time.
        if (fEntry < 0.0f && bomb && pBomb->IsHit())
            fEntry = CurrentFrame().fGameTime;
    }
    ASSERT_GT(fEntry, 0.0f) << "the sea set it off";
    EXPECT_FALSE(bomb);
    ASSERT_EQ(m_nExplosions, 1);
    // The entry is noticed only at the end of a frame, hence the tolerance.
    EXPECT_NEAR(m_fExplosionTime - fEntry, 0.5f, 0.1f) << "after the detonator's delay";
    EXPECT_EQ(m_pParticles->Count(m_ammo.explosion_effect.c_str()), 0) << "under water: the splash, no air burst";
    EXPECT_GE(m_sounds.Count("Explosion"), 1);
}

TEST_F(AirBombSeaTest, AContactSetsAnArmedBombOffAtOnceAndAnUnarmedOneNeverBouncesAndEndsQuietly)
{
    struct Case {
        const char* pszName;
        float fArmingTime;
        int nExplosions;
    } cases[] = {{"armed", 0.0f, 1}, {"unarmed", 100.0f, 0}};
    float fX = 0.0f;
    for (const Case& c : cases) {
        // An arming time of 100 s lies far beyond the 3 s lifetime, so the second bomb can never
        // arm.
        m_ammo.detonator_activation_time = c.fArmingTime;
        // The long delay proves the contact case: a bomb that is gone within the 1 s loop cannot
        // have waited 5 s.
        m_ammo.detonator_delay = 5.0f;
        m_ammo.lifetime = 3.0f;
        m_nExplosions = 0;
        auto* pDeck = new Target(*m_pRoot, float3{fX, 10.0f, 0.0f}, 3.0f);
        CAirBomb* pBomb = Drop(float3{fX, 16.0f, 0.0f}, float3{0.0f, -10.0f, 0.0f});
        const ObjectPtr bomb(pBomb);
        // The next case is set 100 units aside, away from this deck.
        fX += 100.0f;
        float fRise = 0.0f;
        for (int i = 0; i < FramesFor(1.0f) && bomb; ++i) {
            Frames(1);
            // The largest upward speed over the run is kept, so a brief bounce between two checks
            // of the end state would still show.
            if (bomb)
                fRise = std::max(fRise, pBomb->GetActor()->GetLinearVelocity().y);
        }
        EXPECT_EQ(m_nExplosions, c.nExplosions) << c.pszName;
        EXPECT_EQ(bool(bomb), c.nExplosions == 0) << c.pszName;
        EXPECT_LT(fRise, 1.0f) << c.pszName << ": it never bounced off the deck";
        if (bomb) {
            // 1 s in the loop and 2.5 s here make 3.5 s, past the 3 s lifetime.
            Frames(FramesFor(2.5f));
            EXPECT_FALSE(bomb) << c.pszName << ": its lifetime ended";
            EXPECT_EQ(m_nExplosions, 0) << c.pszName << ": without a bang";
        }
        pDeck->Release();
    }
}

TEST_F(AirBombSeaTest, AGuidedBombSteersToItsCoursePointOrFallsFreeWithoutOne)
{
    struct Case {
        float3 vcCourse;
        bool bSteered;
    } cases[] = {{float3{200.0f, 0.0f, 0.0f}, true}, {float3{}, false}};
    for (const Case& c : cases) {
        CAmmoTypeManager::AMMO_PARAMS params;
        params.dwGuidance = 1;
        // A zero course stands for no course point, and the bomb must then gain no sideways speed.
        params.vcCourse = c.vcCourse;
        CAirBomb* pBomb = Drop(float3{0.0f, 200.0f, 0.0f}, float3{0.0f, -1.0f, 0.0f}, params);
        Frames(FramesFor(1.0f));
        const float3 v = pBomb->GetActor()->GetLinearVelocity();
        if (c.bSteered) {
            EXPECT_GT(v.x, 5.0f) << "toward the course point";
        } else {
            EXPECT_NEAR(v.x, 0.0f, 0.5f);
        }
        // The course point has no z part, so steering must not push the bomb that way in either
        // case.
        EXPECT_NEAR(v.z, 0.0f, 0.5f);
        pBomb->Release();
    }
}

TEST_F(AirBombSeaTest, AGuidedBombAtItsEndBreaksUpTheVesselItTracksAndNothingElse)
{
    // The lifetime runs out halfway through the 1 s each bomb is given, and the arming time rules
    // out a detonation. Damage to the transport can thus come only from how a guided bomb ends.
    m_ammo.lifetime = 0.5f;
    m_ammo.detonator_activation_time = 100.0f;
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 500.0f});
    auto* pBuoy = new Target(*m_pRoot, float3{500.0f, 50.0f, 0.0f}, 1.0f);
    // The buoy goes first, so a bomb tracking something other than a vessel also runs through its
    // end. The transport lies 500 units off and the bombs start 400 up, too far for a contact in
    // half a second.
    for (CAbstract3DObject* pTracked : {static_cast<CAbstract3DObject*>(pBuoy), static_cast<CAbstract3DObject*>(pTransport)}) {
        CAmmoTypeManager::AMMO_PARAMS params;
        params.dwGuidance = 1;
        params.pTracked.Reset(pTracked);
        const ObjectPtr bomb(Drop(float3{0.0f, 400.0f, 0.0f}, float3{0.0f, -1.0f, 0.0f}, params));
        Frames(FramesFor(1.0f));
        EXPECT_FALSE(bomb);
    }
    EXPECT_EQ(m_nExplosions, 0) << "neither bomb went off itself";
    EXPECT_EQ(pTransport->GetHP(), 0.0f) << "the tracked transport broke up";
    EXPECT_TRUE(pTransport->IsDividePending() || pTransport->IsDead());
    pBuoy->Release();
}

} // namespace
} // namespace weaponstest
