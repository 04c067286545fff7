/*
 * Gives the editor tests a common base whose parent window logs incoming messages, so a test can
 * count notifications by number or look at the last one's parameter.
 */
#pragma once
// A parent window that records what its controls tell it, on a fresh desktop
// and clipboard.
#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/Wnd.h"
#include "platform/os/Clipboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct ReceivedMessage {
    unsigned msg = 0;
    dialogs::Wnd* sender = nullptr;
    intptr_t param = 0;
};

class RecordingParent : public dialogs::Wnd {
public:
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override {
        received.push_back({uMsg, pSender, lParam});
        return 0;
    }
    int Count(unsigned uMsg) const {
        int n = 0;
        for (const ReceivedMessage& m : received)
            n += m.msg == uMsg ? 1 : 0;
        return n;
    }
    std::vector<ReceivedMessage> received;
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both instances outlive a test, so they are reset before and after it; otherwise focus,
        // held keys or clipboard contents could leak into the next.
        dialogs::Desktop::Instance().Reset();
        os::Clipboard::Instance().Reset();
        // The origin (100, 100) makes client and screen coordinates differ, so mixing them up
        // shows.
        parent.CreateWnd(nullptr, {100, 100, 700, 600}, 0);
    }
    void TearDown() override {
        dialogs::Desktop::Instance().Reset();
        os::Clipboard::Instance().Reset();
    }
    static void SetKeys(bool shift, bool control) {
        dialogs::Desktop::Instance().SetKeyDown(dialogs::vk::kShift, shift);
        dialogs::Desktop::Instance().SetKeyDown(dialogs::vk::kControl, control);
    }

    RecordingParent parent;
};
