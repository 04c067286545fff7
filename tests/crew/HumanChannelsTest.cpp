// The human mesh's animation channels: where they stand, how they blend, when
// they end, the pose they give, and the bones' velocities in them.
#include "HumanMeshFixture.h"

#include <cmath>

namespace crewtest {
namespace {

constexpr uint32_t kOneShot = HumanAnimChannel::kOneShot;
constexpr uint32_t kLoop = HumanAnimChannel::kLoop;
constexpr uint32_t kReverse = HumanAnimChannel::kReverse;

// The mesh reads its time from the shared frame values, so each test moves the clock by hand and
// works with times relative to the one it found.
class HumanChannelsTest : public HumanMeshFixture {
protected:
    float Now() const { return CurrentFrame().fGameTime; }
    // Puts the clock at an absolute time and mixes once. Mixing twice at the same time is allowed,
    // and shows that a changed flag alone made the difference.
    void MixAt(float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        m_pMesh->MixChannels();
    }
    // Returns a copy, so a matrix taken before a mix keeps the earlier pose for comparison. The
    // node has to exist: a negative index would become a huge one in the cast.
    float4x3 LeftThigh() const
    {
        return m_pMesh->GetNodeLocals()[uint32_t(m_pMesh->FindNode("LeftUpLeg"))];
    }
};

TEST_F(HumanChannelsTest, ChannelsStandWhereTheirClockPutsThem)
{
    const float t0 = Now();
    // Position is the time since the start over the length, weight the time since the start over
    // the blend-in. The loop at 5 s gives 5 / 2 = 2.5, of which 0.5 is kept. The one-shot gives
    // 2.5 / 2 = 1.25, left unclamped although it has ended. Reversed, it counts down from 1: 1 -
    // 0.75 = 0.25 is still active, 1 - 1.1 = -0.1 is not. The blend-in row weighs 0.5 / 2 = 0.25.
    const struct {
        const char* pszCase;
        uint32_t dwFlags;
        float fStart, fLength, fBlendIn, fAt;
        float fPosition, fWeight;
        bool bActive;
    } kCases[] = {
        {"a loop of 2 s at 5 s", kLoop, t0, 2.0f, 0.0f, t0 + 5.0f, 0.5f, 1.0f, true},
        {"a one-shot half way", kOneShot, t0, 2.0f, 0.0f, t0 + 1.0f, 0.5f, 1.0f, true},
        {"a one-shot past its end", kOneShot, t0, 2.0f, 0.0f, t0 + 2.5f, 1.25f, 1.0f, false},
        {"a reversed one-shot still above 0", kOneShot | kReverse, t0, 1.0f, 0.0f, t0 + 0.75f, 0.25f, 1.0f, true},
        {"a reversed one-shot below 0", kOneShot | kReverse, t0, 1.0f, 0.0f, t0 + 1.1f, -0.1f, 1.0f, false},
        {"a quarter into a blend-in of 2 s", kLoop, t0, 4.0f, 2.0f, t0 + 0.5f, 0.125f, 0.25f, true},
        {"blend-in 0 weighs fully at once", kLoop, t0, 4.0f, 0.0f, t0, 0.0f, 1.0f, true},
        {"start -1 is now", kLoop, -1.0f, 4.0f, 0.0f, t0 + 1.0f, 0.25f, 1.0f, true},
        {"a future start is moved to the first mix", kOneShot, t0 + 3.0f, 4.0f, 0.0f, t0 + 1.0f, 0.0f, 1.0f, true},
    };
    for (const auto& c : kCases) {
        // The row before left the clock at its own fAt. The row with start -1 depends on the
        // reset: it starts at t0 and so stands at 1 / 4 = 0.25 a second later.
        CurrentFrame().fGameTime = t0;
        ASSERT_TRUE(m_pMesh->StartChannel(0, "walk", -1, c.dwFlags, c.fStart, c.fLength, c.fBlendIn)) << c.pszCase;
        EXPECT_EQ(m_pMesh->GetActiveChannelCount(), 1) << c.pszCase;
        MixAt(c.fAt);
        const HumanAnimChannel& channel = m_pMesh->GetChannel(0);
        EXPECT_NEAR(channel.fPosition, c.fPosition, 1e-5f) << c.pszCase;
        EXPECT_NEAR(channel.fWeight, c.fWeight, 1e-5f) << c.pszCase;
        EXPECT_EQ((channel.dwFlags & HumanAnimChannel::kActive) != 0, c.bActive) << c.pszCase;
        // The mix that finds a one-shot past its end also takes it off the count, while its
        // position and weight can still be read.
        EXPECT_EQ(m_pMesh->GetActiveChannelCount(), c.bActive ? 1 : 0) << c.pszCase;
        // Only the row that starts at t0 + 3 gets here. Its first mix comes at t0 + 1, before that
        // start, so the start moves to t0 + 1 and the position is 0, not negative.
        if (c.fStart > t0) {
            EXPECT_FLOAT_EQ(channel.fStart, c.fAt) << "re-anchored";
        }
        // Empties the channel for the next row, which again expects a count of exactly 1 after its
        // start. Rows whose channel has already ended pass through here too.
        m_pMesh->StopAllChannels();
        MixAt(c.fAt);
        EXPECT_EQ(m_pMesh->GetActiveChannelCount(), 0) << c.pszCase;
    }
}

TEST_F(HumanChannelsTest, StartingKeepsCountAndOrderAndRefusesWhatTheMeshLacks)
{
    // An unknown name, an unknown index and a channel number past the last one, 7, are each
    // refused, and a refusal leaves the count alone.
    EXPECT_FALSE(m_pMesh->StartChannel(0, "fly", -1, kLoop, -1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(m_pMesh->StartChannel(0, nullptr, 999, kLoop, -1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(m_pMesh->StartChannel(8, "walk", -1, kLoop, -1.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_pMesh->PlayAnimation("fly", -1, -1.0f, 1.0f, 0.0f), -1);
    EXPECT_EQ(m_pMesh->GetActiveChannelCount(), 0);

    EXPECT_EQ(m_pMesh->PlayAnimation("WALK", -1, -1.0f, 1.0f, 0.0f), 0) << "names are found without case";
    // With a null name the index picks the animation, and the channel still gets the animation's
    // name.
    EXPECT_EQ(m_pMesh->PlayAnimation(nullptr, m_pMesh->GetMesh()->FindAnimation("death"), -1.0f, 1.5f, 0.0f), 1);
    EXPECT_EQ(m_pMesh->GetChannel(1).sName, "death");
    EXPECT_EQ(m_pMesh->PlayAnimation("Default", -1, -1.0f, 1.0f, 0.0f), 2);
    EXPECT_EQ(m_pMesh->GetActiveChannelCount(), 3);
    // The result is the channel number. "death" already runs on channel 1, so it restarts there
    // instead of taking the free channel 3.
    EXPECT_EQ(m_pMesh->PlayAnimation("death", -1, -1.0f, 1.5f, 0.0f), 1) << "the channel already playing it";
    EXPECT_EQ(m_pMesh->GetActiveChannelCount(), 3) << "a restart keeps the count";
    EXPECT_EQ(m_pMesh->GetChannel(1).dwFlags, kOneShot | HumanAnimChannel::kActive);

    // The walk ends: the later ones move up one place.
    m_pMesh->GetChannel(0).dwFlags |= HumanAnimChannel::kStop;
    // kStop set on a single channel is acted on in the mix, which brings the count from 3 down to
    // 2 and leaves channel 0 free.
    MixAt(Now() + 0.1f);
    EXPECT_EQ(m_pMesh->GetActiveChannelCount(), 2);
    EXPECT_EQ(m_pMesh->GetChannel(1).nOrder, 1);
    EXPECT_EQ(m_pMesh->GetChannel(2).nOrder, 1);

    SCALED_ANI ani;
    ani.ani = "walk";
    ani.duration = 1.2f;
    ani.loop = 1;
    // The flags passed in are joined with the loop taken from the record, and the length comes
    // from its duration. Channel 0, freed by the walk, is the one used.
    ASSERT_TRUE(m_pMesh->PlayScaledAni(ani, kReverse, -1.0f, 0.0f));
    EXPECT_EQ(m_pMesh->GetChannel(0).dwFlags, kReverse | kLoop | HumanAnimChannel::kActive);
    EXPECT_FLOAT_EQ(m_pMesh->GetChannel(0).fLength, 1.2f);
    // Channels 0 to 2 are active, so filling 3 to 7 takes all eight.
    for (int i = 3; i < CHumanMesh::kChannels; ++i)
        ASSERT_TRUE(m_pMesh->StartChannel(i, "Default", -1, kLoop, -1.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_pMesh->GetActiveChannelCount(), 8);
    // This animation is not playing yet, so there is no channel to restart, and a full set gives
    // the same -1 as an unknown name.
    EXPECT_EQ(m_pMesh->PlayAnimation("face_shapes", -1, -1.0f, 1.0f, 0.0f), -1) << "no channel free";
}

TEST_F(HumanChannelsTest, ChannelsPoseTheBodyOnlyWhenItIsSeenOrForced)
{
    const float4x3 bind = LeftThigh();
    const float t0 = Now();
    ASSERT_TRUE(m_pMesh->StartChannel(0, "walk", -1, kLoop, t0, 1.0f, 0.0f));
    m_pPerson->m_bSeen = false;
    MixAt(t0 + 0.25f);
    EXPECT_EQ(LeftThigh().Row(1).z, bind.Row(1).z) << "unseen: not posed";
    m_pMesh->m_bForceAnimation = 1;
    // Same time as the mix before, so only the force can have moved the thigh. A swing of 25
    // degrees has a sine of about 0.42, well above the 0.3 asked for.
    MixAt(t0 + 0.25f);
    EXPECT_GT(std::fabs(LeftThigh().Row(1).z - bind.Row(1).z), 0.3f) << "forced: the thigh swings";
    m_pPerson->m_bSeen = true;
    m_pMesh->m_bForceAnimation = 0;
    MixAt(t0 + 0.5f);
    EXPECT_NEAR(LeftThigh().Row(1).z, bind.Row(1).z, 1e-4f) << "seen: back through the middle";
    // A stop ends the channel unposed and clears the force.
    m_pMesh->m_bForceAnimation = 1;
    // The person is seen and forced here, so nothing but the stop keeps the walk from posing the
    // thigh at three quarters.
    m_pMesh->StopAllChannels();
    MixAt(t0 + 0.75f);
    EXPECT_NEAR(LeftThigh().Row(1).z, bind.Row(1).z, 1e-4f);
    EXPECT_EQ(m_pMesh->m_bForceAnimation, 0);
}

TEST_F(HumanChannelsTest, BoneVelocitiesFollowTheSwingOfTheWalk)
{
    ARRAY<HumanBoneVelocity> velocities;
    EXPECT_FALSE(m_pMesh->ComputeBoneVelocities(velocities)) << "no channel";
    const float t0 = Now();
    // A channel without a length may be started, but it gives no rate to work a velocity out of.
    ASSERT_TRUE(m_pMesh->StartChannel(0, "walk", -1, kLoop, t0, 0.0f, 0.0f));
    EXPECT_FALSE(m_pMesh->ComputeBoneVelocities(velocities)) << "no length";
    ASSERT_TRUE(m_pMesh->StartChannel(0, "walk", -1, kLoop, t0, 1.0f, 0.0f));
    const int nLeft = m_pMesh->FindNode("LeftUpLeg"), nRight = m_pMesh->FindNode("RightUpLeg");
    const int nHead = m_pMesh->FindNode("Head");
    // Sets the clock without mixing: the velocities are worked out from the channel and the
    // current time. One call fills the array for all the bones, so the lines after it read the
    // other nodes from the same moment.
    const auto swing = [&](float fAt) {
        CurrentFrame().fGameTime = fAt;
        EXPECT_TRUE(m_pMesh->ComputeBoneVelocities(velocities));
        return velocities[uint32_t(nLeft)].vAngular.x;
    };
    // The left thigh swings forward (25 degrees in a quarter) through the
    // start, back through the middle; the right one the other way.
    const float fForward = swing(t0 + 1.0f);
    // 25 degrees are 0.436 radians, covered in a quarter of a 1 s walk: 0.436 * 4 = 1.745 radians
    // a second. The sign is left open here and compared between the calls below.
    EXPECT_NEAR(std::fabs(fForward), 25.0f * 3.14159265f / 180.0f * 4.0f, 0.05f);
    EXPECT_NEAR(velocities[uint32_t(nRight)].vAngular.x, -fForward, 1e-3f);
    EXPECT_NEAR(Length(velocities[uint32_t(nHead)].vAngular), 0.0f, 1e-5f);
    EXPECT_NEAR(Length(velocities[uint32_t(nHead)].vLinear), 0.0f, 1e-5f);
    const float fBack = swing(t0 + 1.5f);
    EXPECT_LT(fForward * fBack, 0.0f);
    // Reversed, the same moment moves the other way.
    m_pMesh->GetChannel(0).dwFlags |= kReverse;
    EXPECT_NEAR(swing(t0 + 1.5f), -fBack, 1e-3f);
    // A clamped window with both ends at the end is no window.
    ASSERT_TRUE(m_pMesh->StartChannel(0, "walk", -1, kOneShot, t0, 1.0f, 0.0f));
    // Four seconds past the end of a 1 s one-shot, both ends of the window clamp to the same
    // position, so there is no movement to measure.
    CurrentFrame().fGameTime = t0 + 5.0f;
    EXPECT_FALSE(m_pMesh->ComputeBoneVelocities(velocities));
}

} // namespace
} // namespace crewtest
