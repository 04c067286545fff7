// The surfaces of aircraft parts on real bodies: drag across a plane and
// lift for air from ahead, measured by the change of velocity one physics
// step gives; a surface whose aerodynamics blow up destroys its part
// without a force; the control surfaces pose their part's mesh from the
// controls and report themselves; the flaps reverse once per release of
// their switch.
#include "AirPlanePartFixture.h"
#include "AirWeaponFixture.h"

#include "aircraft/CAerofoil.h"
#include "aircraft/CAileron.h"
#include "aircraft/CFlap.h"
#include "aircraft/SFlightController.h"
#include "aircraft/SPlaneControls.h"
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "physics/PhysicsAPI.h"
#include "world/CGameObject.h"

#include <cmath>
#include <string>

namespace airtest {
namespace {

// Builds aircraft surfaces from short XML strings and checks the forces they add and the mesh
// poses they set. SurfaceFromText returns a bare component, which its caller must either add to a
// part or destroy. In AirPlaneSurfaceTest, OnBody puts one on a box that is free to move, and
// MeasuredForce turns the box's change of velocity over one physics step back into a force. The
// later tests use a whole aircraft: they set a control value, call Update or ApplyForces by hand
// and read the mesh's node matrices. The physics world and the frame step outlive a single case,
// so bodies are released and a changed step is put back.
template <class T>
T* SurfaceFromText(const std::string& sFields)
{
    auto* p = new T();
    XmlDocument doc;
    doc.ParseText(("<root><name>surface</name>" + sFields + "</root>").c_str());
    p->LoadXml(doc);
    return p;
}

// std::to_string writes six decimals, so 1e-6 still arrives as 0.000001, while anything below half
// of that would be read as 0.
std::string SurfaceVector(const char* pszName, const float3& v)
{
    return std::string("<") + pszName + "><x val=\"" + std::to_string(v.x) + "\"/><y val=\"" + std::to_string(v.y) +
           "\"/><z val=\"" + std::to_string(v.z) + "\"/></" + pszName + ">";
}

// A wing along x: normal up, front along z, 10 m2, drag 0.5, lift 0.2.
std::string SurfaceWing(const float3& vcNormal = {0.0f, 1.0f, 0.0f}, const float3& vcFront = {0.0f, 0.0f, 1.0f})
{
    // The factors are area times coefficient: 10 * 0.5 = 5 for drag and 10 * 0.2 = 2 for lift. The
    // pressure centre lies 0.3 to the side, so a force along the normal also turns the body.
    return SurfaceVector("pressure_center", {0.3f, 0.0f, 0.0f}) + SurfaceVector("plane_normal", vcNormal) + SurfaceVector("plane_front", vcFront) +
           "<area val=\"10\"/><drag_coefficient val=\"0.5\"/><lift_coefficient val=\"0.2\"/>";
}

class AirPlaneSurfaceTest : public AirPlanePartFixture {
protected:
    // A free 100 kg box at 100 m with its surface, moving at a velocity.
    template <class T>
    T* OnBody(const std::string& sFields, const float3& vcVelocity)
    {
        // The velocities are set last, once the body is free and carries its surface, so the
        // measured step starts from exactly the motion the case asks for. The part stays in
        // m_pMain, which the caller must release before calling this again.
        m_pMain = MainAt(100.0f, 100.0f);
        Pose(m_pMain);
        m_pMain->SetKinematic(false);
        T* pSurface = SurfaceFromText<T>(sFields);
        m_pMain->AddComponent(pSurface);
        pSurface->AttachToPart(*m_pMain);
        m_pMain->GetActor()->SetLinearVelocity(vcVelocity);
        m_pMain->GetActor()->SetAngularVelocity({});
        return pSurface;
    }
    // The force the surface adds, from one physics step of the body.
    float3 MeasuredForce(CAirPlaneComponent& surface)
    {
        // The starting velocity is read before the force is added. Dividing the change by dt gives
        // the acceleration, taking away gravity's share leaves the surface's own, and the mass
        // turns it into a force: 3245 N on 100 kg shows as 32.45 m/s2 upward on top of gravity.
        CPhysActor* pActor = m_pMain->GetActor();
        const float3 v0 = pActor->GetLinearVelocity();
        surface.ApplyForces(pActor->GetGlobalPose());
        const float dt = PhysicsAPI::Instance().GetStep();
        PhysicsAPI::Instance().Simulate(dt);
        const float3 dv = pActor->GetLinearVelocity() - v0;
        return (dv * (1.0f / dt) - float3{0.0f, -SFlightController::kGravity, 0.0f}) * pActor->GetMass();
    }
    void TearDown() override
    {
        // The part goes before the base fixture is torn down. It is null when a test made no body
        // or has already released it.
        if (m_pMain)
            m_pMain->Release();
        AirPlanePartFixture::TearDown();
    }

    BoxPart* m_pMain = nullptr;
};

} // namespace

TEST_F(AirPlaneSurfaceTest, DragAcrossThePlaneAndLiftFromAheadMatchTheirFormulas)
{
    struct Case {
        const char* pszName;
        float3 vcVelocity;
        float fExpectedUp;
    };
    // Drag factor 5 and lift factor 2: drag -n vn |vn| 5, lift n a^2 2 for
    // a = front . v above 0 only.
    const Case cases[] = {
        {"sinking, flying ahead", {0.0f, -3.0f, 40.0f}, 45.0f + 3200.0f},
        {"sinking, flying backwards", {0.0f, -3.0f, -40.0f}, 45.0f},
        {"climbing, along the plane", {0.0f, 2.0f, 0.0f}, -20.0f},
    };
    // With the normal up, sinking at 3 gives 3 * 3 * 5 = 45 upward, and flying ahead at 40 adds 40
    // * 40 * 2 = 3200. Flying backwards makes the speed along the front -40, which earns no lift
    // although its square is the same. Climbing at 2 gives 2 * 2 * 5 = 20 downward.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto* pWing = OnBody<CAerofoil>(SurfaceWing(), c.vcVelocity);
        EXPECT_FLOAT_EQ(pWing->GetDragFactor(), 5.0f);
        EXPECT_FLOAT_EQ(pWing->GetLiftFactor(), 2.0f);
        const float3 f = MeasuredForce(*pWing);
        // The tolerance is one percent plus 1 N, so it stays usable for small forces: about 33 for
        // the first case and 1.2 for the last.
        EXPECT_NEAR(f.y, c.fExpectedUp, 0.01f * std::fabs(c.fExpectedUp) + 1.0f);
        EXPECT_NEAR(f.x, 0.0f, 1.0f);
        EXPECT_NEAR(f.z, 0.0f, 1.0f);
        // Pushed up off centre along +x: the body starts to roll that way.
        EXPECT_GT(m_pMain->GetActor()->GetAngularVelocity().z * c.fExpectedUp, 0.0f);
        // OnBody overwrites m_pMain, so this body must go first. Clearing the pointer keeps
        // TearDown from releasing it a second time after the last case.
        m_pMain->Release();
        m_pMain = nullptr;
    }
    // A plane surface has drag only, whatever the air.
    auto* pPlane = OnBody<CPlane>(SurfaceWing(), {0.0f, -3.0f, 40.0f});
    // The text still holds the lift coefficient and the velocity is that of the first case, so a
    // plane that applied lift would miss by 3200.
    EXPECT_NEAR(MeasuredForce(*pPlane).y, 45.0f, 1.5f);
}

TEST_F(AirPlaneSurfaceTest, DivergedAerodynamicsDestroyThePartWithoutAForce)
{
    // The drag would be 2e10 squared times 5, or 2e21. That is still a finite float, but its
    // square, as needed for a vector's length, is beyond the float range of about 3.4e38.
    auto* pWing = OnBody<CAerofoil>(SurfaceWing(), {0.0f, 2e10f, 0.0f});
    SPlaneControls controls;
    // The part is given controls first, so that losing them when it is destroyed can be seen.
    m_pMain->SetControls(&controls);
    CPhysActor* pActor = m_pMain->GetActor();
    pWing->ApplyForces(pActor->GetGlobalPose());
    EXPECT_TRUE(m_pMain->IsDestroyed());
    EXPECT_FALSE(m_pMain->IsTreeActive());
    EXPECT_EQ(m_pMain->GetControls(), nullptr);
    // Nothing was added: woken and at rest, one step gives only gravity.
    pActor->SetLinearVelocity({});
    pActor->WakeUp();
    const float dt = PhysicsAPI::Instance().GetStep();
    PhysicsAPI::Instance().Simulate(dt);
    EXPECT_NEAR(pActor->GetLinearVelocity().y, -SFlightController::kGravity * dt, 1e-3f);
}

TEST_F(AirPlaneSurfaceTest, EachOfNormalAndFrontIsMadeAUnitVectorAndAZeroOneLeavesTheSurfaceOut)
{
    struct Case {
        float3 vcNormal;
        float3 vcFront;
        float3 vcExpectedNormal;
        float3 vcExpectedFront;
        bool bDisabled;
    };
    // The vector (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A front of length 1e-6 counts
    // as zero: it is stored as a zero vector and disables the surface, while the other vector
    // keeps its unit length.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, false},
        {{0.0f, 3.0f, 4.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.6f, 0.8f}, {0.0f, 0.0f, 1.0f}, false},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {}, {0.0f, 0.0f, 1.0f}, true},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1e-6f}, {0.0f, 1.0f, 0.0f}, {}, true},
    };
    for (const Case& c : cases) {
        auto* pWing = SurfaceFromText<CAerofoil>(SurfaceWing(c.vcNormal, c.vcFront));
        EXPECT_NEAR(Length(pWing->m_vcPlaneNormal - c.vcExpectedNormal), 0.0f, 1e-6f);
        EXPECT_NEAR(Length(pWing->m_vcPlaneFront - c.vcExpectedFront), 0.0f, 1e-6f);
        EXPECT_EQ(pWing->IsDisabled(), c.bDisabled);
        // These components were never added to a part, so the test destroys them itself.
        pWing->Destroy();
    }
    // A surface left out adds nothing and never blows up.
    auto* pOut = OnBody<CAerofoil>(SurfaceWing({}, {0.0f, 0.0f, 1.0f}), {0.0f, -3.0f, 40.0f});
    // At this velocity a working wing would give 3245 N, so a result within 1 N of zero shows that
    // neither drag nor lift was added.
    EXPECT_NEAR(Length(MeasuredForce(*pOut)), 0.0f, 1.0f);
    EXPECT_FALSE(m_pMain->IsDestroyed());
}

TEST_F(AirPlaneSurfaceTest, TheCentresFollowTheMassAcrossThePlaneOrAlongTheChord)
{
    auto* pPlane = SurfaceFromText<CPlane>(SurfaceWing());
    auto* pFoil = SurfaceFromText<CAerofoil>(SurfaceWing());
    auto* pAileron = SurfaceFromText<CAileron>("");
    const float3 c{1.0f, 2.0f, 3.0f};
    // The casts give the list one element type, the common base through which all three are told
    // of the new mass centre.
    for (CAirPlaneComponent* p : {static_cast<CAirPlaneComponent*>(pPlane), static_cast<CAirPlaneComponent*>(pFoil),
                                  static_cast<CAirPlaneComponent*>(pAileron)})
        p->OnMassChanged(100.0f, c);
    // Both start at (0.3, 0, 0) with the front along z. The plane keeps its own place along the
    // front, z = 0, and takes x and y from the mass centre. The aerofoil keeps its place along the
    // span, x = 0.3, and takes y and z.
    EXPECT_NEAR(Length(pPlane->m_vcPressureCenter - float3{1.0f, 2.0f, 0.0f}), 0.0f, 1e-6f);
    EXPECT_NEAR(Length(pFoil->m_vcPressureCenter - float3{0.3f, 2.0f, 3.0f}), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(pAileron->GetLocatorMatrix().Translation().y, 2.0f);
    for (CAirPlaneComponent* p : {static_cast<CAirPlaneComponent*>(pPlane), static_cast<CAirPlaneComponent*>(pFoil),
                                  static_cast<CAirPlaneComponent*>(pAileron)})
        p->Destroy();
}

TEST_F(AirPlaneSurfaceTest, TheFlapsReverseOnceWhenTheirSwitchIsReleased)
{
    auto* pFlap = OnBody<CFlap>("<max_angle val=\"0.5\"/><angular_speed val=\"1\"/>", {});
    SPlaneControls controls;
    m_pMain->SetControls(&controls);
    // The frame step is global, so it is saved here and put back at the end. At 0.1 s and an
    // angular speed of 1, each ApplyForces can turn the flaps by 0.1.
    const float fFrameStep = CurrentFrame().fStep;
    CurrentFrame().fStep = 0.1f;
    const float4x3 mxPose = m_pMain->GetActor()->GetGlobalPose();
    EXPECT_FLOAT_EQ(pFlap->GetAngle(), 0.5f) << "fully extended at first";
    controls.m_nFlapSwitch = 1;
    // Twenty calls allow a turn of 2.0, four times the whole range, so a reversal while the switch
    // is held would be plain to see.
    for (int i = 0; i < 20; ++i)
        pFlap->ApplyForces(mxPose);
    EXPECT_FALSE(pFlap->IsRetracting()) << "holding the switch flips nothing";
    EXPECT_FLOAT_EQ(pFlap->GetAngle(), 0.5f);
    controls.m_nFlapSwitch = 0;
    // The call that notices the switch going from 1 to 0 both reverses the flaps and moves them
    // one step, from 0.5 to 0.4.
    pFlap->ApplyForces(mxPose);
    EXPECT_TRUE(pFlap->IsRetracting());
    EXPECT_NEAR(pFlap->GetAngle(), 0.4f, 1e-6f);
    // Four more steps reach 0; the rest check that the angle stops there and that a switch resting
    // at 0 is not taken for another release.
    for (int i = 0; i < 20; ++i)
        pFlap->ApplyForces(mxPose);
    EXPECT_TRUE(pFlap->IsRetracting()) << "once only";
    EXPECT_FLOAT_EQ(pFlap->GetAngle(), 0.0f);
    EXPECT_FLOAT_EQ(pFlap->GetExtension(), 0.0f);
    // Without its controls (the part left the aircraft) it stays as it is.
    m_pMain->SetControls(nullptr);
    controls.m_nFlapSwitch = 1;
    pFlap->ApplyForces(mxPose);
    EXPECT_FLOAT_EQ(pFlap->GetAngle(), 0.0f);
    CurrentFrame().fStep = fFrameStep;
}

TEST_F(AirPlaneSurfaceTest, FlapsWithoutALargestAngleStayRetractedAndNeverDivideByIt)
{
    auto* pFlap = OnBody<CFlap>("<angular_speed val=\"1\"/>", {});
    SPlaneControls controls;
    m_pMain->SetControls(&controls);
    EXPECT_FLOAT_EQ(pFlap->m_fMaxAngle, 0.0f);
    pFlap->ApplyForces(m_pMain->GetActor()->GetGlobalPose());
    // A division of 0 by 0 would give nan, which does not compare equal to 0, so these checks
    // would fail on it.
    EXPECT_FLOAT_EQ(pFlap->GetAngle(), 0.0f);
    EXPECT_FLOAT_EQ(pFlap->GetExtension(), 0.0f);
}

// ---- control surfaces on the seaplane's fuselage: its bay door's animation
// stands in for the surface's ----------------------------------------------

class AirPlaneControlSurfaceTest : public AirWeaponFixture {};

TEST_F(AirPlaneControlSurfaceTest, ControlSurfacesFollowTheirControlsReportThemselvesAndADeadAileronHolds)
{
    // Pointers to members let one loop drive three classes, each with its own control value and
    // its own report flag. Of the three, only the aileron is expected to hold its pose when dead.
    struct Case {
        const char* pszClass;
        float SPlaneControls::*pPosition;
        int32_t CAirPlane::CPart::SPartState::*pFlag;
        bool bMovesWhenDead;
    };
    const Case cases[] = {
        {"CAileron", &SPlaneControls::m_fAileron, &CAirPlane::CPart::SPartState::m_bAileronsOk, false},
        {"CElevator", &SPlaneControls::m_fElevator, &CAirPlane::CPart::SPartState::m_bElevatorsOk, true},
        {"CRudder", &SPlaneControls::m_fRudder, &CAirPlane::CPart::SPartState::m_bRuddersOk, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszClass);
        StandInAirPlane* pPlane = Loaded(Plane(std::string("<component><clsid>") + c.pszClass +
                                               "</clsid><name>surface</name><animation>bay_open</animation>"
                                               "</component>"));
        auto* pSurface = Component<CAileron>(*pPlane, "surface");
        ASSERT_NE(pSurface, nullptr);
        EXPECT_GE(pSurface->GetAnimationIndex(), 0);
        CAirPlane::CPart* pPart = pPlane->GetMainPart();
        CGameObject* pMesh = pPart->GetMesh();
        const int nDoor = pMesh->FindNode(StringA("bay_door"));
        // The node matrix is fetched anew on each call, because Update rewrites the pose. Its
        // second row changes direction as the door turns.
        const auto doorUp = [&] { return pMesh->GetNodeLocals()[uint32_t(nDoor)].Row(1); };
        SPlaneControls& controls = *pPlane->GetControls();
        const float4x3 mxWorld = pPart->GetWorldMatrixRelative();

        controls.*c.pPosition = 1.0f;
        pSurface->Update(mxWorld);
        EXPECT_EQ(pPart->OwnState().*c.pFlag, 1);
        const float3 vcOpen = doorUp();
        controls.*c.pPosition = 0.0f;
        pSurface->Update(mxWorld);
        const float3 vcShut = doorUp();
        // For rows of unit length a distance of 0.5 means a turn of about 29 degrees, far above
        // the 1e-3 used below to call two poses equal.
        EXPECT_GT(Length(vcOpen - vcShut), 0.5f) << "posed from the controls";

        pSurface->MarkDead();
        // The surface was last posed at 0, so moving the control to 1 separates the two outcomes:
        // one that still moves comes back to vcOpen, one that holds stays at the shut pose.
        controls.*c.pPosition = 1.0f;
        pSurface->Update(mxWorld);
        EXPECT_EQ(Length(doorUp() - vcOpen) < 1e-3f, c.bMovesWhenDead);

        // The flag was 1 after the first Update, so reading 0 here shows that an inactive surface
        // withdraws its report.
        pSurface->SetActive(false);
        pSurface->Update(mxWorld);
        EXPECT_EQ(pPart->OwnState().*c.pFlag, 0);
        pPlane->Release();
    }
}

// ---- the shipped seaplane: each control surface swings its own hinged
// piece of the wing or the tail, and the flaps fold away once released ----

namespace {

// The component of a name anywhere in the tree, and the mesh of its part.
template <class T>
T* SeaplaneSurface(CAirPlane& plane, const char* pszName, CGameObject*& pMesh)
{
    ARRAY<CAirPlane::CPart*> parts;
    parts.Add(plane.GetMainPart());
    plane.GetMainPart()->CollectParts(parts);
    // A component of the right name but another class is passed over by the cast. pMesh is written
    // only on a match, so callers start it at null.
    for (CAirPlane::CPart* pPart : parts)
        if (auto* p = dynamic_cast<T*>(pPart->FindComponent(StringA(pszName)))) {
            pMesh = pPart->GetMesh();
            return p;
        }
    return nullptr;
}

// Where the trailing edge of a hinged piece lies from its hinge.
float3 SeaplaneTrailingEdge(const CGameObject& mesh, const char* pszNode)
{
    // The point lies half a unit behind the node's origin, where the hinge is. Taking away the
    // translation leaves only what the rotation does: an unturned piece gives (0, 0, -0.5), with
    // nothing along x or y.
    const float4x3& m = mesh.GetNodeLocals()[uint32_t(mesh.FindNode(StringA(pszNode)))];
    return TransformPoint({0.0f, 0.0f, -0.5f}, m) - m.Translation();
}

} // namespace

TEST_F(AirPlaneControlSurfaceTest, TheSeaplanesSurfacesSwingTheirOwnPiecesAndTheFlapsFoldAwayOnceReleased)
{
    CAirPlane* pPlane = Shipped("Seaplane");
    SPlaneControls& controls = *pPlane->GetControls();
    struct Case {
        const char* pszComponent;
        float SPlaneControls::*pPosition;
        const char* pszNode;
        const char* pszMirror; // swings the other way, or null
        float3 vcAxis;         // the way the edge moves
    };
    // The axis picks the part of the edge's offset that the turn changes: up and down for ailerons
    // and elevator, sideways for the rudder.
    const Case cases[] = {
        {"ailerons", &SPlaneControls::m_fAileron, "aileron_left", "aileron_right", {0.0f, 1.0f, 0.0f}},
        {"elevator", &SPlaneControls::m_fElevator, "elevator", nullptr, {0.0f, 1.0f, 0.0f}},
        {"rudder", &SPlaneControls::m_fRudder, "rudder", nullptr, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszComponent);
        CGameObject* pMesh = nullptr;
        // All three are fetched as CAileron, so the dynamic_cast in SeaplaneSurface requires the
        // elevator's and rudder's classes to derive from it.
        auto* pSurface = SeaplaneSurface<CAileron>(*pPlane, c.pszComponent, pMesh);
        ASSERT_NE(pSurface, nullptr);
        ASSERT_NE(pMesh, nullptr);
        ASSERT_GE(pSurface->GetAnimationIndex(), 0) << "the mesh carries the surface's animation";
        // Sets the control, poses the mesh and returns the signed offset of the edge. The sign
        // matters: it lets the checks tell the two directions apart.
        const auto swing = [&](float fPosition, const char* pszNode) {
            controls.*c.pPosition = fPosition;
            pSurface->Update(float4x3::Identity());
            return Dot(SeaplaneTrailingEdge(*pMesh, pszNode), c.vcAxis);
        };
        EXPECT_NEAR(swing(0.5f, c.pszNode), 0.0f, 1e-3f) << "neutral at the middle";
        const float fOne = swing(1.0f, c.pszNode);
        const float fZero = swing(0.0f, c.pszNode);
        // With an arm of 0.5, an offset of 0.1 takes a turn of about 12 degrees, so a barely
        // moving piece fails.
        EXPECT_GT(std::fabs(fOne), 0.1f);
        EXPECT_NEAR(fOne, -fZero, 1e-3f) << "as far either way";
        if (c.pszMirror)
            EXPECT_NEAR(swing(1.0f, c.pszMirror), -fOne, 1e-3f) << "the other tip the other way";
    }

    // The flaps start fully down and fold away once their switch is released.
    CGameObject* pWing = nullptr;
    auto* pFlaps = SeaplaneSurface<CFlap>(*pPlane, "flaps", pWing);
    ASSERT_NE(pFlaps, nullptr);
    const float fStep = CurrentFrame().fStep;
    CurrentFrame().fStep = 0.5f;
    // Each call also advances the flaps by one frame step, so reading the drop is not free of
    // effect.
    const auto drop = [&] {
        pFlaps->ApplyForces(float4x3::Identity());
        return SeaplaneTrailingEdge(*pWing, "flap_left").y;
    };
    const float fDown = drop();
    EXPECT_LT(fDown, -0.2f) << "fully down";
    EXPECT_NEAR(SeaplaneTrailingEdge(*pWing, "flap_right").y, fDown, 1e-3f);
    // The press must be seen by one call before the release, since the flaps react to the change
    // and not to a switch at 0.
    controls.m_nFlapSwitch = 1;
    drop();
    controls.m_nFlapSwitch = 0;
    // These six calls and the one inside the check below give the flaps at least 3.5 s to fold at
    // a step of 0.5 s.
    for (int i = 0; i < 6; ++i)
        drop();
    EXPECT_NEAR(drop(), 0.0f, 1e-3f) << "folded away";
    CurrentFrame().fStep = fStep;
    pPlane->Release();
}

} // namespace airtest
