#pragma once
#include <string>

// Writes GUI/debugger.dds, the log console's looks, into the GUI folder
// (with its trailing slash); false when it cannot be written.
bool WriteDebuggerSkin(const std::string& folder);
