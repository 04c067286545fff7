/*
 * Checks both ways a message box gets its answer: a log line with a default button, or a handler
 * that decides. Sink and handler are set through free functions and outlast a test, so each test
 * puts an empty one back.
 */
#include "platform/os/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, WithoutHandlerLogsAndAnswersTheFirstButton) {
    std::vector<std::string> lines;
    os::SetLogLineSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(os::ShowMessageBox("Initialization error", "No device"), os::MessageBoxAnswer::Ok);
    EXPECT_EQ(os::ShowMessageBox("Q", "Sure?", os::MessageBoxButtons::YesNo), os::MessageBoxAnswer::Yes);
    // The sink refers to the local vector, so it has to go before that vector does.
    os::SetLogLineSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Initialization error"), std::string::npos);
    EXPECT_NE(lines[0].find("No device"), std::string::npos);
}

TEST(MessageBoxTest, HandlerTakesOver) {
    int calls = 0;
    os::SetMessageBoxHandler([&](const std::string&, const std::string&, os::MessageBoxButtons) {
        ++calls;
        // No differs from the Yes given without a handler, so it can only come from here.
        return os::MessageBoxAnswer::No;
    });
    EXPECT_EQ(os::ShowMessageBox("Q", "Sure?", os::MessageBoxButtons::YesNo), os::MessageBoxAnswer::No);
    os::SetMessageBoxHandler({});
    EXPECT_EQ(calls, 1);
}

} // namespace
