// The road's launch as a script runs it, in the sea scene: the script aims
// the torpedo boat's launcher at the transport and fires, and receives the
// torpedo; the torpedo's owner goes with the boat, and "explode" ends it.
#include "../naval/FixedExplosion.h"
#include "../weapons/TorpedoSeaFixture.h"

#include "naval/CNavalObject.h"
#include "platform/os/Random.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedo.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

namespace bp = boost::python;

// The script side shares one namespace per test, so names set by one Run call or through m_ns are
// there for the next. What SetUp registers globally has to be taken back in TearDown, because it
// would outlast the fixture.
class WeaponRoadScriptTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        // The program registers the boat's weapon sockets and the projectiles.
        CNavalWeaponSocket::RegisterKind();
        // The registry gets a pointer to a member of this fixture, so it must be cleared before
        // the fixture is destroyed.
        ProjectileLaunchers::Set(&m_launchers);
        scripttest::StartPython();
        m_ns = scripttest::ScriptNamespace();
        Run("import _common, _interactive, _naval, _weapon, interactive\n");
    }
    void TearDown() override
    {
        // This runs before the namespace is cleared, while the name can still be looked up. A test
        // that defines no refresh passes None here, so the call has to accept that.
        Run("interactive.removeWorldObjectsRefresher(globals().get('refresh'))\n");
        // Emptying the namespace drops the script's references to boats and torpedoes before the
        // base class takes the scene down. It also breaks the cycle with functions defined there,
        // which hold the namespace as their globals.
        m_ns.attr("clear")();
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        TorpedoSeaFixture::TearDown();
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // Frames until the script holds n torpedoes, at most three seconds.
    void FramesUntilLaunched(int n)
    {
        // Running out of time is not reported here; the length check on "got" that follows each
        // call fails instead.
        for (int i = 0; i < FramesFor(3.0f) && bp::len(m_ns["got"]) < n; ++i)
            Frames(1);
    }

    WeaponProjectileLaunchers m_launchers;
    bp::object m_ns;
};

} // namespace

// Both tubes fire in turn so that two fates can be followed: the first torpedo is ended by the
// script, the second outlives its boat.
TEST_F(WeaponRoadScriptTest, TheScriptFiresTheBoatsTorpedoAtTheTransportAndHoldsIt)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    CNavalObject* pTransport = Spawn("Transport", float3{-70.0f, 0.0f, 170.0f}, 1.5707964f);
    m_ns["boat"] = GetPythonWrapper(pBoat);
    m_ns["transport"] = GetPythonWrapper(pTransport);
    // The handler stores the refresh count at the moment the torpedo arrives, which lets the test
    // prove the order of the two events afterwards. The count sits in a list so that refresh can
    // change it without a global statement.
    Run("refreshed = [0]\n"
        "def refresh():\n"
        "    refreshed[0] += 1\n"
        "interactive.addWorldObjectsRefresher(refresh)\n"
        "tubes = [c.getWeapon() for c in boat.getComponents() if isinstance(c, _naval.WeaponSocket)]\n"
        "tubes = [t for t in tubes if t is not None and t.isTorpedoLauncher()]\n"
        "assert len(tubes) == 2, tubes\n"
        "got = []\n"
        "for tube in tubes:\n"
        "    tube.signalShotOffToPython.connect(lambda t: got.append((t, refreshed[0])))\n"
        "tubes[0].setTarget(transport)\n"
        "tubes[0].makeShot()\n");
    FramesUntilLaunched(1);
    // A seen value of 1 means the refresher had already run when the signal came; a signal sent
    // first would have stored 0.
    Run("assert len(got) == 1, got\n"
        "first, seen = got[0]\n"
        "assert type(first).__name__ == 'Torpedo' and isinstance(first, _interactive.InteractiveObject)\n"
        "assert seen == 1, 'the world lists took it in first'\n"
        "assert first.getOwner() is boat\n"
        "assert first.ownerIs(boat) and not first.ownerIs(transport) and not first.ownerIs(None)\n"
        "assert first.getCreationTime() > 0 and first.getTimeBeforeExlposion() > 0\n"
        "tubes[1].setTarget(transport)\n"
        "tubes[1].makeShot()\n");
    FramesUntilLaunched(2);
    Run("assert len(got) == 2 and refreshed[0] == 2\n"
        "second = got[1][0]\n");

    // Set off by the script with a draw that fails: no explosion, but the
    // torpedo ends at its next update all the same.
    bp::object first = m_ns["got"][0][0];
    auto* pFirst = static_cast<CTorpedo*>(bp::extract<CTorpedo*>(first)());
    // With the reliability at zero the draw is meant to fail, and the fixed seed below makes it
    // the same on each run.
    pFirst->SetReliability(0.0f);
    os::Random::Seed(7);
    int nExplosions = 0;
    ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });
    // The torpedo must still be alive right after explode, since the order takes effect at its
    // next update. One frame later the same script object tests false, though nothing exploded.
    Run("first.explode()\n"
        "assert first\n");
    Frames(1);
    Run("assert not first\n");
    EXPECT_EQ(nExplosions, 0);

    // The boat goes: the torpedo still runs, without an owner.
    pBoat->Release();
    // The second torpedo's script object stays valid after the boat is released, and ownerIs(None)
    // turns true because there is no owner left to compare with.
    Run("assert second and second.getOwner() is None and second.ownerIs(None)\n"
        "assert not second.ownerIs(transport)\n");
}

TEST_F(WeaponRoadScriptTest, TheTransportsDivideSignalCarriesScriptObjectsFromTheScriptAndFromItsBreak)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    // The set is static and keyed by pointer, so an entry left by an earlier vessel at the same
    // address would otherwise count for this one.
    CNavalObject::DividedVessels().erase(pTransport);
    Frames(FramesFor(2.0f));
    m_ns["transport"] = GetPythonWrapper(pTransport);
    // Emitting from the script shows that the signal passes on arbitrary Python objects, here a
    // vector and a string, unchanged. This leaves one entry in "got", which is why the real break
    // is expected as the second.
    Run("got = []\n"
        "transport.signalDivide.connect(lambda a, b: got.append((a, b)))\n"
        "bow = _common.float3(0, 0, 1)\n"
        "transport.signalDivide.emit(bow, 'stern')\n"
        "assert got == [(bow, 'stern')], got\n");

    navaltest::FixedExplosion blast;
    blast.fDamage = 20000.0f;
    // The hit is given in the transport's own space and turned into world space; the blast centre
    // then lies 2 units from it along the world's x axis.
    const float3 vcHit = pTransport->PointToWorld(float3{7.0f, -3.0f, 8.0f});
    blast.vcCentre = vcHit + float3{2.0f, 0.0f, 0.0f};
    pTransport->OnExplosion(&blast, vcHit);
    Frames(2);
    ObjectPtr halves[2];
    DividedHalves(pTransport, halves);
    // These checks stop the test on a null half, since both pointers are wrapped for the script
    // next.
    ASSERT_NE(halves[0].Get(), nullptr);
    ASSERT_NE(halves[1].Get(), nullptr);
    m_ns["fore"] = GetPythonWrapper(halves[0].Get());
    m_ns["aft"] = GetPythonWrapper(halves[1].Get());
    // The comparison is by identity: the signal has to deliver the very wrappers that
    // GetPythonWrapper returns for the halves, with 'Transport-L' first and 'Transport-R' second.
    Run("assert len(got) == 2, got\n"
        "assert got[1][0] is fore and got[1][1] is aft\n"
        "assert isinstance(fore, _naval.NavalObject) and fore.getName() == 'Transport-L'\n"
        "assert aft.getName() == 'Transport-R'\n");
}
