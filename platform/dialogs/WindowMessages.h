#pragma once
// Process-wide numbers for named window messages: the first request for a
// name takes the next free number, every later one gets the same number back.
#include <string_view>

namespace dialogs {

// 0 for an empty name; numbers start at 0xC000 as registered messages do.
unsigned RegisterWindowMessage(std::string_view name);

} // namespace dialogs
