// A person's look targets: which one is current, when each leaves, who
// releases them, and what a target on an object does when the object goes.
#include "crew/CCameraTarget.h"
#include "crew/CLookTarget.h"
#include "crew/LookTargetQueue.h"

#include "config/FrameValues.h"
#include "world/CAbstract3DObject.h"

#include <gtest/gtest.h>

namespace {

// Drives a LookTargetQueue through pushes, updates, removals and clears, and checks which target
// is current and who releases it. The target at the back is the current one. A push stamps the
// expiry from the global frame clock, which SetUp puts at 10, while Update goes by the time it is
// passed. Targets that the queue does not own are only detached by it, so the tests delete them
// after Clear; owned ones are released by the queue.
class LookTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().vcOrigin = float3{0.0f, 0.0f, 0.0f};
        At(10.0f);
    }
    // The frame values are global, so they are reset as a whole and no later test runs on this
    // clock.
    void TearDown() override { CurrentFrame() = FrameValues(); }
    static void At(float fTime) { CurrentFrame().fGameTime = fTime; }
    // A fixed point not owned by the queue.
    static CLookTarget* Point(float fDuration, uint32_t dwFlags = 0)
    {
        return new CLookTarget(float3{1.0f, 2.0f, 3.0f}, dwFlags, fDuration);
    }
};

TEST_F(LookTargetTest, ALoneExpiredTargetStaysAndStartsItsTimeAgain)
{
    LookTargetQueue queue;
    CLookTarget* pTarget = Point(2.0f);
    queue.PushBack(pTarget);
    EXPECT_FLOAT_EQ(pTarget->GetExpiry(), 12.0f);
    At(11.0f);
    queue.Update(11.0f);
    EXPECT_FLOAT_EQ(pTarget->GetExpiry(), 12.0f) << "not yet expired: untouched";
    // The frame clock still says 11, so the new expiry of 14.5 is the 12.5 passed in plus the
    // duration of 2.
    queue.Update(12.5f);
    EXPECT_EQ(queue.GetCurrent(), pTarget);
    EXPECT_FLOAT_EQ(pTarget->GetExpiry(), 14.5f);
    queue.Clear();
    EXPECT_EQ(pTarget->GetQueue(), nullptr);
    delete pTarget;
}

TEST_F(LookTargetTest, TheCurrentTargetLeavesForTheOneBeforeIt)
{
    struct Case {
        const char* pszWhat;
        uint32_t dwFlags;
        bool bReleased;
        bool bLeaves;
    };
    const Case cases[] = {
        {"not owned: unqueued", 0, false, true},
        {"owned: released", CLookTarget::kOwned, true, true},
        {"kept: never leaves", CLookTarget::kKept, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        LookTargetQueue queue;
        CLookTarget* pFirst = Point(5.0f);
        CLookTarget* pLast = Point(1.0f, c.dwFlags);
        bool bGone = false;
        // A released target cannot be looked at afterwards, so its release signal leaves a flag in
        // the test instead.
        pLast->signalRelease.connect([&bGone] { bGone = true; });
        queue.PushBack(pFirst);
        queue.PushBack(pLast);
        EXPECT_EQ(queue.GetCurrent(), pLast);
        // At 20 both targets are past their times, 11 for the last and 15 for the first. Only the
        // current one goes in this update, and the first starts afresh at 20 + 5 = 25.
        queue.Update(20.0f);
        EXPECT_EQ(bGone, c.bReleased);
        EXPECT_EQ(queue.GetCurrent(), c.bLeaves ? pFirst : pLast);
        if (c.bLeaves)
            EXPECT_FLOAT_EQ(pFirst->GetExpiry(), 25.0f) << "its time starts when it becomes current";
        queue.Clear();
        delete pFirst;
        // The owned target is already gone here, and deleting it again would be a double free. The
        // other two rows still belong to the test.
        if (!c.bReleased)
            delete pLast;
    }
}

TEST_F(LookTargetTest, PushesOrderTheQueue)
{
    LookTargetQueue queue;
    CLookTarget* a = Point(1.0f);
    CLookTarget* b = Point(1.0f);
    CLookTarget* c = Point(1.0f);
    queue.PushBack(a);
    queue.PushBack(b);
    // From front to back the queue is now c, a, b. Pushing a again makes it c, b, a, and removing
    // a leaves c, b.
    queue.PushFront(c);
    EXPECT_EQ(queue.GetCurrent(), b) << "pushed in front it waits behind the others";
    queue.PushBack(a);
    EXPECT_EQ(queue.GetSize(), 3u) << "pushed again it moves, not doubles";
    EXPECT_EQ(queue.GetCurrent(), a);
    queue.Remove(a);
    EXPECT_EQ(queue.GetCurrent(), b);
    EXPECT_FLOAT_EQ(b->GetExpiry(), 11.0f) << "current by a removal, it keeps the time it was pushed with";
    EXPECT_FALSE(queue.Contains(a));
    EXPECT_EQ(a->GetQueue(), nullptr);
    // b runs out at 11, so an update at 11.5 drops it and c, pushed to the front, finally has its
    // turn.
    queue.Update(11.5f);
    EXPECT_EQ(queue.GetCurrent(), c);
    queue.Clear();
    for (CLookTarget* p : {a, b, c})
        delete p;
}

TEST_F(LookTargetTest, ReleasingTheObjectATargetHangsOnUnqueuesIt)
{
    LookTargetQueue queue;
    auto* pObject = new CAbstract3DObject();
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation(float3{5.0f, 0.0f, 0.0f});
    pObject->SetLocalMatrix(mx);
    auto* pOnObject = new CLookTarget(*pObject, float3{0.0f, 1.5f, 0.0f}, 3.0f);
    CLookTarget* pPoint = Point(3.0f);
    queue.PushBack(pPoint);
    queue.PushBack(pOnObject);
    // The object's world position is brought up to date first. The target then reads 5 from the
    // object's translation and 1.5 from its own offset.
    pObject->Update(float4x3::Identity());
    const float3 p = pOnObject->GetTargetPosition();
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.5f, 1e-4f);
    // Nothing is said to the queue here: the target has to leave it because its object was
    // released.
    pObject->Release();
    EXPECT_EQ(queue.GetSize(), 1u);
    EXPECT_EQ(queue.GetCurrent(), pPoint);
    queue.Clear();
    delete pPoint;
}

TEST_F(LookTargetTest, ClearReleasesOnlyTheOwnedTargets)
{
    CLookTarget* pKept = Point(1.0f);
    bool bOwnedGone = false;
    {
        // There is no call to Clear: the queue's destructor at the end of this block has to
        // release pOwned and detach pKept. Both bOwnedGone and pKept are declared outside the
        // block so that they can be checked afterwards.
        LookTargetQueue queue;
        CLookTarget* pOwned = Point(1.0f, CLookTarget::kOwned);
        pOwned->signalRelease.connect([&bOwnedGone] { bOwnedGone = true; });
        queue.PushBack(pKept);
        queue.PushBack(pOwned);
    }
    EXPECT_TRUE(bOwnedGone);
    EXPECT_EQ(pKept->GetQueue(), nullptr);
    delete pKept;
}

TEST_F(LookTargetTest, ACameraTargetIsWhereverTheCameraIs)
{
    // The target carries the owned flag but lives on the stack, so it must not be pushed into a
    // queue, which would release it.
    CCameraTarget target(1.0f);
    EXPECT_TRUE(target.IsCameraTarget());
    EXPECT_EQ(target.GetFlags(), CLookTarget::kOwned | CLookTarget::kWithPosition);
    EXPECT_TRUE(target.Update(float4x3::Identity()));
}

} // namespace
