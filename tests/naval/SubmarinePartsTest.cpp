/*
 * Checks submarine parts one at a time by giving each a small XML description or direct calls and
 * comparing the results with hand-worked numbers. A typical case creates a TestSubmarine, adds
 * parts through Add, attaches them when they depend on the hull or on one another, and drives them
 * with explicit step calls instead of a running scene. Releasing the submarine ends the case, and
 * its part pointers are not used after that. The bubble tests have a second fixture, which also
 * loads particle effects and publishes them through ParticleServices before any emitter row is
 * made.
 */
#include "SubmarineFixture.h"

#include "core/State.h"
#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalDepthRoolSection.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CSubmarineAccumulator.h"
#include "naval/CSubmarineCistern.h"
#include "naval/CSubmarineCisternSystem.h"
#include "naval/CSubmarineDepthRudder.h"
#include "naval/CSubmarineDepthStabilizator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/CSubmarineStabilizator.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using navaltest::SubmarineFixture;
using navaltest::TestSubmarine;

namespace {

class SubmarinePartsTest : public SubmarineFixture {
protected:
    // A cistern system attached to a 900 t hull and sized for 1000 m3 of
    // floating volume (the shipped hulls are convex; a box counts none).
    CSubmarineCisternSystem* Ballast(TestSubmarine& sub, const char* pszLayout)
    {
        // The hull and the system must be there before AttachComponents runs. SizeFor comes last,
        // so that its explicit volume decides the tank sizes rather than whatever attaching worked
        // out from the box. The returned pointer is good only as long as the submarine lives.
        sub.MakeHull(float3{5.0f, 5.0f, 5.0f}, 900000.0f);
        auto* pSystem = sub.Add<CSubmarineCisternSystem>(pszLayout);
        sub.AttachComponents();
        pSystem->SizeFor(900000.0f, 1000.0f, float3{});
        return pSystem;
    }
};

} // namespace

TEST_F(SubmarinePartsTest, CisternSystemSizesItsTanksFromTheHull)
{
    auto* pSub = new TestSubmarine();
    CSubmarineCisternSystem* pSystem = Ballast(*pSub, "<root><cistern_lever val=\"10\"/>"
                                                      "<min_residual_buoyancy_coefficient val=\"0.02\"/>"
                                                      "<full_tankage_time val=\"40\"/></root>");
    EXPECT_FALSE(pSystem->IsDisabled());
    // 1000 m3 of water weigh 1000000 kg and the hull 900000 kg, so the spare buoyancy is 100000 /
    // 1000000 = 0.1 of the displaced mass. Keeping back the residual 0.02 leaves 0.08 x 1000000 =
    // 80000 kg of ballast.
    EXPECT_NEAR(pSystem->GetMaxCoefficient(), 0.1f, 1e-5f);
    EXPECT_NEAR(pSystem->GetFullBallast(), 80000.0f, 1.0f);
    CSubmarineCistern* pA = pSystem->GetCisternA();
    CSubmarineCistern* pB = pSystem->GetCisternB();
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // Each tank takes half of the 80000 kg. Filling 40000 kg in the described 40 s gives the pump
    // rate of 1000 kg/s.
    for (CSubmarineCistern* p : {pA, pB}) {
        EXPECT_NEAR(p->GetMaxMass(), 40000.0f, 1.0f);
        EXPECT_NEAR(p->GetPumpOutput(), 1000.0f, 0.01f) << "1 t/s each";
        EXPECT_FALSE(p->IsDisabled());
    }
    // Both levers are 10 m long but point opposite ways along z, hence a distance of 20 m. A is
    // the forward tank, which fixes the sign of the torque in the trim test.
    EXPECT_NEAR(pA->GetLever().z - pB->GetLever().z, 20.0f, 1e-4f) << "one forward, one aft";
    // Flooded all the way: both tanks fill at the pump rate, 40 s to full.
    pSystem->SetTrim(-1.0f, 0.0f);
    // A coefficient of -1 asks for far more water than there is room for, so the target is held at
    // the tank's capacity.
    EXPECT_NEAR(pA->GetDesiredMass(), 40000.0f, 1.0f);
    pA->Pump(20.0f);
    EXPECT_NEAR(pA->GetMass(), 20000.0f, 1.0f);
    // Another 30 s at 1000 kg/s would bring the tank to 50000 kg; pumping has to end at the target
    // of 40000 kg.
    pA->Pump(30.0f);
    EXPECT_NEAR(pA->GetMass(), 40000.0f, 1.0f) << "no overshoot";
    // Asking for the whole spare buoyancy leaves no ballast to carry, so the target becomes zero
    // and the same Pump call now empties the tank.
    pSystem->SetTrim(pSystem->GetMaxCoefficient(), 0.0f);
    EXPECT_FLOAT_EQ(pA->GetDesiredMass(), 0.0f) << "blown empty";
    pA->Pump(1000.0f);
    EXPECT_FLOAT_EQ(pA->GetMass(), 0.0f);
    pSub->Release();
}

// With the coefficient 0.05 the ballast is 50 t; a lever of 10 m turns 98.1 kN m
// into 1 t taken from one tank. Targets stay in [0, max_mass] whatever is asked.
TEST_F(SubmarinePartsTest, TrimSplitsTheBallastByTheTorque)
{
    auto* pSub = new TestSubmarine();
    CSubmarineCisternSystem* pSystem = Ballast(*pSub, "<root><cistern_lever val=\"10\"/>"
                                                      "<min_residual_buoyancy_coefficient val=\"0.02\"/>"
                                                      "<full_tankage_time val=\"40\"/></root>");
    // Coefficient 0.05 leaves (0.1 - 0.05) x 1000000 = 50000 kg, or 25000 kg a tank. A torque of
    // 98100 N m over 10 m x 9.81 is 1000 kg, taken from B when positive and from A when negative.
    // The other tank keeps its half, so the total falls instead of water being moved across.
    const struct {
        float fCoefficient;
        float fTorque;
        float fA;
        float fB;
    } kCases[] = {
        {0.05f, 0.0f, 25000.0f, 25000.0f},
        {0.05f, 98100.0f, 25000.0f, 24000.0f},
        {0.05f, -98100.0f, 24000.0f, 25000.0f},
        {0.05f, -1e9f, 0.0f, 25000.0f},   // more than half the ballast can give
        {-5.0f, 0.0f, 40000.0f, 40000.0f}, // asks more than the tanks hold
        {0.5f, 0.0f, 0.0f, 0.0f},          // more buoyancy than the empty hull has
        {0.05f, 1e9f, 25000.0f, 0.0f},     // the torque is held to its maximum
    };
    // The system is reused for all rows, which also shows that a target depends on the latest
    // SetTrim alone and not on the extreme request before it.
    for (const auto& c : kCases) {
        pSystem->SetTrim(c.fCoefficient, c.fTorque);
        EXPECT_NEAR(pSystem->GetCisternA()->GetDesiredMass(), c.fA, 1.0f) << c.fCoefficient << " " << c.fTorque;
        EXPECT_NEAR(pSystem->GetCisternB()->GetDesiredMass(), c.fB, 1.0f) << c.fCoefficient << " " << c.fTorque;
    }
    // The largest torque is one full tank on its lever: 10 x 40000 x 9.81 = 3924000 N m. Divided
    // by the lever and gravity again it is 40000 kg, more than the 25000 kg half, which is why the
    // last row ends with B at zero.
    EXPECT_NEAR(pSystem->GetMaxTorque(), 10.0f * 40000.0f * 9.81f, 1.0f);
    pSub->Release();
}

// Keys a description leaves out are 0: nothing is divided by them.
TEST_F(SubmarinePartsTest, AbsentKeysGiveNoPumpingAndNoTorque)
{
    // The second round also takes away the floating volume, so the displaced mass that the
    // buoyancy share is measured against is zero as well.
    for (const float fVolume : {1000.0f, 0.0f}) {
        auto* pSub = new TestSubmarine();
        pSub->MakeHull(float3{5.0f, 5.0f, 5.0f}, 900000.0f);
        auto* pSystem = pSub->Add<CSubmarineCisternSystem>("<root/>");
        pSub->AttachComponents();
        pSystem->SizeFor(900000.0f, fVolume, float3{});
        // A torque is asked for although the lever is zero. Dividing by that lever would give an
        // infinite mass to shift, which the finite and range checks below would catch.
        pSystem->SetTrim(0.0f, 1e6f);
        for (CSubmarineCistern* p : {pSystem->GetCisternA(), pSystem->GetCisternB()}) {
            ASSERT_NE(p, nullptr);
            EXPECT_FLOAT_EQ(p->GetPumpOutput(), 0.0f);
            EXPECT_TRUE(std::isfinite(p->GetDesiredMass()));
            EXPECT_GE(p->GetDesiredMass(), 0.0f);
            EXPECT_LE(p->GetDesiredMass(), p->GetMaxMass());
            // With no filling time given the pump rate is zero, so even ten seconds of pumping
            // must leave the tank as it was.
            p->Pump(10.0f);
            EXPECT_FLOAT_EQ(p->GetMass(), 0.0f);
        }
        EXPECT_TRUE(std::isfinite(pSystem->GetMaxCoefficient()));
        EXPECT_FLOAT_EQ(pSystem->GetMaxTorque(), 0.0f);
        pSub->Release();
    }
}

// A description's own cistern keeps its numbers inside [0, max_mass].
TEST_F(SubmarinePartsTest, CisternFromDataStaysWithinItsTank)
{
    auto* pSub = new TestSubmarine();
    auto* pCistern = pSub->Add<CSubmarineCistern>(
        "<root><mass val=\"-50\"/><desired_mass val=\"900\"/><max_mass val=\"500\"/><pump_output val=\"-3\"/></root>");
    // Each value breaks its range in its own way: the mass is below empty, the target is above the
    // 500 kg capacity, and the pump rate is negative, which would otherwise drive the tank away
    // from its target.
    EXPECT_FLOAT_EQ(pCistern->GetMass(), 0.0f);
    EXPECT_FLOAT_EQ(pCistern->GetDesiredMass(), 500.0f);
    EXPECT_FLOAT_EQ(pCistern->GetPumpOutput(), 0.0f);
    // The setter has to keep the same range as loading does, since targets also change after the
    // description is read.
    pCistern->SetDesiredMass(-10.0f);
    EXPECT_FLOAT_EQ(pCistern->GetDesiredMass(), 0.0f);
    pSub->Release();
}

TEST_F(SubmarinePartsTest, DepthStabilizatorPushesTowardsItsDepthWithinItsForce)
{
    auto* pSub = new TestSubmarine();
    auto* pKeeper = pSub->Add<CSubmarineDepthStabilizator>("<root><force_coefficient val=\"10\"/></root>");
    pKeeper->SetTargetDepth(10.0f);
    // Depth 10 means height -10, and a positive force pushes up. Half a metre off gives 2.5, which
    // is 10 x 0.5 x 0.5, so the force grows with the square of the error near the target. Two
    // metres off would give 40 by that rule, and the result is held at the coefficient, 10.
    const struct {
        float fHeight;
        float fForce;
    } kCases[] = {{-12.0f, 10.0f}, {-10.5f, 2.5f}, {-10.0f, 0.0f}, {-9.5f, -2.5f}, {-8.0f, -10.0f}, {0.0f, -10.0f}};
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(pKeeper->ForceAt(c.fHeight), c.fForce) << c.fHeight;
    // NaN fails every ordinary comparison, so a plain range limit could let it through to the
    // physics; the expected answer is no force.
    EXPECT_FLOAT_EQ(pKeeper->ForceAt(NAN), 0.0f);
    pSub->Release();
}

TEST_F(SubmarinePartsTest, StabilizatorTurnsTheBowAndTheBeamLevel)
{
    auto* pSub = new TestSubmarine();
    auto* pLevel = pSub->Add<CSubmarineStabilizator>("<root><torque_coefficient val=\"2\"/></root>");
    // The three inertias differ, so a torque scaled by the wrong axis gives a wrong number instead
    // of passing by chance.
    const float3 vcInertia{3.0f, 4.0f, 5.0f};
    const float a = 0.3f;
    // Bow up by a (about -x), then heeled by a (about z).
    const float4x3 mxPitched(MatrixRotationX3x3(-a), float3{});
    const float4x3 mxHeeled(MatrixRotationZ3x3(a), float3{});
    // With no flags set the part must stay idle even though the hull is pitched.
    pLevel->SetStabilization(float3{}, 0);
    EXPECT_FLOAT_EQ(LengthSq(pLevel->TorqueFor(mxPitched, vcInertia)), 0.0f) << "off";
    pLevel->SetStabilization(float3{}, CSubmarineStabilizator::kLevelBow);
    EXPECT_FLOAT_EQ(LengthSq(pLevel->TorqueFor(float4x3::Identity(), vcInertia)), 0.0f) << "level already";
    const float3 T = pLevel->TorqueFor(mxPitched, vcInertia);
    // The size is coefficient x sine of the tilt x inertia: 2 x 0.2955 x 3 is about 1.77. The sign
    // is left out here and checked by its effect below.
    EXPECT_NEAR(std::fabs(T.x), 2.0f * std::sin(a) * 3.0f, 1e-4f) << "scaled by the inertia about x";
    EXPECT_NEAR(T.y, 0.0f, 1e-5f);
    // The torque brings the bow down: turning by it lowers the bow axis.
    const float3 vcTurned = TransformDirection(float3{0.0f, 0.0f, 1.0f},
                                               float4x3(MatrixRotationX3x3(T.x > 0 ? 0.05f : -0.05f), float3{}) * mxPitched);
    // Row 2 is the bow axis, so its y tells how far the bow points up. A turn of 0.05 in the
    // direction of the torque must make that y smaller; a torque of the wrong sign would raise it.
    EXPECT_LT(vcTurned.y, mxPitched.Row(2).y);
    EXPECT_FLOAT_EQ(LengthSq(pLevel->TorqueFor(mxHeeled, vcInertia)), 0.0f) << "the beam is not levelled by flag 1";
    pLevel->SetStabilization(float3{}, CSubmarineStabilizator::kLevelBow | CSubmarineStabilizator::kLevelBeam);
    // Once the beam flag is added the same heel gives a torque about z, 2 x 0.2955 x 5, or about
    // 2.96.
    EXPECT_NEAR(std::fabs(pLevel->TorqueFor(mxHeeled, vcInertia).z), 2.0f * std::sin(a) * 5.0f, 1e-4f);
    pSub->Release();
}

// The plate of a 4 m2 blade: 2 m across, 4 m along; its force opposes the
// water crossing it, times the wet share, and nothing while dry, at rest or
// edge-on.
TEST_F(SubmarinePartsTest, DepthRudderLiftsOnlyWetAndAcrossTheFlow)
{
    auto* pSub = new TestSubmarine();
    auto* pPlane = pSub->Add<CSubmarineDepthRudder>(
        "<root><square val=\"4\"/><shape_k val=\"0.5\"/><axis_direction><x val=\"-3\"/><y val=\"0\"/>"
        "<z val=\"2\"/></axis_direction></root>");
    EXPECT_FLOAT_EQ(pPlane->GetPlateWidth(), 2.0f);
    EXPECT_FLOAT_EQ(pPlane->GetPlateLength(), 4.0f);
    // Only the signs of the described axis count: -3 becomes -1, 2 becomes 1, and a zero component
    // becomes 1, so no direction is left without a side.
    EXPECT_EQ(pPlane->GetAxisDirection(), (float3{-1.0f, 1.0f, 1.0f}));
    float3 p0, p1, p2;
    // The corners follow the axis signs: x is -1, so the 2 m width runs towards -x, while the 4 m
    // length runs aft along -z.
    pPlane->PlateTriangle(float4x3::Identity(), p0, p1, p2);
    EXPECT_EQ(p1, (float3{-2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(p2, (float3{0.0f, 0.0f, -4.0f}));
    const float4x3 mxLevel = float4x3::Identity();
    // Sinking at 2 m/s when fully wet gives 2 x 2 x 4 x 0.5 = 8 upwards, and half wet gives 4.
    // Flow along z runs in the plane of the level plate and crosses nothing. The NaN row must give
    // zero instead of passing NaN into the force.
    const struct {
        float3 v;
        float fWet;
        float3 F;
    } kCases[] = {
        {{0.0f, -2.0f, 0.0f}, 1.0f, {0.0f, 2.0f * 2.0f * 4.0f * 0.5f, 0.0f}},
        {{0.0f, -2.0f, 0.0f}, 0.5f, {0.0f, 2.0f * 2.0f * 4.0f * 0.5f * 0.5f, 0.0f}},
        {{0.0f, -2.0f, 0.0f}, 0.0f, {}}, // dry
        {{0.0f, 0.0f, 0.0f}, 1.0f, {}},  // at rest
        {{0.0f, 0.0f, 5.0f}, 1.0f, {}},  // edge-on
        {{NAN, 0.0f, 0.0f}, 1.0f, {}},
    };
    for (const auto& c : kCases) {
        const float3 F = pPlane->Lift(mxLevel, c.v, c.fWet);
        EXPECT_NEAR(F.x, c.F.x, 1e-4f);
        EXPECT_NEAR(F.y, c.F.y, 1e-4f) << c.v.y << " " << c.fWet;
        EXPECT_NEAR(F.z, c.F.z, 1e-4f);
    }
    pSub->Release();
}

TEST_F(SubmarinePartsTest, DepthRudderBladeFollowsItsSectionInvertedOrNot)
{
    auto* pSub = new TestSubmarine();
    auto* pGear = pSub->Add<CNavalDepthRoolSection>(
        "<root><name>planes</name><min_angle val=\"-20\"/><max_angle val=\"20\"/><rotation_speed val=\"100\"/></root>");
    auto* pFlat = pSub->Add<CNavalDepthRoolSection>("<root><name>flat</name></root>");
    auto* pPlane = pSub->Add<CSubmarineDepthRudder>("<root><square val=\"1\"/><rool_section>PLANES</rool_section></root>");
    pSub->AttachComponents();
    EXPECT_EQ(pPlane->GetSection(), pGear) << "found without case";
    // The pose is the section's angle as a share of its range: angle 0 in -20 to 20 is 20 / 40 =
    // 0.5.
    EXPECT_FLOAT_EQ(pPlane->GetBladePose(), 0.5f);
    pGear->SetTargetAngle(20.0f);
    // At a rotation speed of 100, one second is more than enough to turn the section by 20, so the
    // blade is at its limit after this single step.
    pGear->OnPhysicsStep(1.0f);
    EXPECT_FLOAT_EQ(pPlane->GetBladePose(), 1.0f);
    // Inverting takes the share from the other end, 1 - 1 = 0, and at that end the expected pose
    // is kStartPose.
    pPlane->SetInvert(true);
    EXPECT_FLOAT_EQ(pPlane->GetBladePose(), CSubmarineDepthRudder::kStartPose) << "inverted at the upper limit";
    // This section describes no limits, so its range is zero and an angle cannot be turned into a
    // share by dividing.
    pPlane->SetSection(pFlat);
    EXPECT_FLOAT_EQ(pPlane->GetBladePose(), CSubmarineDepthRudder::kStartPose) << "a section without a range";
    pPlane->SetSection(nullptr);
    EXPECT_FLOAT_EQ(pPlane->GetBladePose(), 1.0f) << "no section, inverted";
    pSub->Release();
}

// Power 3600 for one second moves the charge by 0.001 x the rate; the charge
// stays in [0, capacity].
TEST_F(SubmarinePartsTest, BatteryDrainsOnTheElectricDriveAndChargesOnTheDiesels)
{
    auto* pSub = new TestSubmarine();
    auto* pBattery =
        pSub->Add<CSubmarineAccumulator>("<root><name>battery</name><charge_capacity val=\"10\"/>"
                                         "<battery_charge val=\"50\"/></root>");
    EXPECT_FLOAT_EQ(pBattery->GetCharge(), 10.0f) << "a charge above the capacity is cut";
    pSub->Add<CNavalFuelTank>("<root><name>tank</name><capacity val=\"1000\"/><fuel_level val=\"1000\"/></root>");
    auto* pEngine = pSub->Add<CSubmarineMachineSection>(
        "<root><name>engine</name><max_speed val=\"10\"/><drive_gear val=\"360\"/><acceleration val=\"1000000\"/>"
        "<fuel_tank>tank</fuel_tank><accumulator>Battery</accumulator><charge_consumption val=\"2000\"/><charge_recovery val=\"1000\"/></root>");
    pSub->AttachComponents();
    // The engine asks for "Battery" and the part is called "battery", so the link depends on a
    // comparison without case. It is asserted because the steps below read the charge through this
    // battery.
    ASSERT_EQ(pEngine->GetAccumulator(), pBattery);
    pEngine->SetOrderImmediate(1, 3600.0f);
    pEngine->SetElectricDrive(true);
    EXPECT_TRUE(pEngine->IsElectricDrive());
    // Consumption 2000 x 0.001 takes 2 from the charge of 10.
    pEngine->OnSubmarineStep(1.0f);
    EXPECT_NEAR(pBattery->GetCharge(), 8.0f, 1e-4f);
    // Ten more steps ask for 20 in total while only 8 are left, so the charge must stop at zero.
    for (int i = 0; i < 10; ++i)
        pEngine->OnSubmarineStep(1.0f);
    EXPECT_FLOAT_EQ(pBattery->GetCharge(), 0.0f) << "never below empty";
    pEngine->SetElectricDrive(false);
    // Back on the diesels the recovery rate counts instead: 1000 x 0.001 adds 1 in a second.
    pEngine->OnSubmarineStep(1.0f);
    EXPECT_NEAR(pBattery->GetCharge(), 1.0f, 1e-4f);
    for (int i = 0; i < 20; ++i)
        pEngine->OnSubmarineStep(1.0f);
    EXPECT_FLOAT_EQ(pBattery->GetCharge(), 10.0f) << "never above the capacity";
    // A negative step would turn charging into draining, and a NaN step would spoil the charge for
    // good. These steps must change nothing.
    for (float fStep : {-1.0f, NAN, 0.0f}) {
        pEngine->OnSubmarineStep(fStep);
        EXPECT_FLOAT_EQ(pBattery->GetCharge(), 10.0f) << fStep;
    }
    // The charge is part of the saved state.
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    pBattery->SetCharge(4.0f);
    pBattery->TransferState(&state);
    // The charge is changed between saving and loading, so that reading back 4 proves the value
    // came from the state and not from the battery itself.
    pBattery->SetCharge(7.0f);
    state.SetDirection(SaveLoadSystem::State::Load);
    pBattery->TransferState(&state);
    EXPECT_FLOAT_EQ(pBattery->GetCharge(), 4.0f);
    pSub->Release();
}

// Every part kind of a submarine is inert on a vessel of another kind.
TEST_F(SubmarinePartsTest, PartsOnASurfaceVesselDisableThemselves)
{
    // A plain CNavalObject is not a submarine, and each part is attached by hand, so the refusal
    // is tested in every AttachToOwner separately.
    auto* pVessel = new CNavalObject();
    auto* pSystem = new CSubmarineCisternSystem(pVessel);
    auto* pKeeper = new CSubmarineDepthStabilizator(pVessel);
    auto* pLevel = new CSubmarineStabilizator(pVessel);
    auto* pPlane = new CSubmarineDepthRudder(pVessel);
    auto* pCistern = new CSubmarineCistern(pVessel);
    pSystem->AttachToOwner();
    pKeeper->AttachToOwner();
    pLevel->AttachToOwner();
    pPlane->AttachToOwner();
    pCistern->AttachToOwner();
    EXPECT_TRUE(pSystem->IsDisabled());
    EXPECT_EQ(pSystem->GetCisternA(), nullptr);
    EXPECT_TRUE(pKeeper->IsDisabled());
    EXPECT_TRUE(pLevel->IsDisabled());
    EXPECT_TRUE(pPlane->IsDisabled());
    EXPECT_TRUE(pCistern->IsDisabled());
    // Parts that ended without a parent have nobody to release them and are released here. This
    // must come before the vessel's release, after which a part that does have a parent may be
    // gone and could not be asked.
    for (CAbstract3DObject* p : {static_cast<CAbstract3DObject*>(pPlane), static_cast<CAbstract3DObject*>(pCistern)})
        if (!p->GetParent())
            p->Release();
    pVessel->Release();
}

namespace {

// The bubble row with the shipped particle effects.
class BubbleEmitterTest : public SubmarineFixture {
protected:
    // KORVANE_BIN must be set and point to a directory that holds gamedata/PARTICLES. The base
    // set-up goes first because the copy needs its data directory, and the effects are loaded
    // before the system is published, so nobody can find it half filled.
    void SetUp() override
    {
        SubmarineFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_particles.Load();
        ParticleServices::Set(&m_particles);
    }
    // The base tear-down runs while the particle service is still set. The service pointer is then
    // cleared before the effects are released, so it does not keep naming an emptied system.
    void TearDown() override
    {
        SubmarineFixture::TearDown();
        ParticleServices::Set(nullptr);
        m_particles.ReleaseAll();
    }
    ParticleSystem m_particles;
};

} // namespace

// Locators numbered from first - 1 to last - 1, through a number pattern only.
TEST_F(BubbleEmitterTest, LocatorNamesRunFromFirstLessOneToLastLessOne)
{
    // The range 1 to 4 gives last - first + 1 = 4 names, 00 to 03. A first index of 0 gives none,
    // since 0 - 1 would wrap in an unsigned number. Patterns with %s, %n, two numbers or no number
    // are refused, because printf-style formatting would take the index as an address or read an
    // argument that was not passed.
    const struct {
        const char* pszPattern;
        uint32_t dwFirst;
        uint32_t dwLast;
        std::vector<std::string> names;
    } kCases[] = {
        {"bubble_%02d", 1, 4, {"bubble_00", "bubble_01", "bubble_02", "bubble_03"}},
        {"b%d", 3, 3, {"b2"}},
        {"b%d", 0, 4, {}},
        {"b%d", 5, 4, {}},
        {"b%s", 1, 2, {}},
        {"b%n", 1, 2, {}},
        {"b%d%d", 1, 2, {}},
        {"b", 1, 2, {}},
    };
    for (const auto& c : kCases) {
        const ARRAY<StringA> names = CNavalBubbleEmitter::LocatorNames(StringA(c.pszPattern), c.dwFirst, c.dwLast);
        std::vector<std::string> got;
        for (const StringA& s : names)
            got.emplace_back(s.c_str());
        EXPECT_EQ(got, c.names) << c.pszPattern << " " << c.dwFirst << ".." << c.dwLast;
    }
    // A description could ask for billions of locators, so the count is cut at kMaxEmitters before
    // the list grows to that size.
    EXPECT_EQ(CNavalBubbleEmitter::LocatorNames(StringA("b%d"), 1, 4000000000u).GetSize(),
              CNavalBubbleEmitter::kMaxEmitters);
}

TEST_F(BubbleEmitterTest, EmittersStartTogetherAndStopTogether)
{
    auto* pSub = new TestSubmarine(2);
    auto* pBubbles = pSub->Add<CNavalBubbleEmitter>(
        "<root><name>b</name><hull_part val=\"1\"/><emitter>sinking_bubbles</emitter>"
        "<locator_sequence>bubble_%02d</locator_sequence><first_locator_index val=\"1\"/>"
        "<last_locator_index val=\"4\"/></root>");
    ASSERT_EQ(pBubbles->GetEmitterCount(), 4u);
    // The start time is compared only for running emitters; for stopped ones the second argument
    // is ignored. An ASSERT in here leaves the lambda only, not the test.
    const auto expectAll = [&](bool bActive, float fStart) {
        for (uint32_t i = 0; i < pBubbles->GetEmitterCount(); ++i) {
            CParticleEmitter* p = pBubbles->GetEmitter(i);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->IsActive(), bActive) << i;
            if (bActive) {
                EXPECT_FLOAT_EQ(p->GetStartTime(), fStart) << i;
            }
            EXPECT_EQ(p->GetParent(), pSub->GetHullPartObject(1)) << "on its hull part";
        }
    };
    expectAll(false, 0.0f);
    EXPECT_TRUE(pBubbles->IsStopped());
    CurrentFrame().fGameTime = 10.0f;
    pBubbles->Start();
    expectAll(true, 10.0f);
    CurrentFrame().fGameTime = 12.0f;
    // Starting a row that already runs restarts it: each emitter takes the new time 12 instead of
    // keeping 10.
    pBubbles->Start();
    expectAll(true, 12.0f);
    pBubbles->Stop();
    EXPECT_TRUE(pBubbles->IsStopped());
    expectAll(false, 0.0f);
    pSub->Release();
}

TEST_F(BubbleEmitterTest, BadHullPartOrPatternMakesNoEmitters)
{
    auto* pSub = new TestSubmarine(1);
    // The submarine has a single hull part, so number 7 does not exist. The second description
    // names no hull part and fails on its pattern alone.
    const char* kBad[] = {
        "<root><name>far</name><hull_part val=\"7\"/><emitter>sinking_bubbles</emitter>"
        "<locator_sequence>b%d</locator_sequence><first_locator_index val=\"1\"/><last_locator_index val=\"4\"/></root>",
        "<root><name>s</name><emitter>sinking_bubbles</emitter><locator_sequence>b%s</locator_sequence>"
        "<first_locator_index val=\"1\"/><last_locator_index val=\"4\"/></root>",
    };
    for (const char* pszXml : kBad) {
        auto* pBubbles = pSub->Add<CNavalBubbleEmitter>(pszXml);
        EXPECT_EQ(pBubbles->GetEmitterCount(), 0u) << pszXml;
        // A refused row stays on the vessel and still gets orders, so both calls must cope with
        // having no emitters.
        pBubbles->Start();
        pBubbles->Stop();
    }
    EXPECT_TRUE(m_log.Contains("names hull part 7"));
    EXPECT_TRUE(m_log.Contains("b%s"));
    pSub->Release();
}
