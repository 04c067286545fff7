// A person's level of detail by the size he takes on screen, which parts
// of his bodies show at each level, what hiding keeps, the camera looking
// him in the eye, and the first-person body he may not have.
#include "HumanCrewFixture.h"

#include "config/ICamera.h"
#include "crew/CHeadController.h"
#include "crew/CLookTarget.h"
#include "crew/LookTargetQueue.h"

#include <cmath>
#include <map>

namespace crewtest {
namespace {

// Hands a person to a stub camera through AddToRenderCycle and checks the state this leaves on
// him: level, visibility, part slots, head controller and look targets. The camera answers from
// plain fields, so a test sets the size, eye or look vector between two calls and needs no
// projection. A person is shown with SetHidden(false) and updated once before the first such call.
// The look tests also move the shared CurrentFrame() clock by hand, since target expiry and head
// turning depend on it. The last test needs no camera and switches between bodies directly.
class StubCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    float GetProjectedSize(const float3&, float) const override { return fSize; }
    float3 GetEyePosition() const override { return vcEye; }
    float3 GetLookVector() const override { return vcLook; }
    float fSize = 200.0f;
    float3 vcEye{0.0f, 1.7f, -10.0f};
    float3 vcLook{0.0f, 0.0f, 1.0f};
};

// A man whose head looks where he is told, his eyes 1.7 above his feet.
class WatchedMan : public CHumanObject {
public:
    using CHumanObject::CHumanObject;
    bool IsHeadEnabled() const override { return true; }
    bool GetEyePosition(float3& vcOut) const override
    {
        // Follows the man's position, so the test can work out the same point for itself and place
        // the camera relative to his eyes.
        vcOut = GetPosition() + float3{0.0f, 1.7f, 0.0f};
        return true;
    }
};

class HumanDetailTest : public HumanCrewFixture {
protected:
    static std::map<std::string, bool> Parts(const CHumanMesh* pMesh)
    {
        // A null mesh gives an empty map, so a later at() throws and fails the test instead of
        // reading a part as inactive. If two slots share a name, the later one wins.
        std::map<std::string, bool> parts;
        if (pMesh)
            for (const HumanPartSlot& slot : pMesh->GetPartSlots())
                parts[slot.sName.c_str()] = slot.bActive;
        return parts;
    }
};

TEST_F(HumanDetailTest, TheSizeOnScreenChoosesTheLevelAndItsParts)
{
    CHumanObject& man = Build("HUMANS/officer");
    man.SetHidden(false);
    man.Update(float4x3::Identity());
    StubCamera camera;
    struct Case {
        float fSize;
        int32_t nLevel;
        bool bFull;
    };
    // The sizes fall and then rise again, so the level has to be worked out anew on each call: 129
    // must bring back level 0 straight after 10 gave level 2.
    const Case cases[] = {{200.0f, 0, true}, {50.0f, 1, false}, {10.0f, 2, false}, {129.0f, 0, true}, {16.0f, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSize);
        camera.fSize = c.fSize;
        man.AddToRenderCycle(camera, 0, 0);
        EXPECT_EQ(man.GetDetailLevel(), c.nLevel);
        EXPECT_FLOAT_EQ(man.GetProjectedSize(), c.fSize);
        EXPECT_EQ(man.IsVisible(), c.nLevel != 2);
        EXPECT_EQ(man.GetHeadController()->IsEnabled(), c.nLevel != 2) << "the head turns only near enough";
        const auto main = Parts(man.GetMainMesh());
        // Levels 0 and 1 share the main mesh and swap its parts: at 200 Skin and Head are on and
        // LowSkin is off, at 50 the reverse. Level 2 is looked up on the separate low mesh.
        if (c.nLevel < 2) {
            EXPECT_EQ(main.at("Skin"), c.bFull);
            EXPECT_EQ(main.at("Head"), c.bFull);
            EXPECT_EQ(main.at("LowSkin"), !c.bFull);
        } else {
            EXPECT_TRUE(Parts(man.GetLowMesh()).at("LowSkin"));
        }
    }
    // Hidden, he is not measured and keeps his level.
    camera.fSize = 200.0f;
    // The loop ended at size 16, level 2. This visible call at 200 first returns him to level 0,
    // so the 10 given while he is hidden would show as level 2 if he were still measured.
    man.AddToRenderCycle(camera, 0, 0);
    man.SetHidden(true);
    camera.fSize = 10.0f;
    man.AddToRenderCycle(camera, 0, 0);
    EXPECT_EQ(man.GetDetailLevel(), 0);
    EXPECT_FALSE(man.IsVisible());
}

TEST_F(HumanDetailTest, LookedInTheEyeHeSignalsOnceThenOnlyKeepsWatchingTheCamera)
{
    auto* pMan = new WatchedMan("HUMANS/officer", m_pCrew.get());
    m_humans.push_back(pMan);
    pMan->SetHidden(false);
    pMan->Update(float4x3::Identity());
    auto* pVessel = new CNavalObject();
    m_pCrew->m_pVessel = pVessel;
    int nSignals = 0;
    // The signal is static and shared by all people, and the lambda holds references to locals of
    // this test, so the connection has to be cut before they go out of scope.
    sigc::connection watch = CHumanObject::SignalCameraWatch().connect(
        [&](CHumanObject* pWho, CNavalObject* pBy, void* pSubject) {
            ++nSignals;
            EXPECT_EQ(pWho, pMan);
            EXPECT_EQ(pBy, pVessel);
            EXPECT_NE(pSubject, nullptr);
        });
    StubCamera camera;
    const float3 vcEyes = pMan->GetPosition() + float3{0.0f, 1.7f, 0.0f};
    // Too far away, then close but looking past him, then close in the eye.
    camera.vcEye = vcEyes - float3{0.0f, 0.0f, 5.0f};
    pMan->AddToRenderCycle(camera, 0, 0);
    camera.vcEye = vcEyes - float3{0.0f, 0.0f, 3.0f};
    // Turned about 11 degrees sideways (0.2 across for 1 ahead). The distance of 3 is the one that
    // succeeds below, so the look direction alone must hold the signal back.
    camera.vcLook = Normalize(float3{0.2f, 0.0f, 1.0f});
    pMan->AddToRenderCycle(camera, 0, 0);
    EXPECT_EQ(nSignals, 0);
    EXPECT_EQ(pMan->GetLookTargets()->GetSize(), 0u);
    camera.vcLook = float3{0.0f, 0.0f, 1.0f};
    pMan->AddToRenderCycle(camera, 0, 0);
    EXPECT_EQ(nSignals, 1);
    ASSERT_EQ(pMan->GetLookTargets()->GetSize(), 1u);
    CLookTarget* pTarget = pMan->GetLookTargets()->GetCurrent();
    EXPECT_TRUE(pTarget->IsCameraTarget());
    EXPECT_FLOAT_EQ(pTarget->GetExpiry(), CurrentFrame().fGameTime + 1.0f);
    // Half of the target's one second is left, so the next look finds it still queued and moves
    // its expiry on by 0.5 instead of adding a second target.
    CurrentFrame().fGameTime += 0.5f;
    pMan->AddToRenderCycle(camera, 0, 0);
    EXPECT_EQ(nSignals, 1) << "only extended";
    EXPECT_EQ(pMan->GetLookTargets()->GetSize(), 1u);
    EXPECT_FLOAT_EQ(pTarget->GetExpiry(), CurrentFrame().fGameTime + 1.0f);
    watch.disconnect();
    // The crew must let go of the vessel before it is released, or it would keep a pointer to a
    // freed object.
    m_pCrew->m_pVessel = nullptr;
    pVessel->Release();
}

// A controller under which every hit kills.
class Killer : public CHumanAIController {
public:
    int32_t OnHit(HUMAN_HIT*) override { return 1; }
    static CHumanAIController* Make() { return new Killer(); }
};

TEST_F(HumanDetailTest, LitHeTurnsHisHeadToHisLookTargetUntilHeDies)
{
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &Killer::Make);
    CHumanObject& man = Build("HUMANS/officer");
    man.SetHidden(false);
    man.Update(float4x3::Identity());
    StubCamera camera;
    camera.vcEye = float3{0.0f, 1.7f, -10.0f};
    man.AddToRenderCycle(camera, 0, 0);
    ASSERT_TRUE(man.IsVisible());
    CHeadController& head = *man.GetHeadController();
    // Nothing queued: the animation rules the head.
    man.ApplyLights(LightList());
    EXPECT_EQ(head.GetMode(), CHeadController::kRest);
    // A point off to one side at eye height.
    man.GetLookTargets()->PushBack(
        new CLookTarget(float3{6.0f, 1.7f, 0.0f}, CLookTarget::kOwned | CLookTarget::kWithPosition, 5.0f));
    // No other call stands between queueing the target and the check, so ApplyLights is what makes
    // the head take up its aim.
    man.ApplyLights(LightList());
    EXPECT_EQ(head.GetMode(), CHeadController::kAiming);
    for (int i = 0; i < 10; ++i) {
        // The previous time is saved before the clock moves, which keeps the difference of the two
        // equal to fStep. Ten rounds of 0.05 give the head half a second to turn.
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime += 0.05f;
        CurrentFrame().fStep = 0.05f;
        man.Update(float4x3::Identity());
        man.ApplyLights(LightList());
    }
    // The absolute value accepts a turn to either side; the test does not fix the sign of the yaw.
    EXPECT_GT(std::fabs(head.GetYaw()), 10.0f) << "the head turned towards the point";
    EXPECT_GT(head.GetTargetDistance(), 0.0f);
    man.Kill();
    ASSERT_TRUE(man.IsDead());
    EXPECT_FALSE(head.IsAimAllowed()) << "a dead man looks at nothing";
    EXPECT_EQ(head.GetMode(), CHeadController::kReturning);
}

TEST_F(HumanDetailTest, WithoutAFirstPersonBodyTheKindStaysAsItWas)
{
    CSceneObject* pFp = m_pCrew->m_pFp;
    // Taken away just while the first man is built, so he gets no first-person mesh, and put back
    // at once because the second man needs it.
    m_pCrew->m_pFp = nullptr;
    CHumanObject& man = Build("HUMANS/officer");
    m_pCrew->m_pFp = pFp;
    ASSERT_EQ(man.GetFpMesh(), nullptr);
    CHumanMesh* pBody = man.GetActiveMesh();
    man.SetMeshKind(CHumanMesh::kFirstPerson);
    // The request is dropped without an error: the body shown before stays the active one.
    EXPECT_EQ(man.GetActiveMesh(), pBody);
    // With one, the body put away finishes its animation.
    CHumanObject& other = Build("HUMANS/officer");
    CHumanMesh* pMain = other.GetActiveMesh();
    other.SetMeshKind(CHumanMesh::kFirstPerson);
    EXPECT_EQ(other.GetActiveMesh(), other.GetFpMesh());
    EXPECT_EQ(pMain->m_bForceAnimation, 1);
    EXPECT_EQ(other.GetFpMesh()->GetParent(), &other);
    other.SetMeshKind(CHumanMesh::kMainBody);
    EXPECT_EQ(other.GetActiveMesh(), pMain);
}

} // namespace
} // namespace crewtest
