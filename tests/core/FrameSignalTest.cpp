// A frame signal calls its slots as a sigc signal does, and its emission
// takes nothing from the heap.
#include "core/FrameSignal.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameSignal, EmitsLikeSigcWithoutAllocating)
{
    FrameSignal<void(int, const std::string&)> signal;
    std::string calls;
    sigc::connection second, late;
    const std::string word = "w";
    signal.connect([&](int n, const std::string& s) { calls += "a" + std::to_string(n) + s; });
    second = signal.connect([&](int, const std::string&) { calls += "b"; });
    signal.connect([&](int, const std::string&) {
        calls += "c";
        // Connected during an emission: first called by the next one.
        if (!late.connected())
            late = signal.connect([&](int, const std::string&) { calls += "L"; });
    });
    sigc::connection self;
    self = signal.connect([&](int, const std::string&) {
        calls += "d";
        self.disconnect();
    });
    signal.Emit(1, word);
    EXPECT_EQ(calls, "a1wbcd");

    // A slot that disconnects a later one during the emission; a blocked one.
    calls.clear();
    sigc::connection victim;
    sigc::connection killer = signal.connect([&](int, const std::string&) {
        calls += "k";
        victim.disconnect();
    });
    victim = signal.connect([&](int, const std::string&) { calls += "V"; });
    second.block();
    signal.Emit(2, word);
    EXPECT_EQ(calls, "a2wcLk") << "blocked, disconnected and late slots as sigc treats them";

    calls.clear();
    second.unblock();
    killer.disconnect();
    testsupport::AllocationWindow window;
    signal.Emit(3, word);
    EXPECT_EQ(window.Stop(), 0);
    EXPECT_EQ(calls, "a3wbcL");

    FrameSignal<void()> empty;
    empty.Emit();
}

} // namespace
