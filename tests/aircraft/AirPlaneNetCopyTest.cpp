// The aircraft over the network: a copy's sync states from snapshot to
// snapshot, snapshots that are not numbers, what the sender reports, and
// a copy following the seaplane's minute of flight over the sea.
#include "AirPlaneFixture.h"

#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "config/FrameValues.h"

#include <cmath>
#include <limits>

namespace airtest {

class AirPlaneNetCopyTest : public AirPlaneFixture {
protected:
    StandInAirPlane* Copy()
    {
        StandInAirPlane* pCopy = FromText(kFlyable);
        pCopy->SetDamageLocked(true);
        return pCopy;
    }
    static SAirSnapshot Snapshot(const float3& p, float fInterval)
    {
        SAirSnapshot s;
        s.vcPosition = p;
        s.vcVelocity = {0.0f, 0.0f, 50.0f};
        s.vcAngles = {0.0f, 0.2f, 0.0f};
        s.fInterval = fInterval;
        return s;
    }
    void Receive(CAirPlane& copy, const SAirSnapshot& s)
    {
        ASSERT_TRUE(copy.StoreSnapshot(s));
        copy.ApplySnapshot();
    }
    void Frame(CAirPlane& airPlane, float fStep)
    {
        CurrentFrame().fStep = fStep;
        ASSERT_TRUE(airPlane.Update(m_pRoot->GetWorldMatrixRelative()));
    }
    static float3 Position(const CAirPlane& airPlane) { return airPlane.GetFlightController()->m_vcPosition; }
};

TEST_F(AirPlaneNetCopyTest, TheSyncStatesRunFromTheFirstSnapshotThroughTheBlendToExtrapolation)
{
    StandInAirPlane* pCopy = Copy();
    const float3 vcStart = Position(*pCopy);
    Frame(*pCopy, 0.1f);
    EXPECT_EQ(pCopy->GetNetSync().m_eSyncState, SAirNetSync::SYNC_WAITING);
    EXPECT_EQ(LengthSq(Position(*pCopy) - vcStart), 0.0f) << "no snapshot: it stands";

    // A first snapshot after a long gap: there at once, extrapolating.
    Receive(*pCopy, Snapshot({100.0f, 300.0f, 0.0f}, 3.0f));
    EXPECT_EQ(pCopy->GetNetSync().m_eSyncState, SAirNetSync::SYNC_EXTRAPOLATING);
    EXPECT_EQ(LengthSq(Position(*pCopy) - float3{100.0f, 300.0f, 0.0f}), 0.0f);
    EXPECT_NEAR(pCopy->GetFlightController()->m_fYaw, 0.2f, 1e-6f);
    Frame(*pCopy, 0.1f);
    EXPECT_NEAR(Position(*pCopy).z, 5.0f, 1e-4f) << "on at the snapshot's speed";

    // The next one blends over a quarter interval toward the snapshot 1.25
    // intervals ahead, starting from where the copy is.
    Receive(*pCopy, Snapshot({100.0f, 300.0f, 20.0f}, 0.8f));
    EXPECT_EQ(pCopy->GetNetSync().m_eSyncState, SAirNetSync::SYNC_ARRIVED);
    Frame(*pCopy, 0.1f);
    const SAirNetSync& s = pCopy->GetNetSync();
    EXPECT_EQ(s.m_eSyncState, SAirNetSync::SYNC_BLENDING);
    EXPECT_FLOAT_EQ(s.m_fBlendTime, 0.2f);
    EXPECT_FLOAT_EQ(s.m_fPredictTime, 1.0f);
    EXPECT_NEAR(s.m_vcBlendEnd.z, 70.0f, 1e-4f);
    EXPECT_NEAR(s.m_vcBlendStart.z, 5.0f, 1e-4f);
    EXPECT_NEAR(Position(*pCopy).z, 37.5f, 1e-3f) << "half way through the blend";

    // A snapshot while blending starts over from the present pose.
    Receive(*pCopy, Snapshot({100.0f, 300.0f, 40.0f}, 0.8f));
    Frame(*pCopy, 0.1f);
    EXPECT_NEAR(s.m_vcBlendStart.z, 37.5f, 1e-3f);
    EXPECT_EQ(s.m_eSyncState, SAirNetSync::SYNC_BLENDING);
    Frame(*pCopy, 0.15f);
    EXPECT_EQ(s.m_eSyncState, SAirNetSync::SYNC_EXTRAPOLATING) << "the blend is over";
    EXPECT_NEAR(Position(*pCopy).z, 90.0f, 1e-3f) << "at its end, no farther";
    Frame(*pCopy, 0.1f);
    EXPECT_NEAR(Position(*pCopy).z, 95.0f, 1e-3f);
}

TEST_F(AirPlaneNetCopyTest, SnapshotsThatAreNotNumbersAreDroppedAndTheIntervalIsKeptPositive)
{
    StandInAirPlane* pCopy = Copy();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    SAirSnapshot bad[4] = {Snapshot({fNaN, 0, 0}, 0.5f), Snapshot({0, 0, 0}, fInf), Snapshot({0, 0, 0}, 0.5f),
                           Snapshot({0, 0, 0}, 0.5f)};
    bad[2].vcAngAccel.y = fInf;
    bad[3].vcVelocity.x = fNaN;
    for (const SAirSnapshot& s : bad) {
        EXPECT_FALSE(pCopy->StoreSnapshot(s));
        EXPECT_EQ(pCopy->GetNetSync().m_eSyncState, SAirNetSync::SYNC_WAITING);
    }
    // A zero interval: a blend of a moment rather than of nothing.
    Receive(*pCopy, Snapshot({0.0f, 300.0f, 0.0f}, 0.0f));
    Receive(*pCopy, Snapshot({0.0f, 300.0f, 10.0f}, -4.0f));
    EXPECT_FLOAT_EQ(pCopy->GetNetSync().m_fSnapInterval, SAirNetSync::kMinInterval);
    Frame(*pCopy, 0.1f);
    EXPECT_EQ(pCopy->GetNetSync().m_eSyncState, SAirNetSync::SYNC_EXTRAPOLATING);
    EXPECT_GT(pCopy->GetNetSync().m_fBlendTime, 0.0f);
    EXPECT_TRUE(IsValidFloat3(Position(*pCopy)));
    // Hostile sizes stay finite.
    SAirSnapshot huge = Snapshot({3e38f, 3e38f, 3e38f}, 1e30f);
    huge.vcVelocity = {3e38f, 3e38f, 3e38f};
    huge.vcAccel = {3e38f, 3e38f, 3e38f};
    Receive(*pCopy, huge);
    for (int i = 0; i < 5; ++i)
        Frame(*pCopy, 0.1f);
    EXPECT_TRUE(IsValidFloat3(Position(*pCopy)));
    EXPECT_TRUE(IsValidFloat3(pCopy->GetLocalMatrix().Translation()));
}

TEST_F(AirPlaneNetCopyTest, TheSenderReportsNoRateAtItsFirstSendAndItsMotionSinceAfterwards)
{
    StandInAirPlane* pSender = FromText(kFlyable);
    pSender->SetNetServer(true);
    SFlightController& flight = *pSender->GetFlightController();
    flight.m_vcVelocity = {0.0f, 0.0f, 60.0f};
    flight.m_vcAngularVelocity = {0.0f, 0.5f, 0.0f};
    CurrentFrame().fGameTime = 10.0f;
    for (int i = 0; i < 5; ++i)
        Frame(*pSender, 0.1f);
    EXPECT_NEAR(pSender->GetNetSync().m_vcNetVelocity.z, 30.0f, 1e-3f);
    SAirSnapshot first = pSender->CollectSendState();
    EXPECT_EQ(LengthSq(first.vcVelocity), 0.0f);
    EXPECT_EQ(LengthSq(first.vcAngVelocity), 0.0f);
    EXPECT_EQ(LengthSq(pSender->GetNetSync().m_vcNetVelocity), 0.0f) << "the accumulators start again";
    EXPECT_EQ(LengthSq(first.vcPosition - flight.m_vcPosition), 0.0f);
    for (int i = 0; i < 5; ++i)
        Frame(*pSender, 0.1f);
    CurrentFrame().fGameTime = 10.5f;
    const SAirSnapshot second = pSender->CollectSendState();
    EXPECT_NEAR(second.vcVelocity.z, 60.0f, 1e-2f);
    EXPECT_NEAR(second.vcAngVelocity.y, 0.5f, 1e-4f);
    // A send in the same instant as the mean of the sends: no rate.
    CurrentFrame().fGameTime = 10.25f;
    Frame(*pSender, 0.1f);
    EXPECT_EQ(LengthSq(pSender->CollectSendState().vcVelocity), 0.0f);
}

// The seaplane flies a minute under its pilot, turning along a patrol of
// waypoints; a second seaplane, a copy, takes its snapshots five times a
// second and stays on its path.
TEST_F(AirPlaneNetCopyTest, ACopyFedTheSendersMinuteOfFlightStaysOnItsPath)
{
    CAirPlane* pSender = Shipped("Seaplane");
    CAirPlane* pCopy = Shipped("Seaplane");
    ASSERT_NE(pSender->GetAI(), nullptr);
    pCopy->SetDamageLocked(true);
    pSender->SetNetServer(true);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 300.0f, 0.0f});
    pSender->SetFlightTransform(mx);
    pSender->GetAI()->Flight().SetSpeed(pSender->GetManualSpeed());
    mx.SetTranslation({0.0f, 300.0f, -500.0f});
    pCopy->SetFlightTransform(mx);
    m_pRoot->AttachChild(pSender);
    m_pRoot->AttachChild(pCopy);
    pSender->PatrolPoints(true);
    for (const float3& p : {float3{0, 300, 1500}, float3{1500, 350, 1500}, float3{1500, 300, 0}})
        pSender->AddWaypoint(p);
    const int nPerSend = FramesFor(0.2f);
    float fWorst = 0.0f;
    float fLastSend = m_pRoot->Clock().fTime;
    for (int i = 0; i < FramesFor(60.0f); ++i) {
        Frames(1);
        if (i % nPerSend == nPerSend - 1) {
            SAirSnapshot s = pSender->CollectSendState();
            s.fInterval = m_pRoot->Clock().fTime - fLastSend;
            fLastSend = m_pRoot->Clock().fTime;
            ASSERT_TRUE(pCopy->StoreSnapshot(s));
            pCopy->ApplySnapshot();
        }
        if (i > FramesFor(1.0f))
            fWorst = std::max(fWorst, Length(pCopy->GetPosition() - pSender->GetPosition()));
    }
    EXPECT_EQ(pSender->GetFlightState(), FS_CONTROLLED);
    EXPECT_GT(Length(pSender->GetPosition()), 500.0f) << "the sender went somewhere";
    EXPECT_LT(fWorst, 40.0f);
    EXPECT_NE(pCopy->GetNetSync().m_eSyncState, SAirNetSync::SYNC_WAITING);
}

} // namespace airtest

namespace airtest {

// A snapshot far under the sea takes the copy's parts down with it: its
// main part is released by the children's update and the copy leaves at
// once, without touching the part again.
TEST_F(AirPlaneNetCopyTest, ACopyWhoseMainPartSankLeavesWithoutTouchingIt)
{
    CAirPlane* pCopy = Shipped("Seaplane");
    pCopy->SetDamageLocked(true);
    m_pRoot->AttachChild(pCopy);
    const ObjectPtr kept(pCopy);
    Receive(*pCopy, Snapshot({0.0f, -5000.0f, 0.0f}, 3.0f));
    pCopy->GetMainPart()->BreakOff();
    for (int i = 0; i < FramesFor(2.0f) && kept.Get(); ++i)
        Frames(1);
    EXPECT_EQ(kept.Get(), nullptr);
}

} // namespace airtest
