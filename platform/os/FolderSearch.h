#pragma once
#include <string>
#include <string_view>
#include <vector>

// A search of one folder by a name pattern, as the engine's file choosers
// expect of the system's folder enumeration.
namespace os {

struct FoundEntry {
    std::string name; // engine text (Windows-1251), without folder
    bool folder = false;
};

// True when a name matches a pattern of '*' (any run of characters, none
// included) and '?' (exactly one character); ASCII letters match in either
// case. A pattern that ends in ".*" also matches where the name ends, so
// "*.*" takes names without a dot and "readme.*" takes "readme".
bool NameMatchesPattern(std::string_view name, std::string_view pattern);

// The entries of the folder named by everything up to the last separator of
// `search` ('\' or '/'; none means the current folder) whose names match the
// pattern after it. Like the system's search, every folder but the
// file-system root lists "." and ".." (when the pattern takes them) before
// its other entries, which come in the order the system gives them. Empty
// when the folder cannot be read.
std::vector<FoundEntry> FindEntries(std::string_view search);

} // namespace os
