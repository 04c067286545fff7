// The message bus: channels, readers, re-posting and posts from other threads.
#include "config/FMIDeflection.h"
#include "config/FMIKey.h"
#include "config/Forum.h"
#include "config/ForumReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Kinds are compared by address, not by text, so posts and checks must share this one array.
extern const char kTestKind[];
const char kTestKind[] = "TEST";

// A message that counts its live copies, so leaks and double deletes show.
struct Note : CForumMessage {
    // Atomic because a worker thread creates notes while the main thread deletes them.
    static inline std::atomic<int> s_nAlive{0};
    explicit Note(int n) : m_n(n) { ++s_nAlive; }
    ~Note() override { --s_nAlive; }
    ForumFieldList GetFieldTypes() const override { return {nullptr, 0}; }
    int m_n;
};

// Messages on this channel wait until they are read, unlike those on the input channel, which an
// update shows and the next one removes.
constexpr uint32_t kBlock = 5000;

class ForumTest : public ::testing::Test {
protected:
    // Clearing must delete whatever the test left on the bus. A count above zero is a leak, one
    // below zero a double delete.
    void TearDown() override {
        m_forum.Clear();
        EXPECT_EQ(Note::s_nAlive.load(), 0);
    }
    // The bus takes over the new message; the test must not delete it.
    void Post(uint32_t channel, int n) { m_forum.Post(channel, kTestKind, new Note(n)); }
    // Reads the channel to the end with a fresh reader.
    static std::vector<int> ReadAll(uint32_t channel) {
        // A reader is given a channel but no bus: it finds the bus through the current instance,
        // here the fixture's.
        ForumReader reader(channel);
        std::vector<int> seen;
        ForumKind kind;
        CForumMessage* message;
        while (reader.Next(kind, message)) {
            EXPECT_EQ(kind, kTestKind);
            // The number is copied out, because a block message does not outlive its reading.
            seen.push_back(static_cast<Note*>(message)->m_n);
        }
        return seen;
    }

    Forum m_forum;
};

TEST_F(ForumTest, PerFrameMessagesShowAfterTheUpdateToEveryReaderAndGoAtTheNext) {
    Post(Forum::kInputChannel, 1);
    Post(Forum::kInputChannel, 2);
    EXPECT_TRUE(ReadAll(Forum::kInputChannel).empty()) << "pending until the update";
    m_forum.Update(1.0f);
    EXPECT_EQ(ReadAll(Forum::kInputChannel), (std::vector<int>{1, 2}));
    // Reading does not use up per-frame messages; the next update removes them.
    EXPECT_EQ(ReadAll(Forum::kInputChannel), (std::vector<int>{1, 2})) << "a second reader sees them too";
    m_forum.Update(1.0f);
    EXPECT_TRUE(ReadAll(Forum::kInputChannel).empty());
    EXPECT_EQ(Note::s_nAlive.load(), 0) << "the update deleted them";
}

TEST_F(ForumTest, BlockMessagesComeOutOnceEachInPostOrder) {
    for (int n : {1, 2, 3})
        Post(kBlock, n);
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(ReadAll(kBlock).empty());
    m_forum.Update(2.0f);
    Post(kBlock, 4);
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{4})) << "a read channel keeps working";
}

TEST_F(ForumTest, AReaderThatStopsEarlyLeavesTheRestInPostOrder) {
    for (int n : {1, 2, 3})
        Post(kBlock, n);
    {
        // The inner scope ends the reader after one message. That message is used up, and the two
        // unread ones must stay ahead of the later post.
        ForumReader reader(kBlock);
        ForumKind kind;
        CForumMessage* message;
        ASSERT_TRUE(reader.Next(kind, message));
        EXPECT_EQ(static_cast<Note*>(message)->m_n, 1);
    }
    Post(kBlock, 4);
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(Note::s_nAlive.load(), 0);
}

TEST_F(ForumTest, ManyConsumedPlacesAreCompactedWithoutLosingOrder) {
    int next = 0;
    std::vector<int> seen;
    // Each round posts three notes and reads one, so the used places pile up at the front. After
    // 50 rounds 50 notes are read and 100 wait; together they must run from 0 to 149 without a
    // gap.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 3; ++i)
            Post(kBlock, next++);
        ForumReader reader(kBlock);
        ForumKind kind;
        CForumMessage* message;
        if (reader.Next(kind, message))
            seen.push_back(static_cast<Note*>(message)->m_n);
    }
    for (int n : ReadAll(kBlock))
        seen.push_back(n);
    std::vector<int> expected(static_cast<size_t>(next));
    for (int i = 0; i < next; ++i)
        expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(seen, expected);
}

TEST_F(ForumTest, AReaderOpenedBeforeItsChannelExistsYieldsNothing) {
    ForumReader early(kBlock);
    Post(kBlock, 1);
    ForumKind kind;
    CForumMessage* message;
    // The channel is looked up when the reader opens, so a post that creates it later does not
    // connect this reader. Both outputs are set to null on failure.
    EXPECT_FALSE(early.Next(kind, message));
    EXPECT_EQ(kind, nullptr);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{1}));
}

TEST_F(ForumTest, ReaderOfAChannelFreedAndReusedByAnotherIdYieldsNothing) {
    Post(Forum::kInputChannel, 1);
    m_forum.Update(1.0f);
    ForumReader stale(Forum::kInputChannel);
    m_forum.Update(2.0f); // frees the per-frame channel's record
    m_forum.Update(3.0f);
    Post(kBlock, 2); // may take the freed record
    ForumKind kind;
    CForumMessage* message;
    // The old reader may now point at a record that serves another channel. It must notice the
    // change of id, or it would take message 2 away from the rightful reader below.
    EXPECT_FALSE(stale.Next(kind, message));
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{2}));
}

TEST_F(ForumTest, RepostedMessageReturnsAfterItsDelay) {
    // The reader lets the message go when it dies or opens another channel.
    for (const bool bReopen : {false, true}) {
        SCOPED_TRACE(bReopen ? "reopened" : "destroyed");
        m_forum.Clear();
        // Update takes the bus time itself, not a step, so this also turns the clock back from 1.6
        // for the second pass.
        m_forum.Update(1.0f);
        Post(kBlock, 7);
        {
            ForumReader reader(kBlock);
            ForumKind kind;
            CForumMessage* message;
            ASSERT_TRUE(reader.Next(kind, message));
            // Due at 1.0 + 0.5 = 1.5, so the update at 1.2 is too early and the one at exactly 1.5
            // shows it. The request takes effect once the reader lets the message go.
            reader.Repost(0.5f);
            if (bReopen)
                reader.Open(kBlock + 1);
        }
        EXPECT_TRUE(ReadAll(kBlock).empty());
        m_forum.Update(1.2f);
        EXPECT_TRUE(ReadAll(kBlock).empty()) << "not yet due";
        m_forum.Update(1.5f);
        EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{7}));
        m_forum.Update(1.6f);
        EXPECT_TRUE(ReadAll(kBlock).empty());
    }
}

TEST_F(ForumTest, RepostedMessageWithLifetimeShowsOnceAtEachUpdateUntilItEnds) {
    m_forum.Update(1.0f);
    Post(kBlock, 9);
    {
        ForumReader reader(kBlock);
        ForumKind kind;
        CForumMessage* message;
        ASSERT_TRUE(reader.Next(kind, message));
        reader.Repost(-0.5f, 2.0f); // next update, until bus time 3.0
    }
    m_forum.Update(1.5f);
    m_forum.Update(2.0f); // unread: still shown once, not twice
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{9}));
    // Having been read does not end a message that still has lifetime left: this update shows it
    // again.
    m_forum.Update(2.5f);
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{9}));
    m_forum.Update(3.0f); // the last showing owns the message
    {
        ForumReader reader(kBlock);
        ForumKind kind;
        CForumMessage* message;
        ASSERT_TRUE(reader.Next(kind, message));
        reader.Repost(); // a lingering copy must not gain a second owner
    }
    // The plain repost gives one more showing at the next update, and after that the message is
    // gone. The final count of zero shows it was deleted just once.
    m_forum.Update(3.5f);
    EXPECT_EQ(ReadAll(kBlock), (std::vector<int>{9}));
    m_forum.Update(4.0f);
    EXPECT_TRUE(ReadAll(kBlock).empty());
    EXPECT_EQ(Note::s_nAlive.load(), 0);
}

TEST_F(ForumTest, ClearDeletesEverythingAndNullPostsAreIgnored) {
    Post(kBlock, 1);
    Post(Forum::kInputChannel, 2);
    // A null message leaves nothing behind on the channel, so the count below covers the two real
    // notes.
    m_forum.Post(kBlock, kTestKind, nullptr);
    EXPECT_EQ(Note::s_nAlive.load(), 2);
    // The input message is still pending here, as no update has run, and must be deleted too.
    m_forum.Clear();
    EXPECT_EQ(Note::s_nAlive.load(), 0);
    m_forum.Update(1.0f);
    EXPECT_TRUE(ReadAll(kBlock).empty());
}

TEST(ForumMessages, KindsAreIdentifiedByAddressAndListTheirFields) {
    Forum forum;
    // Constructing a bus makes it the current instance, which the reader below relies on.
    EXPECT_EQ(Forum::Instance(), &forum);
    forum.Post(7000, FCOM_INPUT_KEY, new CFMIKey(5, 1, 0.5f));
    forum.Post(7000, FCOM_INPUT_DEFLECTION, new CFMIDeflection(12025, 0.25f, 0.05f, 0.5f));
    ForumReader reader(7000);
    ForumKind kind;
    CForumMessage* message;
    ASSERT_TRUE(reader.Next(kind, message));
    EXPECT_EQ(kind, FCOM_INPUT_KEY);
    const ForumFieldList keyFields = message->GetFieldTypes();
    ASSERT_EQ(keyFields.dwCount, 3u);
    EXPECT_EQ(keyFields.pTypes[1], ForumFieldType::Signed);
    ASSERT_TRUE(reader.Next(kind, message));
    EXPECT_EQ(kind, FCOM_INPUT_DEFLECTION);
    // The kind tells which class the message has, so it is checked before the cast.
    EXPECT_EQ(static_cast<CFMIDeflection*>(message)->m_fValue, 0.25f);
    const ForumFieldList deflectionFields = message->GetFieldTypes();
    ASSERT_EQ(deflectionFields.dwCount, 3u) << "the time is not listed";
    EXPECT_EQ(deflectionFields.pTypes[2], ForumFieldType::Float);
}

TEST(ForumThreads, PostsFromAWorkerThreadArriveOnceEachInOrder) {
    Forum forum;
    constexpr int kCount = 2000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            forum.Post(kBlock, kTestKind, new Note(i));
        done = true;
    });
    std::vector<int> seen;
    auto drain = [&] {
        ForumReader reader(kBlock);
        ForumKind kind;
        CForumMessage* message;
        while (reader.Next(kind, message))
            seen.push_back(static_cast<Note*>(message)->m_n);
    };
    while (!done) {
        // Reads and updates while the worker is still posting, so posting, reading and updating
        // overlap in time.
        drain();
        forum.Update(0.0f);
    }
    // Notes posted after the last pass of the loop are still waiting, so one more drain follows
    // once the worker has ended.
    worker.join();
    drain();
    // The count comes first: it catches lost or doubled notes and keeps the indexing below in
    // range.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_EQ(Note::s_nAlive.load(), 0);
}

} // namespace
