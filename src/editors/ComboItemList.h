#pragma once
// The entries of a choice dialog's list: "name:num;" or "name;" each, the
// last one may go without its ';'. The list ends at the first empty name,
// at the end of the text or where two delimiters meet.
#include "core/StringA.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dialogs {
class ListBox;
}

struct ComboItem {
    std::string name;
    int32_t data = 0;
};

std::vector<ComboItem> ParseComboItems(const std::string& text);
// Joins choices as callers pass them ("name" or "name:num") into a list.
std::string JoinComboItems(const std::vector<StringA>& choices);
// Fills a sorted list (every entry keeps its own data) and selects the first.
void FillComboList(dialogs::ListBox& list, const std::string& items);
// The selected entry's text and data; an empty text and -1 without one.
void ReadComboChoice(const dialogs::ListBox& list, StringA& sText, int32_t& nData);
