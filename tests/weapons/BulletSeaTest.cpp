// The shipped guns' shells at sea: fired from the boat at the transport they
// strike its hull (hit points fall, marks appear), and those aimed short
// splash into the sea.
#include "TorpedoSeaFixture.h"

#include "naval/NavalServices.h"
#include "weapons/CBulletManager.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace weaponstest {
namespace {

// Counts the hull marks the vessels ask for.
struct MarkCounter : INavalServices {
    // The counter is the registered naval service for as long as it lives, so it has to stay in
    // scope while frames run. Its destructor clears the registration.
    MarkCounter() { NavalServices::Register(this); }
    ~MarkCounter() override { NavalServices::Register(nullptr); }
    bool MakeHullMark(CAbstract3DObject&, const StringA& sKind, const StringA&, const float3&, const float3&, float,
                      float) override
    {
        // Only the number and the last kind are kept; returning true reports the mark as made.
        ++nMarks;
        sLastKind = sKind.c_str();
        return true;
    }
    int nMarks = 0;
    std::string sLastKind;
};

// What a shipped weapon fires: its ammunition type and muzzle speed.
struct Gun {
    // An empty name or a speed of zero means that the value was not found, which the test checks
    // before firing.
    std::string sAmmo;
    float fSpeed = 0.0f;
};

class BulletSeaTest : public TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        CurrentFrame().vcOrigin = float3{};
        // Called for its effect alone, so that the manager is in place before any round is fired.
        CBulletManager::GetInstance();
    }

    Gun ReadGun(const char* pszWeapon) const
    {
        // A file that cannot be opened leaves the text empty. Neither pattern then matches and the
        // defaults are returned.
        std::ifstream file(m_data.GameData() / "WEAPONS" / pszWeapon / "def.xml");
        std::stringstream text;
        text << file.rdbuf();
        // The match results hold iterators into this string, so it must be a named object that
        // outlives them.
        const std::string s = text.str();
        std::smatch ammo;
        std::smatch speed;
        Gun gun;
        if (std::regex_search(s, ammo, std::regex("<ammo_type>([^<]+)</ammo_type>")))
            gun.sAmmo = ammo[1];
        // The pattern takes unsigned decimals only: val="850.5" gives 850.5, while a signed value
        // does not match and leaves the speed at zero.
        if (std::regex_search(s, speed, std::regex("<ammo_speed val=\"([0-9.]+)\"")))
            gun.fSpeed = std::stof(speed[1]);
        return gun;
    }

    // A round of the gun from the boat's deck towards a point.
    ProjectileLaunch Round(const Gun& gun, CNavalObject& boat, const float3& vcAim)
    {
        ProjectileLaunch launch;
        // The launch points at the ammunition manager's own entry and does not own it.
        launch.pAmmo = &CAmmoTypeManager::GetInstance()->GetAmmoType(StringA(gun.sAmmo.c_str()));
        // The offset is along the world's axes, not the boat's heading. A boat at the origin fires
        // from (0, 3, 8).
        launch.vcPosition = boat.GetPosition() + float3{0.0f, 3.0f, 8.0f};
        // The velocity points straight at the aim point with no allowance for drop.
        launch.vcVelocity = Normalize(vcAim - launch.vcPosition) * gun.fSpeed;
        launch.fTime = CurrentFrame().fGameTime;
        launch.fMass = launch.pAmmo->mass;
        launch.pShooter = &boat;
        return launch;
    }
};

TEST_F(BulletSeaTest, TheShippedGunsShellsHoleTheTransportAndTheShortOnesSplash)
{
    MarkCounter marks;
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    pBoat->SetRelation(RELATION_FRIEND);
    WeaponProjectileLaunchers launchers;
    float fX = 0.0f;
    for (const char* pszWeapon : {"MachineGun", "DeckGun"}) {
        const Gun gun = ReadGun(pszWeapon);
        ASSERT_FALSE(gun.sAmmo.empty()) << pszWeapon;
        ASSERT_GT(gun.fSpeed, 0.0f) << pszWeapon;
        // A transport of its own for each gun, broadside on ahead.
        CNavalObject* pTransport = Spawn("Transport", float3{fX, 0.0f, 120.0f}, 1.5707964f);
        // From here on this gun's transport stands at fX - 300, which is 0 for the first gun and
        // 300 for the second.
        fX += 300.0f;
        pTransport->SetRelation(RELATION_ENEMY);
        // The firing loop tests this handle in its condition, so no more rounds are launched once
        // it is empty.
        const ObjectPtr transport(pTransport);
        Frames(FramesFor(1.0f));
        const float fHP = pTransport->GetHP();
        float fLowest = fHP;
        // The lowest value is recorded as damage arrives, so the final check needs no access to
        // the transport, which may be gone by then.
        pTransport->signalReceiveDamage.connect([&](int) { fLowest = std::min(fLowest, pTransport->GetHP()); });
        // The mark counter runs on across both guns, so a starting value is kept; the sound list
        // is simply cleared.
        const int nMarks = marks.nMarks;
        m_sounds.samples.clear();
        const float3 vcHull = pTransport->GetPosition() + float3{0.0f, 2.0f, 0.0f};
        const float3 vcDeck = pBoat->GetPosition() + float3{fX - 300.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3 && transport; ++i) {
            ProjectileLaunch round = Round(gun, *pBoat, vcHull + float3{float(i) - 1.0f, 0.0f, 0.0f});
            round.vcPosition = round.vcPosition + vcDeck;
            // Moving the muzzle changes the line to the hull, so the direction is worked out again
            // from the new position.
            round.vcVelocity = Normalize(vcHull - round.vcPosition) * gun.fSpeed;
            launchers.Launch(round.pAmmo->ammo_class, round);
            Frames(2);
        }
        const int nShort = 3;
        for (int i = 0; i < nShort; ++i) {
            // The aim points lie below the surface at z 50. From a muzzle at height 3 and z 8, the
            // line to height -2 crosses height 0 at about z 33, far short of the transport at 120.
            const ProjectileLaunch round = Round(gun, *pBoat, float3{20.0f * float(i - 1), -2.0f, 50.0f});
            launchers.Launch(round.pAmmo->ammo_class, round);
            Frames(2);
        }
        // The last rounds get another second to land, since the checks below expect none still in
        // flight.
        Frames(FramesFor(1.0f));
        EXPECT_LT(fLowest, fHP) << pszWeapon << ": the transport lost hit points";
        EXPECT_GT(marks.nMarks, nMarks) << pszWeapon;
        EXPECT_EQ(marks.sLastKind, "shell") << pszWeapon;
        // At least this many, since a round meant for the hull may also end in the water.
        EXPECT_GE(m_sounds.Count("Splash"), nShort) << pszWeapon;
        EXPECT_EQ(CBulletManager::GetInstance()->CountLive(), 0u) << pszWeapon << ": every round ended";
    }
}

} // namespace
} // namespace weaponstest
