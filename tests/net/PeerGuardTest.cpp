// The server's guard of its peers on its own clock: a burst then the rate,
// refusals counted per peer and forgiven with time, the log at most once a
// second, and the peer past the limit cut off once; off, it only counts.
#include "../support/LogCapture.h"
#include "net/PeerGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const net::Address kPeer{0x0100007F, 5000};
const net::Address kOther{0x0100007F, 5001};

Net::PeerGuard::Limits Small()
{
    Net::PeerGuard::Limits limits;
    limits.fMessagesPerSecond = 10.0f;
    limits.fMessageBurst = 5.0f;
    limits.fRefusalLimit = 3.0f;
    limits.fRefusalsForgivenPerSecond = 1.0f;
    return limits;
}

TEST(PeerGuard, APeerSendsItsBurstThenAtItsRateAndWhatIsOverIsRefused)
{
    Net::PeerGuard guard;
    guard.setEnabled(true);
    Net::PeerGuard::Limits limits = Small();
    limits.fRefusalLimit = 100.0f;
    guard.setLimits(limits);
    const struct {
        uint32_t now;
        bool bAdmitted;
    } steps[] = {
        {1000, true}, {1000, true}, {1000, true}, {1000, true}, {1000, true},
        {1000, false},                  // the burst is spent
        {1050, false},                  // half a message earned
        {1100, true},                   // one earned in 100 ms at 10 a second
        {1100, false}, {3000, true},    // a quiet while refills the burst, no more
        {3000, true}, {3000, true}, {3000, true}, {3000, true}, {3000, false},
    };
    uint32_t nRefused = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_EQ(guard.admit(kPeer, step.now), step.bAdmitted);
        nRefused += step.bAdmitted ? 0 : 1;
        EXPECT_EQ(guard.refusals(kPeer), nRefused);
    }
    EXPECT_TRUE(guard.admit(kOther, 3000)) << "each peer has its own";
    EXPECT_EQ(guard.refusals(kOther), 0u);
}

TEST(PeerGuard, RefusalsPastTheLimitCutThePeerOffOnceAndTimeForgivesThem)
{
    testsupport::LogCapture log;
    Net::PeerGuard guard;
    guard.setEnabled(true);
    guard.setLimits(Small());
    std::vector<net::Address> cut;
    guard.setCutOffListener([&](const net::Address& peer) { cut.push_back(peer); });
    // Three at once stay within the limit; two seconds forgive two.
    for (int i = 0; i < 3; ++i)
        guard.refuse(kPeer, "a test's refusal", 1000);
    guard.refuse(kPeer, "a test's refusal", 3000);
    guard.refuse(kPeer, "a test's refusal", 3000);
    EXPECT_TRUE(cut.empty());
    // The fourth without time between goes past it.
    guard.refuse(kPeer, "a test's refusal", 3000);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], kPeer);
    EXPECT_TRUE(guard.isCutOff(kPeer));
    EXPECT_EQ(guard.cutOffCount(), 1u);
    EXPECT_TRUE(log.Contains("Disconnected 127.0.0.1:5000 after 6 refused messages, the last: a test's refusal"));
    // Cut off, it sends nothing more through and is cut only once.
    EXPECT_FALSE(guard.admit(kPeer, 9000));
    guard.refuse(kPeer, "a test's refusal", 9000);
    EXPECT_EQ(cut.size(), 1u);
    EXPECT_EQ(guard.refusals(kPeer), 7u);
    // Its goodbye keeps its record; a new connection from there starts clean.
    guard.OnClosedConnection(kPeer);
    EXPECT_TRUE(guard.isCutOff(kPeer));
    guard.OnNewConnection(kPeer);
    EXPECT_FALSE(guard.isCutOff(kPeer));
    EXPECT_EQ(guard.refusals(kPeer), 0u);
}

TEST(PeerGuard, TheLogHearsOfRefusalsAtMostOnceASecond)
{
    testsupport::LogCapture log;
    Net::PeerGuard guard;
    guard.setEnabled(true);
    Net::PeerGuard::Limits limits = Small();
    limits.fRefusalLimit = 1000.0f;
    guard.setLimits(limits);
    for (uint32_t t = 0; t < 10; ++t)
        guard.refuse(t % 2 ? kPeer : kOther, "a test's refusal", 1000 + t);
    const auto logged = [&] {
        return std::count_if(log.Lines().begin(), log.Lines().end(),
                             [](const std::string& line) { return line.find("Refused from") != std::string::npos; });
    };
    EXPECT_EQ(logged(), 1);
    guard.refuse(kPeer, "the last test refusal", 2000);
    EXPECT_EQ(logged(), 2);
    EXPECT_TRUE(log.Contains("Refused from 127.0.0.1:5000: the last test refusal (6 refused from it, 9 unlogged"));
}

TEST(PeerGuard, OffItCountsButNeitherLimitsNorCutsOff)
{
    Net::PeerGuard guard;
    guard.setLimits(Small());
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(guard.admit(kPeer, 1000));
        guard.refuse(kPeer, "a test's refusal", 1000);
    }
    EXPECT_EQ(guard.refusals(kPeer), 50u);
    EXPECT_FALSE(guard.isCutOff(kPeer));
}

} // namespace
