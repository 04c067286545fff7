// A frame query answers as a sigc signal does with its default accumulator,
// and asking takes nothing from the heap.
#include "core/FrameQuery.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameQuery, AnswersWithTheLastSlotThatRunsWithoutAllocating)
{
    FrameQuery<int(int)> query;
    EXPECT_EQ(query.Emit(5), 0) << "nobody answers: a default value";

    std::string calls;
    query.connect([&](int n) {
        calls += "a";
        return n;
    });
    sigc::connection blocked = query.connect([&](int n) {
        calls += "b";
        return n * 10;
    });
    sigc::connection self;
    self = query.connect([&](int n) {
        calls += "c";
        self.disconnect();
        return n * 100;
    });
    EXPECT_EQ(query.Emit(2), 200);
    EXPECT_EQ(calls, "abc");
    // The slot that left answers no more, as with sigc's own emission.
    EXPECT_EQ(query.emit(2), 20);
    EXPECT_EQ(query.Emit(2), 20);

    calls.clear();
    blocked.block();
    EXPECT_EQ(query.Emit(3), 3) << "a blocked slot does not answer";
    EXPECT_EQ(calls, "a");

    blocked.unblock();
    testsupport::AllocationWindow window;
    const int answer = query.Emit(4);
    EXPECT_EQ(window.Stop(), 0);
    EXPECT_EQ(answer, 40);
}

} // namespace
