/*
 * Passes message boxes to an installed handler, or else writes them as one line to the log sink or
 * standard error. Both hooks sit behind one mutex.
 */
#include "platform/os/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace os {
namespace {

struct Hooks {
    std::mutex mutex;
    MessageBoxHandler handler;
    LogLineSink sink;
};

// Built on first use, so a hook can be set even during static initialisation.
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

} // namespace

MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxButtons buttons) {
    MessageBoxHandler handler;
    LogLineSink sink;
    {
        // The hooks are copied under the lock and called after it is released; a handler that
        // shows another box would otherwise deadlock.
        std::lock_guard lock(GetHooks().mutex);
        handler = GetHooks().handler;
        sink = GetHooks().sink;
    }
    if (handler)
        return handler(caption, text, buttons);
    const std::string line = "Message box \"" + caption + "\": " + text;
    if (sink)
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(GetHooks().mutex);
    GetHooks().handler = std::move(handler);
}

void SetLogLineSink(LogLineSink sink) {
    std::lock_guard lock(GetHooks().mutex);
    GetHooks().sink = std::move(sink);
}

} // namespace os
