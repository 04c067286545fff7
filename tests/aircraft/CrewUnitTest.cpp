// Crew units of aircraft parts: the pilot in the cockpit and the gunner on
// his gun, gunners that name no gun, and the bail-out of a part that left
// its aircraft high enough, through the global crew's parachutist.
#include "AirWeaponFixture.h"

#include "aircraft/CAirPlanePart.h"
#include "config/FrameValues.h"
#include "crew/CHumanObject.h"
#include "crew/HUMAN_MOVER.h"
#include "weapons/CWeaponObject.h"
#include "world/CGameObject.h"

namespace airtest {
namespace {

// Builds aircraft from component descriptions and follows their crew from being seated to bailing
// out. The first tests look only at where loading put the bodies. The jump test takes the part off
// by a flag and sets the clock itself, so the wait can be checked to a tenth of a second, while
// the last test lets a real fuselage separate and runs whole frames.
class CrewUnitTest : public AirWeaponFixture {
protected:
    // Type 0 is the pilot and 1 the gunner; extra tags go in unchanged, so a test can leave out
    // the socket, the locator or the delays to reach the defaults.
    static std::string Unit(const std::string& sName, int nType, const std::string& sExtra)
    {
        return "<component><clsid>CCrewUnit</clsid><name>" + sName + "</name><unit_type val=\"" +
               std::to_string(nType) + "\"/><body_mesh>HUMANS\\Meshes\\body.vq</body_mesh>" + sExtra +
               "</component>";
    }
    // Updates the unit by hand at a game time.
    static void UpdateAt(CCrewUnit& unit, float fTime)
    {
        // The clock must be set before the update, since the unit measures its wait against the
        // frame's game time.
        CurrentFrame().fGameTime = fTime;
        unit.Update(float4x3::Identity());
    }
};

TEST_F(CrewUnitTest, ThePilotSitsAtHisLocatorAndTheGunnerOnHisGun)
{
    // The gunner is listed before the socket he names, so he can only be seated properly if the
    // gun is mounted before him whatever the order in the description.
    CAirPlane* pAirPlane = Loaded<CAirPlane>(
        Plane(Unit("gunner", 1, "<weapon_socket>gun</weapon_socket><joint_locator>seat</joint_locator>") +
                  Socket("CAirGunSocket", "gun", "light_gun", ShippedWeapon("MachineGun")) +
                  Unit("pilot", 0, "<joint_locator>pilot</joint_locator>"),
              "AIRPLANES\\Seaplane\\fuselage.vq"));
    auto* pPilot = Component<CCrewUnit>(*pAirPlane, "pilot");
    auto* pGunner = Component<CCrewUnit>(*pAirPlane, "gunner");
    auto* pGun = Component<CAirWeaponSocket>(*pAirPlane, "gun");
    ASSERT_NE(pPilot, nullptr);
    ASSERT_NE(pGunner, nullptr);
    ASSERT_NE(pGun, nullptr);
    CGameObject* pMesh = pAirPlane->GetMainPart()->GetMesh();
    ASSERT_NE(pPilot->GetBodyMesh(), nullptr);
    EXPECT_EQ(pPilot->GetBodyMesh()->GetParent(), pMesh);
    ASSERT_NE(pGun->GetWeapon()->GetCurrentMesh(), nullptr);
    // The gunner hangs on the weapon's mesh and so moves with the gun, while the pilot hangs on
    // the mesh of the part.
    EXPECT_EQ(pGunner->GetBodyMesh()->GetParent(), pGun->GetWeapon()->GetCurrentMesh())
        << "the socket listed after him is mounted first";
    EXPECT_FLOAT_EQ(pPilot->m_fJumpDelay, 1.0f) << "no delay given: a second";
    EXPECT_FLOAT_EQ(pPilot->m_fJumpRandomDelay, 1.0f);
    pAirPlane->Release();
}

TEST_F(CrewUnitTest, AGunnerNamingNoSocketOrSomethingElseStaysInert)
{
    // No name, a name nobody has, and the name of a component that exists but is no weapon socket.
    // Each expected message differs, so an entry logged by an earlier case cannot satisfy a later
    // one.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Gunner 'gunner' names no weapon socket"},
        {"<weapon_socket>nothing</weapon_socket>", "has no weapon socket 'nothing'"},
        {"<weapon_socket>pilot</weapon_socket>", "has no weapon socket 'pilot'"},
    };
    for (const auto& [sSocket, sMessage] : cases) {
        SCOPED_TRACE(sSocket);
        CAirPlane* pAirPlane = Loaded<CAirPlane>(Plane(Unit("pilot", 0, "") + Unit("gunner", 1, sSocket)));
        auto* pGunner = Component<CCrewUnit>(*pAirPlane, "gunner");
        ASSERT_NE(pGunner, nullptr);
        // The body is still created; only its parent is missing.
        ASSERT_NE(pGunner->GetBodyMesh(), nullptr);
        EXPECT_EQ(pGunner->GetBodyMesh()->GetParent(), nullptr) << "placed nowhere";
        EXPECT_TRUE(m_log.Contains(sMessage));
        pAirPlane->Release();
    }
}

struct JumpCase {
    float fHeight;
    bool bJumps;
};

TEST_F(CrewUnitTest, APartThatLeftItsAircraftLoseItsCrewOnlyAbove150MetresAndOnlyOnceAfterTheWait)
{
    // The limit itself does not count as high enough: at 150 he stays, at 151 he jumps.
    const JumpCase cases[] = {{100.0f, false}, {150.0f, false}, {151.0f, true}, {400.0f, true}};
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.fHeight);
        StandInAirPlane* pAirPlane = Loaded(Plane(Unit(
            "pilot", 0, "<jump_delay val=\"2\"/><jump_random_delay val=\"0.5\"/><jump_local_position><x val=\"0\"/>"
                        "<y val=\"1.5\"/><z val=\"0\"/></jump_local_position>")));
        auto* pPilot = Component<CCrewUnit>(*pAirPlane, "pilot");
        ASSERT_NE(pPilot, nullptr);
        StandInPart* pPart = pAirPlane->Part();
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation({10.0f, c.fHeight, 20.0f});
        pPart->SetLocalMatrix(mx);

        // The clock starts at 5 and not 0, because a jump start of 0 means that no wait has begun.
        UpdateAt(*pPilot, 5.0f);
        EXPECT_EQ(pPilot->GetJumpStart(), 0.0f) << "attached: he stays";
        pPart->SetAttached(false);
        UpdateAt(*pPilot, 5.0f);
        // The wait begins on the first update after the part came off, even for a part too low for
        // a jump; the outcome differs only later.
        EXPECT_FLOAT_EQ(pPilot->GetJumpStart(), 5.0f);
        // The fixed delay of 2 plus a random share of up to 0.5 gives a wait between 2 and 2.5
        // seconds.
        EXPECT_GE(pPilot->GetJumpWait(), 2.0f);
        EXPECT_LE(pPilot->GetJumpWait(), 2.5f);
        // Started at 5, the jump is due between 7.0 and 7.5: 6.9 is too early for every draw and
        // 7.6 late enough for every draw. The update at 20 would show a second jump.
        UpdateAt(*pPilot, 6.9f);
        EXPECT_EQ(pPilot->GetJumper(), nullptr) << "still waiting";
        UpdateAt(*pPilot, 7.6f);
        UpdateAt(*pPilot, 20.0f);
        EXPECT_EQ(pPilot->GetJumper() != nullptr, c.bJumps);
        EXPECT_EQ(pPilot->GetBodyMesh() == nullptr, c.bJumps);
        CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny();
        if (c.bJumps) {
            ASSERT_NE(pGlobal, nullptr);
            EXPECT_EQ(pGlobal->GetChildCount(), 1u) << "one parachutist, however often he is updated";
            ASSERT_NE(pPilot->GetJumper()->GetMover(), nullptr);
            const float3 p = pPilot->GetJumper()->GetMover()->m_vcPos;
            // Updates are given an identity matrix, so this height must come from the part's own
            // matrix plus the local jump offset: 151 + 1.5 = 152.5.
            EXPECT_NEAR(p.y, c.fHeight + 1.5f, 0.01f) << "at the jump point over the part";
            EXPECT_NEAR(p.x, 10.0f, 0.01f);
            // Comes after the last use of the jumper, who is a child of this crew. Without it the
            // parachutist of the 151 case could still be counted in the 400 case.
            pGlobal->Release();
        } else {
            EXPECT_TRUE(pGlobal == nullptr || pGlobal->GetChildCount() == 0u);
        }
        pAirPlane->Release();
    }
}

// The fuselage leaves the flying seaplane high over the sea: both crewmen
// jump once their waits are over, into free flight with the part's speed.
TEST_F(CrewUnitTest, TheCrewOfASeaplaneWhoseFuselageLeftBailOutIntoFreeFlight)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    float4x3 mx = float4x3::Identity();
    // A fall from rest loses about 78 m in the four seconds run below, so the fuselage is still
    // far above the jump limit when the waits end.
    mx.SetTranslation({0.0f, 400.0f, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pAirPlane);
    Frames(2);
    auto* pPilot = Component<CCrewUnit>(*pAirPlane, "pilot");
    auto* pGunner = Component<CCrewUnit>(*pAirPlane, "gunner");
    ASSERT_NE(pPilot, nullptr);
    ASSERT_NE(pGunner, nullptr);
    pAirPlane->GetMainPart()->Separate();
    // The conversion to int rounds down, so these frames cover no more than the one second in
    // which nobody may jump.
    Frames(int(1.0f / kFrameTime));
    EXPECT_EQ(pPilot->GetJumper(), nullptr) << "a second at least before anyone jumps";
    Frames(int(3.0f / kFrameTime));
    for (CCrewUnit* pUnit : {pPilot, pGunner}) {
        SCOPED_TRACE(pUnit->GetName().c_str());
        CHumanObject* pJumper = pUnit->GetJumper();
        ASSERT_NE(pJumper, nullptr) << "he jumped once his wait was over";
        EXPECT_EQ(pUnit->GetBodyMesh(), nullptr) << "the seated body is gone";
        HUMAN_MOVER* pMover = pJumper->GetMover();
        ASSERT_NE(pMover, nullptr);
        EXPECT_GT(pMover->m_vcPos.y, CCrewUnit::kMinJumpHeight);
        EXPECT_EQ(pMover->m_nMode, HUMAN_MOVER::kFlight);
    }
    ASSERT_NE(CCrewManager::GetGlobalCrewIfAny(), nullptr);
    EXPECT_EQ(CCrewManager::GetGlobalCrewIfAny()->GetChildCount(), 2u);
}

} // namespace
} // namespace airtest
