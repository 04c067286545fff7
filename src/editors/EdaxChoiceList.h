#pragma once
// The entries of a choice list, "label:value;label:value;": what the
// enumeration and flag dialogs show and give back.
#include <string>
#include <utility>
#include <vector>

// Blanks trimmed and a ';' appended unless the text ends with one.
std::string EdaxNormaliseChoiceList(const std::string& text);
// Labels cut at ':' and values at ';' (atoi: 0 when not a number), up to
// the first empty label.
std::vector<std::pair<std::string, int>> EdaxChoiceEntries(const std::string& normalised);
// The pieces between ';', up to the first empty one.
std::vector<std::string> EdaxChoicePieces(const std::string& text);
