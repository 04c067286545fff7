// The scene root's own work besides the clock: changes to its children
// deferred outside the client's immediate-change window, script timers,
// triggers, camera passes and its release.
#include "WorldFixture.h"

#include "config/ICamera.h"
#include "physics/PhysActor.h"
#include "physics/PhysOwner.h"
#include "physics/PhysicsAPI.h"
#include "world/ObjectPtr.h"

#include <algorithm>

namespace worldtest {
namespace {

// The window flag sits in the shared CurrentFrame(), so OutsideWindow() holds until something sets
// it again. Tests that need immediate changes afterwards put bInLogic back to true themselves.
class RootSceneTest : public WorldFixture {
protected:
    // Outside the window: physics, particle work, culling and drawing.
    static void OutsideWindow() { CurrentFrame().bInLogic = false; }
};

TEST_F(RootSceneTest, AttachWhileDrawingWaitsForTheNextUpdateAndCanBeCancelled) {
    RootHolder root;
    auto* pShell = new Probe(m_log, "shell");
    auto* pSpray = new Probe(m_log, "spray");
    OutsideWindow();
    root->AttachChild(pShell);
    root->AttachChild(pSpray);
    // A waiting child has no parent yet; only IsPendingAttach tells that the root knows about it.
    EXPECT_EQ(pShell->GetParent(), nullptr);
    EXPECT_TRUE(root->IsPendingAttach(pShell));
    // Null because the object never was a child. The cancelled request also leaves the object with
    // the caller, which is why the test releases it at the end.
    EXPECT_EQ(root->DetachChild(pSpray), nullptr) << "cancelled, not detached";
    EXPECT_FALSE(root->IsPendingAttach(pSpray));
    root->AttachChild(pShell);  // already pending: once only
    m_log.clear();
    root->UpdateScene();
    // The waiting attachment is carried out before the children are updated, so the new child gets
    // its update in the same call. One attach line shows that the second request added nothing.
    EXPECT_EQ(m_log, (std::vector<std::string>{"attached shell to CURRENT_SCENE", "update shell"}));
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(pSpray->GetParent(), nullptr);
    pSpray->Release();
}

TEST_F(RootSceneTest, DetachWhileDrawingUpdatesOnceMoreThenDetachesOrReleases) {
    RootHolder root;
    auto* pKept = new Probe(m_log, "kept");
    auto* pEnding = new Probe(m_log, "ending");
    root->AttachChild(pKept);
    root->AttachChild(pEnding);
    OutsideWindow();
    // Outside the window the returned pointer means that the request was taken, not that the
    // object has left: it keeps its place until the next update.
    EXPECT_EQ(root->DetachChild(pKept), pKept);
    EXPECT_EQ(root->DetachChild(pKept), nullptr) << "already pending";
    EXPECT_EQ(root->DetachChild(pEnding), pEnding);
    // Makes the object answer false in its coming update, so that a waiting detachment and the end
    // of the object's life meet in one pass.
    pEnding->m_bAlive = false;
    EXPECT_EQ(root->GetChildCount(), 2u) << "still children until the update";
    m_log.clear();
    root->UpdateScene();
    // Both get a last update and are detached. Only the one that answered false is ended as well;
    // the other lives on without a parent.
    EXPECT_EQ(m_log, (std::vector<std::string>{"update kept", "detached kept from CURRENT_SCENE", "update ending",
                                               "detached ending from CURRENT_SCENE", "end ending"}));
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_EQ(pKept->GetParent(), nullptr);
    // The root let this one go without ending it, so it is the test's to release.
    pKept->Release();
}

TEST_F(RootSceneTest, ObjectLeavingTheRootMovesElsewhereOnlyOnceItHasLeft) {
    RootHolder root;
    auto* pRaft = new Probe(m_log, "raft");
    auto* pShip = new Probe(m_log, "ship");
    root->AttachChild(pRaft);
    root->AttachChild(pShip);
    OutsideWindow();
    root->DetachChild(pRaft);
    // The raft is still in the root's array, so the ship must not take it yet: an object in two
    // arrays would be updated twice and released twice.
    pShip->AttachChild(pRaft);
    EXPECT_EQ(pRaft->GetParent(), root.pRoot) << "never in two arrays";
    EXPECT_EQ(pShip->GetChildCount(), 0u);
    CurrentFrame().bInLogic = true;
    pShip->AttachChild(pRaft);  // inside the window the waiting detachment is done at once
    EXPECT_EQ(pRaft->GetParent(), pShip);
    EXPECT_FALSE(root->IsPendingDetach(pRaft));
    m_log.clear();
    root->UpdateScene();
    // The raft is updated once, below the ship. A pending entry left in the root would show here
    // as a second update or a detach line.
    EXPECT_EQ(m_log, (std::vector<std::string>{"update ship", "update raft"}));
}

TEST_F(RootSceneTest, ObjectsReleasedWhilePendingLeaveNothingBehind) {
    RootHolder root;
    auto* pChild = new Probe(m_log, "child");
    root->AttachChild(pChild);
    OutsideWindow();
    auto* pNew = new Probe(m_log, "new");
    // Made outside the window, so the root holds this object only in its waiting list.
    root->AttachChild(pNew);
    ObjectPtr watched(pNew);
    // The root has to drop its waiting entry here; otherwise the next update would attach an
    // object that no longer exists.
    pNew->Release();           // pending attachment
    // Inside an object's release the detachment cannot wait as an ordinary one does, because the
    // array would keep a dead pointer until the update.
    pChild->Release();         // its detach from the root is deferred
    EXPECT_EQ(watched.Get(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0u) << "a released child leaves the array at once";
    m_log.clear();
    root->UpdateScene();       // touches neither (ASan)
    EXPECT_TRUE(m_log.empty());
}

// An object someone else owns: its release only takes it out of the scene.
class HeldProbe final : public Probe {
public:
    using Probe::Probe;
    // Nothing is deleted, so an instance may live on the stack. A loop that releases children
    // until the array is empty relies on this detachment taking effect at once.
    void Release() override { DetachFromParent(); }
};

TEST_F(RootSceneTest, ObjectWhoseReleaseOnlyDetachesLeavesEveryLoopOverTheChildren) {
    struct Case {
        const char* pszWhen;
        bool bInLogic;
        bool bReleaseRoot;
    };
    // The cases cover the two loops that release children, the update and the root's own release,
    // with the update tried on both sides of the window.
    const Case cases[] = {
        {"answers false in an update outside the window", false, false},
        {"answers false in an update inside the window", true, false},
        {"its root is released outside the window", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhen);
        // On the stack and declared before the root: it must have left the children before the end
        // of the pass, when it is destroyed.
        HeldProbe held(m_log, "held");
        auto* pRoot = new CRootObject();
        pRoot->AttachChild(&held);
        auto* pAfter = new Probe(m_log, "after");
        pRoot->AttachChild(pAfter);
        // The next update will answer false, which makes the root release the object in the middle
        // of its walk over the children.
        held.m_bAlive = false;
        CurrentFrame().bInLogic = c.bInLogic;
        m_log.clear();
        if (c.bReleaseRoot)
            pRoot->Release();
        else
            pRoot->UpdateScene();  // ends (it spun when the root kept the object for later)
        EXPECT_EQ(held.GetParent(), nullptr);
        // Exactly one detach line: the object leaves during the call and is not taken out again by
        // a leftover request.
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "detached held from CURRENT_SCENE"), 1);
        // In the third case the root is already gone, so nothing may be asked of it.
        if (!c.bReleaseRoot) {
            EXPECT_EQ(pRoot->GetChildCount(), 1u);
            EXPECT_EQ(pRoot->GetChild(0), pAfter);
            EXPECT_FALSE(pRoot->IsPendingDetach(&held));
            m_log.clear();
            pRoot->UpdateScene();  // the object is not touched again
            EXPECT_EQ(m_log, (std::vector<std::string>{"update after"}));
            CurrentFrame().bInLogic = true;
            pRoot->Release();
        }
        // The next pass attaches its children right after making the root and needs the window
        // open for that to happen at once.
        CurrentFrame().bInLogic = true;
    }
}

TEST_F(RootSceneTest, ChronometersFireOnceWhenDueAndMayRemoveOneAnotherWhileFiring) {
    RootHolder root;
    root->Resume();
    root->UpdateScene();
    // The order of creation matters: the walk runs backwards, so pSecond is reached before pFirst
    // although both are due in the same frame.
    Chronometer* pZero = root->CreateChronometer();
    Chronometer* pFirst = root->CreateChronometer();
    Chronometer* pSecond = root->CreateChronometer();
    Chronometer* pLater = root->CreateChronometer();
    std::vector<std::string> fired;
    pZero->signalCutoff.connect([&] { fired.push_back("zero"); });
    // Walked from the last to the first: the second fires before the first
    // and removes it, and itself.
    pFirst->signalCutoff.connect([&] { fired.push_back("first"); });
    // Takes out a timer the walk has yet to reach and the one that is firing, so the walk must
    // stand both kinds of removal.
    pSecond->signalCutoff.connect([&] {
        fired.push_back("second");
        root->RemoveChronometer(pFirst);
        root->RemoveChronometer(pSecond);
    });
    pLater->signalCutoff.connect([&] { fired.push_back("later"); });
    // A run of zero length is due at the next frame; it does not fire inside run().
    pZero->run(0.0f);
    pFirst->run(0.05f);
    pSecond->run(0.05f);
    pLater->run(10.0f);
    EXPECT_TRUE(pLater->isRunned());
    Frame(*root, 0.01f);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero"}));
    // The first 0.1 s frame passes the 0.05 s of both timers, but only the second gets to fire.
    // The next frame shows that nothing fires twice.
    Frame(*root, 0.1f);
    Frame(*root, 0.1f);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "second"}));
    // Left are pZero, which stays registered after firing, and pLater, which is still waiting.
    EXPECT_EQ(root->GetChronometerCount(), 2u);
    pLater->cancel();
    Frame(*root, 20.0f);
    EXPECT_EQ(fired.size(), 2u) << "a cancelled timer never fires";
    // Marking takes nothing out by itself: the count stays at 2 until UpdateScene removes the
    // timer.
    root->MarkChronometer(pLater);
    EXPECT_EQ(root->GetChronometerCount(), 2u);
    root->UpdateScene();
    EXPECT_EQ(root->GetChronometerCount(), 1u) << "a marked timer goes at the update";
}

// The root skips its timers while none can be due; a run made after it
// looked, between frames or from a handler, is still seen.
TEST_F(RootSceneTest, TimersRunAfterTheRootLookedStillFire) {
    RootHolder root;
    root->Resume();
    root->UpdateScene();
    Chronometer* pFar = root->CreateChronometer();
    Chronometer* pNear = root->CreateChronometer();
    int nFar = 0;
    int nNear = 0;
    pFar->signalCutoff.connect([&] { ++nFar; });
    // Starts itself again only on the first firing, so the count must stop at 2.
    pNear->signalCutoff.connect([&] {
        if (++nNear == 1)
            pNear->run(0.05f);
    });
    // Started first and alone, so the root's look in the next frame finds nothing due for ten
    // seconds. The short run after it must still be noticed.
    pFar->run(10.0f);
    Frame(*root, 0.1f);
    pNear->run(0.05f);
    Frame(*root, 0.1f);
    EXPECT_EQ(nNear, 1);
    Frame(*root, 0.1f);
    EXPECT_EQ(nNear, 2) << "run again from its own handler";
    EXPECT_EQ(nFar, 0);
    // Short frames: a long one would be cut to the step limit.
    for (int i = 0; i < 100; ++i)
        Frame(*root, 0.1f);
    // The three frames before the loop and the hundred in it ask for 10.3 s together, enough to
    // pass the ten seconds once.
    EXPECT_EQ(nFar, 1);
}

TEST_F(RootSceneTest, TriggersAreUpdatedAfterTheChildrenAndDeletedOnceReleased) {
    RootHolder root;
    // Writes into the test's log through a reference, its destructor included, so the log has to
    // outlive the trigger.
    struct Counting : ITrigger {
        explicit Counting(std::vector<std::string>& l) : log(l) {}
        ~Counting() override { log.push_back("trigger deleted"); }
        void update() override { log.push_back("trigger"); }
        std::vector<std::string>& log;
    };
    auto* pTrigger = new Counting(m_log);
    EXPECT_FALSE(root->AddTrigger(nullptr));
    EXPECT_TRUE(root->AddTrigger(pTrigger));
    // Adding the same trigger again succeeds but does not register it twice: the update below logs
    // it once.
    EXPECT_TRUE(root->AddTrigger(pTrigger));
    root->AttachChild(new Probe(m_log, "boat"));
    m_log.clear();
    root->UpdateScene();
    EXPECT_EQ(m_log, (std::vector<std::string>{"update boat", "trigger"}));
    // A release only marks the trigger. The log is cleared after it, so the deletion seen below
    // happened in UpdateScene, and without one more update().
    pTrigger->release();
    m_log.clear();
    root->UpdateScene();
    EXPECT_EQ(m_log, (std::vector<std::string>{"update boat", "trigger deleted"}));
}

TEST_F(RootSceneTest, ReleasingTheRootEndsChildrenPendingOnesAndTriggersAndTellsHoldersOnce) {
    // A plain pointer, not a RootHolder, because the test releases the root itself.
    auto* pRoot = new CRootObject();
    auto* pChild = new Probe(m_log, "child");
    auto* pLeaving = new Probe(m_log, "leaving");
    pRoot->AttachChild(pChild);
    pRoot->AttachChild(pLeaving);
    // From here the root gets one object waiting to arrive and one waiting to leave, beside an
    // ordinary child: three states its release must tell apart.
    OutsideWindow();
    auto* pArriving = new Probe(m_log, "arriving");
    pRoot->AttachChild(pArriving);
    pRoot->DetachChild(pLeaving);
    pRoot->AddTrigger(new ChronometerTrigger());
    int nReleased = 0;
    pRoot->signalRelease.connect([&] { ++nReleased; });
    ObjectPtr pointer(pRoot);
    m_log.clear();
    pRoot->Release();
    EXPECT_EQ(nReleased, 1);
    EXPECT_EQ(pointer.Get(), nullptr);
    EXPECT_EQ(pLeaving->GetParent(), nullptr) << "a pending detachment is let go, not ended";
    // The root answers for an object from the moment its attachment is requested, so this one is
    // ended though it never had a parent.
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "end arriving"), m_log.end());
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "end child"), m_log.end());
    EXPECT_EQ(std::find(m_log.begin(), m_log.end(), "end leaving"), m_log.end());
    // Its detachment had been asked for, so it belongs to the caller and would leak without this.
    pLeaving->Release();
}

class PassCamera : public ICamera {
public:
    int32_t GetType() const override { return 1; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return dwPass; }
    // With the identity matrix an object's world position is also its device position, which lets
    // the rectangle test place objects directly in screen terms.
    bool GetViewProjection(float4x4& out) const override {
        out = float4x4::Identity();
        return true;
    }
    // Public, so a test can change the pass between two calls on the same camera.
    uint32_t dwPass = 0x1;
};

TEST_F(RootSceneTest, CameraPassReachesChildrenOnlyThroughTheLayerMask) {
    RootHolder root;
    struct Collected : CAbstract3DObject {
        int32_t AddToRenderCycle(ICamera&, int32_t, int32_t nLod) override {
            lods.push_back(nLod);
            return 7;
        }
        std::vector<int32_t> lods;
    };
    auto* pChild = new Collected();
    root->AttachChild(pChild);
    PassCamera camera;
    root->AddToRenderCycle(camera);
    EXPECT_TRUE(pChild->lods.empty()) << "layer mask 0 sees no pass";
    root->SetLayerMask(0x0F);
    // Pass 0x1 shares a bit with mask 0x0F, so the child is reached and its answer of 7 comes
    // back. The level of 3 given to the root is not handed down: the child sees -1.
    EXPECT_EQ(root->AddToRenderCycle(camera, 0, 3), 7);
    EXPECT_EQ(pChild->lods, (std::vector<int32_t>{-1}));
    // 0xF0 and 0x0F have no bit in common, so the pass stops at the root and the child records
    // nothing new.
    camera.dwPass = 0xF0;
    root->AddToRenderCycle(camera);
    EXPECT_EQ(pChild->lods.size(), 1u);

    int nRenders = 0;
    root->GetSunLight().Direction = {0.0f, -1.0f, 0.0f};
    root->signalRender.connect([&](CRootObject* pRoot, ICamera* pCamera, const API3DDIRECTIONLIGHT& sun) {
        // Adds 1 only if root, camera and sun are all as expected, so a total of 1 proves both the
        // arguments and a single emission.
        nRenders += pRoot == root.pRoot && pCamera == &camera && sun.ToFixedLight().Type == 3;
    });
    root->BeginRender(camera);
    EXPECT_TRUE(root->IsRendering());
    root->EndRender();
    EXPECT_FALSE(root->IsRendering());
    EXPECT_EQ(nRenders, 1);
}

TEST_F(RootSceneTest, PickCastsARayThroughTheCursorAndAnswersTheActorsOwner) {
    RootHolder root;
    // A camera looking straight down from 100 units: device x and y span
    // ten units on the ground, depth 0..1 runs from y 100 to -100.
    struct DownCamera : PassCamera {
        // For a device point (x, y, z) the rows give the world point (10x, 100 - 200z, 10y), so
        // the ray through the screen's middle meets the ground at depth 0.5.
        bool GetInverseViewProjection(float4x4& out) const override {
            out = float4x4::Identity();
            out.m[0][0] = 10.0f;
            out.m[1][1] = 0.0f;
            out.m[1][2] = 10.0f;
            out.m[2][1] = -200.0f;
            out.m[2][2] = 0.0f;
            out.m[3][1] = 100.0f;
            return true;
        }
    } camera;
    root->SetCamera(&camera);
    root->SetViewerPosition({1000.0f, 0.0f, 0.0f});
    // SetCamera alone is not enough: the pick uses the camera that the update has bound. The same
    // holds for taking it away further down.
    root->UpdateScene();
    PhysicsAPI& physics = PhysicsAPI::Instance();
    physics.Init();
    CPhysActor* pGround = physics.CreateGroundPlane(0.0f);
    ASSERT_NE(pGround, nullptr);
    struct Sea : CAbstract3DObject, IPhysOwner {
        float GetBoundingRadius() const override { return 0.0f; }
    };
    auto* pSea = new Sea();
    root->AttachChild(pSea);
    // The ray only finds a physics actor; this link is what leads from the actor back to the scene
    // object.
    pGround->SetOwner(pSea);
    // The filter has one bit per collision group, so a group number must be shifted before it is
    // passed.
    const uint32_t dwFloor = 1u << PhysicsAPI::GROUP_FLOOR;
    EXPECT_EQ(root->PickUnderCursorObject(50.0f, 50.0f, dwFloor), static_cast<CAbstract3DObject*>(pSea));
    EXPECT_EQ(root->PickUnderCursorObject(10.0f, 90.0f, dwFloor), static_cast<CAbstract3DObject*>(pSea));
    EXPECT_EQ(root->PickUnderCursorObject(50.0f, 50.0f, 1u << PhysicsAPI::GROUP_NAVAL), nullptr) << "masked out";
    root->SetCamera(nullptr);
    root->UpdateScene();
    EXPECT_EQ(root->PickUnderCursorObject(50.0f, 50.0f, dwFloor), nullptr) << "no camera, no pick";
}

TEST_F(RootSceneTest, ScreenRectangleSelectsObjectsInFrontOfTheCurrentCamera) {
    RootHolder root;
    PassCamera camera;
    root->SetCamera(&camera);
    root->UpdateScene();  // binds the camera as the current one
    // The first two lie inside the view. The third is beyond depth 1 and the fourth before depth
    // 0, so no rectangle may select them.
    const float3 positions[] = {{0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 2.0f}, {0.5f, 0.5f, -0.1f}};
    std::vector<CAbstract3DObject*> objects;
    for (const float3& p : positions) {
        auto* pObject = new CAbstract3DObject();
        pObject->GetLocalPosition() = p;
        root->AttachChild(pObject);
        objects.push_back(pObject);
    }
    // The objects were attached after the last update, so a further one brings them up to date
    // before they are tested.
    root->UpdateScene();
    // Rectangles are left, top, right and bottom from 0 to 100. Object 0 at device (0.5, -0.5)
    // falls on (75, 75), as y is turned over, and object 1 at (-0.5, 0.5) on (25, 25).
    const struct { float4 rect; std::vector<int> selected; } cases[] = {
        {{0.0f, 0.0f, 100.0f, 100.0f}, {0, 1}},
        {{50.0f, 0.0f, 100.0f, 100.0f}, {0}},     // right half: x in [0, 1]
        {{0.0f, 50.0f, 100.0f, 100.0f}, {0}},     // lower half: screen y down
        {{0.0f, 0.0f, 50.0f, 50.0f}, {1}},
    };
    for (const auto& c : cases) {
        std::vector<CAbstract3DObject*> out;
        root->SelectObjectsInScreenRect(objects, c.rect, out);
        std::vector<CAbstract3DObject*> expected;
        for (int i : c.selected)
            expected.push_back(objects[size_t(i)]);
        EXPECT_EQ(out, expected) << c.rect.x << " " << c.rect.y << " " << c.rect.z << " " << c.rect.w;
    }
}

} // namespace
} // namespace worldtest
