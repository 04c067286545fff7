// An aircraft's part tree read from its description: the kinds its lists
// may hold, the physical record, meshes hung at their locators, the
// buoyancy box, gadgets, and what a loose part does when it strikes a ship
// or sinks beside its parent on the water.
#include "AirPlanePartFixture.h"

#include "aircraft/CAerofoil.h"
#include "aircraft/CAileron.h"
#include "aircraft/CAirPlaneGadget.h"
#include "aircraft/CFlap.h"
#include "aircraft/CPropulsor.h"
#include "physics/BuoyancyMesh.h"
#include "physics/PhysShape.h"
#include "platform/rigid/Actor.h"
#include "world/CGameObject.h"

#include <cmath>
#include <string>

namespace airtest {

namespace {

using Part = CAirPlane::CPart;

// The transport's bow carries the main part's locators; a lifeboat is the
// wing, a hatch the gadgets.
const std::string kTree = R"(<root><name>plane</name><initial_hp val="100"/>
<part_main><clsid>CPart</clsid><name>body</name><initial_hp val="100"/>
  <mesh>NAVALS/Transport/bow.vq</mesh>
  <phys_model><file_name>NAVALS/Transport/boat_phys.pvq</file_name></phys_model>
  <phys_params>
    <area_of_cut><x val="2"/><y val="3"/><z val="4"/></area_of_cut>
    <linear_drag_coeff><x val="1"/><y val="0.5"/><z val="0.25"/></linear_drag_coeff>
    <angular_drag_coeff><x val="2"/><y val="1"/><z val="3"/></angular_drag_coeff>
    <flood_speed val="2"/>
  </phys_params>
  <destruction_effect>no_such_effect</destruction_effect>
  <people><clsid>CPart</clsid><name>wing</name><joint_locator>boat_port</joint_locator>
    <mesh>NAVALS/Transport/boat.vq</mesh>
    <phys_params><material>Wood</material></phys_params></people>
  <people><clsid>cpart</clsid><name>wrong_case</name></people>
  <people><clsid>CPart</clsid><name>tail</name><joint_locator>no_such_node</joint_locator></people>
  <component><clsid>CSail</clsid><name>not_built_here</name></component>
  <component><clsid>CGadget</clsid><name>loose_hatch</name><mesh>NAVALS/Transport/hatch.vq</mesh>
    <joint_locator>hatch_port</joint_locator><breakable val="1"/></component>
  <component><clsid>CGadget</clsid><name>fixed_hatch</name><mesh>NAVALS/Transport/hatch.vq</mesh></component>
  <component><clsid>CGadget</clsid><name>no_mesh</name><ani>Default</ani></component>
</part_main>
<cruise_manual><clsid>SPlaneManual</clsid><speed val="60"/></cruise_manual></root>)";

// Looks the component up by name and casts it, so a missing name and a component of another kind
// both give null. The tests use most results unchecked, so the names they pass must stay in kTree
// as CGadget entries.
CAirPlane::CPart::CGadget* Gadget(const Part& part, const char* pszName)
{
    return dynamic_cast<CAirPlane::CPart::CGadget*>(part.FindComponent(StringA(pszName)));
}

// Compares axis by axis against an absolute tolerance. A NaN makes its comparison false, so a
// broken value can't pass as near.
bool Near(const float3& a, const float3& b, float fTolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) < fTolerance && std::fabs(a.y - b.y) < fTolerance && std::fabs(a.z - b.z) < fTolerance;
}

} // namespace

using AirPlanePartLoadTest = AirPlanePartFixture;

// The tail stands after the wrong-case entry and the three gadgets stand after CSail, so a reader
// that stopped at the first kind it doesn't know would fail both counts.
TEST_F(AirPlanePartLoadTest, TheTreeKeepsTheKindsItKnowsAndSkipsEveryOtherEntryWithoutLosingTheRest)
{
    CAirPlane* pAirPlane = Loaded<CAirPlane>(kTree);
    Part* pMain = pAirPlane->GetMainPart();
    ASSERT_NE(pMain, nullptr);
    ASSERT_EQ(pMain->GetChildParts().GetSize(), 2u) << "the wrong-case entry is skipped, the tail still read";
    EXPECT_EQ(pMain->GetChildParts()[0]->GetName(), StringA("wing"));
    EXPECT_EQ(pMain->GetChildParts()[1]->GetName(), StringA("tail"));
    const ARRAY<CAirPlaneComponent*>& components = pMain->GetOwnComponents();
    ASSERT_EQ(components.GetSize(), 3u) << "the kind not built here is skipped";
    EXPECT_EQ(components[0]->GetName(), StringA("loose_hatch"));
    EXPECT_TRUE(Gadget(*pMain, "loose_hatch")->IsGadgetBreakable()) << "one element sets both values";
    EXPECT_EQ(Gadget(*pMain, "loose_hatch")->m_bBreakable, 1);
    EXPECT_FALSE(Gadget(*pMain, "fixed_hatch")->IsGadgetBreakable());
    EXPECT_EQ(Gadget(*pMain, "no_mesh")->GetMesh(), nullptr) << "an animation without a mesh plays nothing";

    const Part::SPhysParams& p = pMain->PhysParams();
    // Each linear value is the cut area times its coefficient: 2 * 1, 3 * 0.5 and 4 * 0.25.
    EXPECT_TRUE(Near(p.m_vcLinearDrag, {2.0f, 1.5f, 1.0f}));
    // An angular coefficient is scaled by the mean cut area of the two other axes. With areas 2, 3
    // and 4, x takes (3 + 4) / 2 = 3.5, y takes (2 + 4) / 2 = 3 and z takes (2 + 3) / 2 = 2.5,
    // which gives 7, 3 and 7.5.
    EXPECT_TRUE(Near(p.m_vcAngularDrag, {2.0f * 3.5f, 1.0f * 3.0f, 3.0f * 2.5f}));
    EXPECT_FLOAT_EQ(p.m_fFloodSpeed, 2.0f);
    EXPECT_EQ(p.m_sMaterial, StringA("Metal")) << "an empty material";
    EXPECT_EQ(pMain->GetChildParts()[0]->PhysParams().m_sMaterial, StringA("Wood"));
    EXPECT_EQ(pMain->GetDestructionEffect(), StringA("no_such_effect"));
    pAirPlane->Release();
}

// A locator names a node in the parent's mesh, so the bow gives the frames of the wing and the
// loose hatch. Without a usable name the entry is kept and takes the mesh's own frame: the tail
// names an unknown node, the fixed hatch names none.
TEST_F(AirPlanePartLoadTest, PartsHangAtTheirLocatorsAndComponentsTakeTheirNodeOrTheMeshItself)
{
    CAirPlane* pAirPlane = Loaded<CAirPlane>(kTree);
    Part* pMain = pAirPlane->GetMainPart();
    ASSERT_NE(pMain->GetMesh(), nullptr);
    Part* pWing = pMain->GetChildParts()[0];
    Part* pTail = pMain->GetChildParts()[1];
    // Confirms first that the mesh has the node. Without it the wing would fall back like the
    // tail, and a change in the asset would look like a mounting error.
    const int nBoat = pMain->GetMesh()->FindNode(StringA("boat_port"));
    ASSERT_GE(nBoat, 0);
    EXPECT_TRUE(Near(pWing->MountMatrix().Translation(), {-9.5f, 6.0f, 15.0f})) << "the bow's boat locator";
    EXPECT_TRUE(Near(pTail->MountMatrix().Translation(), {})) << "an unknown node: the mesh's own frame";
    ASSERT_NE(pWing->GetMesh(), nullptr);
    EXPECT_EQ(pWing->GetMesh()->GetParent(), pMain->GetMesh()) << "the wing's mesh rides on the body's";
    EXPECT_EQ(pWing->GetParent(), pMain);

    const CAirPlaneComponent* pLoose = Gadget(*pMain, "loose_hatch");
    EXPECT_TRUE(Near(pLoose->GetLocatorMatrix().Translation(), {-5.5f, 4.0f, 24.0f}));
    EXPECT_TRUE(Gadget(*pMain, "fixed_hatch")->GetLocatorMatrix() == pMain->GetMesh()->GetLocalMatrix());
    EXPECT_EQ(Gadget(*pMain, "fixed_hatch")->GetMesh()->GetParent(), pMain->GetMesh());
    EXPECT_EQ(Gadget(*pMain, "loose_hatch")->GetPart(), pMain);
    pAirPlane->Release();
}

// The hull is the mesh box with a fifth of its size cut from both ends of each axis, so it keeps
// the centre and three fifths of the extent. An axis from 0 to 10 gives a hull from 2 to 8 and a
// buoyancy box of 6, a full extent and not a half one.
TEST_F(AirPlanePartLoadTest, ABodyWithAMeshFloatsOnTheMiddleThreeFifthsOfItsMeshBox)
{
    CAirPlane* pAirPlane = Loaded<CAirPlane>(kTree);
    Part* pMain = pAirPlane->GetMainPart();
    CPhysActor* pActor = pMain->GetActor();
    ASSERT_NE(pActor, nullptr);
    ASSERT_NE(pActor->GetBuoyancyMesh(), nullptr);
    EXPECT_NE(pActor->GetBuoyancySolveFlags() & CPhysActor::Hull, 0u);
    const AABB& mesh = pMain->GetMesh()->GetMeshBox();
    const float3 vcSize = mesh.m_vcMax - mesh.m_vcMin;
    EXPECT_TRUE(Near(pMain->GetBuoyancyBox(), vcSize * 0.6f, 1e-3f));
    AABB hull;
    pActor->GetBuoyancyMesh()->GetLocalBounds(hull);
    EXPECT_TRUE(Near(hull.m_vcMin, mesh.m_vcMin + vcSize * 0.2f, 1e-3f));
    EXPECT_TRUE(Near(hull.m_vcMax, mesh.m_vcMax - vcSize * 0.2f, 1e-3f));
    EXPECT_TRUE(Near(pMain->GetChildParts()[1]->GetBuoyancyBox(), {})) << "no mesh, no body: no box";
    pAirPlane->Release();
}

// Separating leaves the gadget's mesh in place; the part's next update takes it away. Both hatches
// use the same mesh file and sit on the same part, and only the loose one carries the breakable
// element.
TEST_F(AirPlanePartLoadTest, ABreakableGadgetIsGoneOneUpdateAfterItsPartLeftAndAFixedOneStays)
{
    CAirPlane* pAirPlane = FromText<CAirPlane>(kTree);
    Part* pMain = pAirPlane->GetMainPart();
    Frames(1);
    ASSERT_NE(Gadget(*pMain, "loose_hatch")->GetMesh(), nullptr) << "attached: the mesh stays";
    pMain->Separate();
    EXPECT_NE(Gadget(*pMain, "loose_hatch")->GetMesh(), nullptr) << "not before the update";
    // Called directly and not through Frames, so exactly one update lies between the two checks on
    // the loose hatch.
    pMain->Update(float4x3::Identity());
    EXPECT_EQ(Gadget(*pMain, "loose_hatch")->GetMesh(), nullptr);
    EXPECT_NE(Gadget(*pMain, "fixed_hatch")->GetMesh(), nullptr);
}

} // namespace airtest

namespace airtest {

using AirPlanePartSinkTest = AirPlanePartFixture;

// At a height of 2 a broken part isn't let go: the wing's damage breaks the main part as well, and
// the main part's body then follows its sinking pose. The test compares that pose one frame after
// the damage with the pose 60 frames later.
TEST_F(AirPlanePartSinkTest, APartBrokenOnTheWaterSinksDriftingAndTiltingWithItsParent)
{
    BoxPart* pMain = MainAt(2.0f);
    BoxPart* pWing = Mount(pMain, 10.0f, 2.0f);
    Fall(pMain);
    // Given before the break, since the drift along x checked below has to come from motion the
    // parent already had.
    pMain->GetActor()->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    pMain->SetOnWater(true);
    pWing->SetOnWater(true);
    pWing->TakeDamage(1000.0f, {});
    Frames(1);
    ASSERT_TRUE(pMain->IsBroken()) << "low down the parent sinks with the part";
    // Held by value, as the pose goes on changing during the 60 frames and the checks need its
    // earlier state.
    const float4x3 start = pMain->GetSinkingPose();
    Frames(60);
    const float4x3& now = pMain->GetSinkingPose();
    EXPECT_LT(now.Translation().y, start.Translation().y) << "going down";
    EXPECT_GT(now.Translation().x, start.Translation().x) << "drifting the way it moved";
    // Row 1 is the up axis. Its y is 1 while the part is level and drops with a tilt to any side;
    // the margin keeps rounding from passing as a tilt.
    EXPECT_LT(std::fabs(now.Row(1).y), 1.0f - 1e-7f) << "tilting";
    const float3 vcBody = pMain->GetActor()->GetGlobalPose().Translation();
    EXPECT_TRUE(Near(vcBody, now.Translation(), 1e-2f)) << "the body follows the sinking pose";
    // The axis rows need their own check for NaN and infinity; a NaN in the translation would
    // already have failed the comparisons above.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(now.Row(i).x) && std::isfinite(now.Row(i).y) && std::isfinite(now.Row(i).z));
}

} // namespace airtest

namespace airtest {

using AirPlanePartThreadTest = AirPlanePartFixture;

// The physics callbacks run on a worker; the scene graph changes on the
// main thread after the join.
TEST_F(AirPlanePartThreadTest, ATreeFallsAndLosesAPartWithItsStepsOnAWorker)
{
    BoxPart* pMain = MainAt(200.0f);
    BoxPart* pWing = Mount(pMain, 10.0f, 2.0f);
    BoxPart* pTip = Mount(pWing, 5.0f, 1.5f);
    pTip->PhysParams().m_fFallingPropulsion = 50.0f;
    // Limits this high keep the joints from giving way under load, so the damage below is what
    // breaks the wing off.
    for (BoxPart* pPart : {pWing, pTip})
        pPart->PhysParams().m_fBreakForce = pPart->PhysParams().m_fBreakTorque = 1e9f;
    Fall(pMain);
    FramesOnWorker(3);
    // Dealt between two runs of frames, so it doesn't meet a step on the worker. The wing leaves
    // the tree in the frames that follow, and at this height it leaves without its parent.
    pWing->TakeDamage(1000.0f, {});
    FramesOnWorker(3);
    EXPECT_EQ(pWing->GetParent(), m_pRoot) << "loose at the scene root";
    EXPECT_TRUE(pMain->GetChildParts().IsEmpty());
    EXPECT_EQ(pTip->GetParent(), pWing) << "the tip stays on its wing";
    FramesOnWorker(3);
    EXPECT_LT(pWing->GetLocalMatrix().Translation().y, 200.0f) << "falling on its own body";
}

} // namespace airtest


namespace airtest {

using ShippedSeaplaneTreeTest = AirPlanePartFixture;

// The numbers here mirror the shipped description: moving a locator or changing a mass there means
// changing them here too.
TEST_F(ShippedSeaplaneTreeTest, TheSeaplaneCarriesItsWingTailAndPropellerOnBodiesAtTheirLocators)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    Part* pMain = pAirPlane->GetMainPart();
    ASSERT_NE(pMain, nullptr);
    ASSERT_NE(pMain->GetMesh(), nullptr);
    ASSERT_EQ(pMain->GetChildParts().GetSize(), 2u);
    Part* pWing = pMain->GetChildParts()[0];
    Part* pTail = pMain->GetChildParts()[1];
    for (const Part* pPart : {pMain, pWing, pTail}) {
        SCOPED_TRACE(pPart->GetName().c_str());
        ASSERT_NE(pPart->GetActor(), nullptr);
        EXPECT_NE(pPart->GetMesh(), nullptr);
        EXPECT_NE(pPart->GetActor()->GetBuoyancyMesh(), nullptr);
        EXPECT_EQ(pPart->GetActor()->GetCollisionGroup(), PhysicsAPI::GROUP_AIR);
        ASSERT_GT(pPart->GetActor()->GetShapeCount(), 0u);
        EXPECT_EQ(pPart->GetActor()->GetShape(0)->GetSDKShape()->getGroup(), PhysicsAPI::GROUP_AIR)
            << "its shape collides as an aircraft's";
    }
    EXPECT_TRUE(Near(pWing->MountMatrix().Translation(), {0.0f, 0.7f, 1.0f}));
    EXPECT_TRUE(Near(pTail->MountMatrix().Translation(), {0.0f, 0.0f, -5.5f}));
    EXPECT_NEAR(pMain->PhysParams().m_fTreeMass, 1780.0f, 1.0f) << "fuselage, wing and tail";
    const auto* pPropeller = dynamic_cast<CAirPlane::CPart::CPropulsor*>(pMain->FindComponent(StringA("propeller")));
    ASSERT_NE(pPropeller, nullptr);
    // Each look has a mesh of its own, present before it is needed; at rest the still one is the
    // mesh hung on the fuselage.
    for (auto eKind : {CPropulsor::SHOWN_STILL, CPropulsor::SHOWN_RUNNING, CPropulsor::SHOWN_BENT})
        EXPECT_NE(pPropeller->GetMeshOf(eKind), nullptr) << eKind;
    EXPECT_EQ(pPropeller->GetShown(), CPropulsor::SHOWN_STILL);
    EXPECT_EQ(pPropeller->GetShownMesh()->GetParent(), pMain->GetMesh()) << "shown on the nose";
    EXPECT_NEAR(pPropeller->GetLocatorMatrix().Translation().z, 5.6f, 1e-4f);
    // The surfaces ride on the wing and the tail.
    EXPECT_NE(dynamic_cast<CAerofoil*>(pWing->FindComponent(StringA("lift"))), nullptr);
    EXPECT_NE(dynamic_cast<CAileron*>(pWing->FindComponent(StringA("ailerons"))), nullptr);
    EXPECT_NE(dynamic_cast<CFlap*>(pWing->FindComponent(StringA("flaps"))), nullptr);
    EXPECT_NE(dynamic_cast<CPlane*>(pTail->FindComponent(StringA("fin"))), nullptr);
    EXPECT_NE(dynamic_cast<CElevator*>(pTail->FindComponent(StringA("elevator"))), nullptr);
    EXPECT_NE(dynamic_cast<CRudder*>(pTail->FindComponent(StringA("rudder"))), nullptr);
    EXPECT_TRUE(pMain->IsSuspended()) << "asleep until the aircraft enters the world";
    pAirPlane->Release();
}

} // namespace airtest

#include "weapons/CExplosion.h"

namespace airtest {

using SeaplaneBlastTest = AirPlanePartFixture;

// The blast sits 7 ahead of the fuselage along z, beyond the propeller at 5.6. The tail is mounted
// at -5.5, about 7 + 5.5 = 12.5 from the centre. The test rests on the explosion reaching the
// fuselage but not that far back, so its power and place must be changed together.
TEST_F(SeaplaneBlastTest, AnExplosionBesideAFallingSeaplaneDamagesThePartsItReaches)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 300.0f, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pAirPlane);
    pAirPlane->SetFlightStateFalling();
    Frames(2);
    Part* pMain = pAirPlane->GetMainPart();
    ASSERT_FALSE(pMain->IsKinematic()) << "falling on its own bodies";
    Part* pTail = pMain->GetChildParts()[1];
    // Taken once the fall has begun, so the comparison at the end covers just the frames of the
    // blast.
    const float fTailHP = pTail->GetHP();
    const float3 vcNose = pMain->GetActor()->GetGlobalPose().Translation() + float3{0.0f, 0.0f, 7.0f};
    new CExplosion(vcNose, 50.0f, CExplosion::kGeneric);
    // A part keeps a hit during the physics step and turns it into damage in its update, so frames
    // have to run before the HP is read.
    Frames(20);
    EXPECT_LT(pMain->GetHP(), 100.0f) << "the fuselage beside the blast";
    EXPECT_FLOAT_EQ(pTail->GetHP(), fTailHP) << "the tail out of its reach";
}

} // namespace airtest
