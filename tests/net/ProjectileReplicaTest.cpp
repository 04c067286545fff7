/*
 * Drives Net::NetSimpleSyncObject through a fake body and checks how a projectile's copy follows
 * the network. A received state becomes a lead, a target position and a time window through which
 * UpdateAt moves the body; a destruction either hands the copy over or releases it. The fake keeps
 * its body in plain fields, so each test sets them, feeds in a state or a BitStream and reads them
 * back. Stamps are uint32_t milliseconds, while the lead and the window are in seconds.
 */
#include "NetGameFakes.h"

#include "naval/CNavalObject.h"
#include "net/NetMessages.h"
#include "net/NetSimpleSyncObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A projectile the replica moves, with nothing behind it.
class FakeProjectileReplica final : public Net::NetSimpleSyncObject {
public:
    float3 position{};
    float3 velocity{};
    float3 direction{};
    // True while the network drives this body. A handover clears it through ClearBodyNetworkCopy,
    // and from then on a destruction is refused.
    bool bCopy = true;
    bool bFollows = true;
    // A count and not a flag, so that a second handover of the same body would show as 2.
    int nHandedOver = 0;

protected:
    bool HasBody() const override { return true; }
    float3 GetBodyPosition() const override { return position; }
    float3 GetBodyVelocity() const override { return velocity; }
    void SetBodyPosition(const float3& p) override { position = p; }
    void SetBodyVelocity(const float3& v) override { velocity = v; }
    void SetBodyDirection(const float3& d) override { direction = d; }
    bool IsBodyNetworkCopy() const override { return bCopy; }
    void ClearBodyNetworkCopy() override { bCopy = false; }
    void OnHandedOver() override { ++nHandedOver; }
    bool FollowsWindow() const override { return bFollows; }
};

// Packs two vectors back to back. A destruction is read as position, then velocity, so the order
// of the arguments matters.
net::BitStream Vectors(const float3& a, const float3& b)
{
    net::BitStream s;
    Net::Msg::writeFloat3(s, a);
    Net::Msg::writeFloat3(s, b);
    return s;
}

TEST(ProjectileReplica, TheLeadIsTheIntervalBeyondTheLatencyAndTheCopyGlidesThroughIt)
{
    FakeProjectileReplica copy;
    const uint32_t now = 100000;
    // First state: one sample in each ring, interval 300 ms, age 100 ms.
    copy.ApplyState({10.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, now, now - 100, now - 300);
    EXPECT_EQ(copy.GetIntervals().GetPosition(), 1u);
    // The lead is 0.3 - 0.1 = 0.2 s, and the target is 50 + 10 * 0.2 = 52; ApplyState takes the
    // velocity before the position.
    EXPECT_NEAR(copy.GetLead(), 0.2f, 1e-4f);
    EXPECT_NEAR(copy.GetTargetPosition().x, 52.0f, 1e-3f);
    EXPECT_NEAR(copy.direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(copy.velocity.x, 10.0f, 1e-6f);

    const double start = copy.GetStartTime();
    // The window is as long as the lead, so 0.1 s of 0.2 s brings the body half the way from its
    // own position to the target.
    copy.UpdateAt(start + 0.1);
    EXPECT_NEAR(copy.position.x, 26.0f, 1e-3f) << "half way from 0 to 52";
    // A late update does not jump to the target at 52; the body stays where the last update inside
    // the window left it.
    copy.UpdateAt(start + 0.5);
    EXPECT_NEAR(copy.position.x, 26.0f, 1e-3f) << "past the window nothing moves";

    // Torpedoes steer themselves: the window never moves them.
    FakeProjectileReplica torpedo;
    torpedo.bFollows = false;
    torpedo.ApplyState({10.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, now, now - 100, now - 300);
    torpedo.UpdateAt(torpedo.GetStartTime() + 0.1);
    EXPECT_EQ(torpedo.position.x, 0.0f);
}

TEST(ProjectileReplica, EqualIntervalAndLatencyOrAZeroVelocityLeaveTheCopyWhereTheStateSaysIt)
{
    FakeProjectileReplica copy;
    copy.velocity = {1.0f, 2.0f, 3.0f};
    const uint32_t now = 5000;
    copy.ApplyState({0.0f, 0.0f, 0.0f}, {7.0f, 0.0f, 0.0f}, now, now - 200, now - 200);
    // 0.2 s of interval less 0.2 s of age leaves no lead, so the window closes as it opens and the
    // target is the position as sent.
    EXPECT_EQ(copy.GetLead(), 0.0f);
    EXPECT_EQ(copy.GetStartTime(), copy.GetEndTime());
    EXPECT_EQ(copy.GetTargetPosition().x, 7.0f);
    // A zero velocity cannot be normalised; the direction has to come out as zeros and not as NaN.
    EXPECT_EQ(copy.direction.x, 0.0f);
    EXPECT_EQ(copy.direction.y, 0.0f);
    copy.UpdateAt(copy.GetStartTime());
    EXPECT_EQ(copy.position.x, 0.0f) << "an empty window moves nothing";
}

TEST(ProjectileReplica, AgesFromStampsAreClampedSoAnOldOrFutureStampCannotFlingTheCopy)
{
    struct Case {
        uint32_t nAgeBack;
        uint32_t nIntervalBack;
        float fLead;
    };
    const Case cases[] = {
        {0u, 4000000u, 0.5f},          // first interval of over an hour counts as half a second
        {uint32_t(-300), 300u, 0.3f},  // a stamp ahead of this clock is no age
        {4000000u, 100u, 0.0f},        // an ancient stamp makes the lead 0, not negative
    };
    for (const Case& c : cases) {
        FakeProjectileReplica copy;
        const uint32_t now = 10000000;
        // The subtraction wraps in uint32_t: now - uint32_t(-300) is now + 300, a stamp in the
        // future. Its age counts as 0, so the lead is 0.3 - 0 = 0.3 s.
        copy.ApplyState({1.0f, 0.0f, 0.0f}, {}, now, now - c.nAgeBack, now - c.nIntervalBack);
        EXPECT_NEAR(copy.GetLead(), c.fLead, 1e-4f) << c.nAgeBack << " " << c.nIntervalBack;
    }
}

TEST(ProjectileReplica, TheDestructionHandsTheCopyOverWhereItHasGotToOrReleasesAStaleOne)
{
    EXPECT_FALSE(Net::NetSimpleSyncObject::IsStaleDestruction(10000, 10000 - 1500));
    EXPECT_TRUE(Net::NetSimpleSyncObject::IsStaleDestruction(10000, 10000 - 2500));
    // Taken as unsigned, 10000 - 10050 would be 4294967246 ms and look very stale.
    EXPECT_FALSE(Net::NetSimpleSyncObject::IsStaleDestruction(10000, 10000 + 50)) << "a stamp slightly ahead";

    FakeProjectileReplica server;
    server.position = {100.0f, -2.0f, 0.0f};
    server.velocity = {0.0f, 0.0f, 20.0f};
    net::BitStream end;
    bool bStamp = false;
    EXPECT_EQ(server.SendDestruction(end, net::Address::Unassigned(), bStamp), net::ReplicaResult::ProcessingDone);
    EXPECT_TRUE(bStamp);

    // 1500 ms old: handed over at p + v * 0.5.
    FakeProjectileReplica copy;
    // The 1.5 s of age move the copy by only 0.5 s: z becomes 0 + 20 * 0.5 = 10, not 30.
    EXPECT_EQ(copy.ReceiveDestruction(end, net::Address::Unassigned(), net::GetTime() - 1500),
              net::ReplicaResult::ProcessingDone);
    EXPECT_FALSE(copy.bCopy);
    EXPECT_EQ(copy.nHandedOver, 1);
    EXPECT_NEAR(copy.position.x, 100.0f, 1e-4f);
    EXPECT_NEAR(copy.position.z, 10.0f, 1e-4f);
    EXPECT_NEAR(copy.velocity.z, 20.0f, 1e-6f);

    // A projectile simulated here is not the network's to end.
    net::BitStream again = Vectors({}, {});
    EXPECT_EQ(copy.ReceiveDestruction(again, net::Address::Unassigned(), net::GetTime()),
              net::ReplicaResult::Cancel);
    EXPECT_EQ(copy.nHandedOver, 1);

    // 2500 ms old: the copy is released where it is, not handed over.
    FakeProjectileReplica stale;
    stale.position = {7.0f, -2.0f, 9.0f};
    // Releasing a stale copy means releasing its parent object, so this one needs a parent, and
    // the signal tells the test that it happened.
    CNavalObject* pParent = nettest::FloatingVessel();
    stale.SetParent(pParent);
    bool bReleased = false;
    pParent->signalRelease.connect([&] { bReleased = true; });
    net::BitStream late = Vectors({100.0f, -2.0f, 0.0f}, {0.0f, 0.0f, 20.0f});
    EXPECT_EQ(stale.ReceiveDestruction(late, net::Address::Unassigned(), net::GetTime() - 2500),
              net::ReplicaResult::Cancel);
    EXPECT_TRUE(bReleased) << "a stale destruction releases the copy";
    EXPECT_EQ(stale.nHandedOver, 0);
    EXPECT_TRUE(stale.bCopy);
    EXPECT_EQ(stale.position.x, 7.0f) << "not moved to the server's place";
    // Releases the parent by hand only if the destruction did not, so that it is released once
    // whichever way the test goes.
    if (!bReleased)
        pParent->Release();
}

TEST(ProjectileReplica, BrokenStatesAndDestructionsMoveNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Finite, so a check for NaN and infinity alone would let it through; the size has to be
    // checked too.
    const float big = 1e30f;
    const float3 bad[] = {{nan, 0.0f, 0.0f}, {0.0f, big, 0.0f}};
    for (const float3& v : bad) {
        FakeProjectileReplica copy;
        net::BitStream state = Vectors(v, {1.0f, 1.0f, 1.0f});
        copy.Deserialize(state, net::GetTime(), net::GetTime(), net::Address::Unassigned());
        // The ring is still empty, so the state was dropped before its interval was sampled; an
        // accepted first state leaves 1 here.
        EXPECT_EQ(copy.GetIntervals().GetPosition(), 0u);
        // The bad vector now comes second, as the velocity, behind a good position: both have to
        // be checked before the body is touched.
        net::BitStream end = Vectors({1.0f, 1.0f, 1.0f}, v);
        EXPECT_EQ(copy.ReceiveDestruction(end, net::Address::Unassigned(), net::GetTime()),
                  net::ReplicaResult::Cancel);
        EXPECT_TRUE(copy.bCopy);
        EXPECT_EQ(copy.position.x, 0.0f);
    }
    FakeProjectileReplica copy;
    net::BitStream truncated;
    truncated.Write(1.0f);
    EXPECT_EQ(copy.ReceiveDestruction(truncated, net::Address::Unassigned(), net::GetTime()),
              net::ReplicaResult::Cancel);
    EXPECT_TRUE(copy.bCopy);
}

} // namespace
