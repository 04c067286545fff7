#pragma once
#include <functional>
#include <string>

namespace os {

// Message boxes. With no display (tests, batch runs) a box is a logged line
// and the default answer; the window layer installs a real dialog through
// SetMessageBoxHandler when it can show one.
enum class MessageBoxButtons { Ok, OkCancel, YesNo };
enum class MessageBoxAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

using MessageBoxHandler = std::function<MessageBoxAnswer(const std::string& caption, const std::string& text, MessageBoxButtons)>;
// Where a box without a handler goes: the engine's log.
using LogLineSink = std::function<void(const std::string& line)>;

// Shows (or logs) a box; the texts are the engine's 8-bit text. Without a
// handler the answer is the first button (Ok or Yes).
MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);

// Each setter replaces the previous one; an empty function removes it.
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetLogLineSink(LogLineSink sink);

} // namespace os
