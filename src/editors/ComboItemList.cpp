/*
 * Turns item texts into list entries, joins choices into such a text, and reads the selected entry
 * back. FillComboList relies on ParseComboItems for the splitting.
 */
#include "editors/ComboItemList.h"

#include "platform/dialogs/ListBox.h"

#include <cstdlib>

std::vector<ComboItem> ParseComboItems(const std::string& text) {
    std::vector<ComboItem> items;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(":;", pos);
        if (end == std::string::npos)
            end = text.size();
        if (end == pos)
            break;
        ComboItem item{text.substr(pos, end - pos), 0};
        pos = end + 1;
        // In "x:5;y" the number starts at index 2 and ends at the ';' at 3, so y is read from 4
        // and keeps data 0. Text that is not a number also gives 0 through atoi.
        if (end < text.size() && text[end] == ':') {
            size_t numberEnd = text.find(';', pos);
            if (numberEnd == std::string::npos)
                numberEnd = text.size();
            item.data = std::atoi(text.substr(pos, numberEnd - pos).c_str());
            pos = numberEnd + 1;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::string JoinComboItems(const std::vector<StringA>& choices) {
    std::string text;
    for (const StringA& choice : choices) {
        text += choice.c_str();
        text += ';';
    }
    return text;
}

void FillComboList(dialogs::ListBox& list, const std::string& items) {
    list.ResetContent();
    // The data goes to the index AddString returns, because sorting can put an entry elsewhere
    // than its place in the text.
    for (const ComboItem& item : ParseComboItems(items))
        list.SetItemData(list.AddString(item.name), item.data);
    list.SetCurSel(0);
}

void ReadComboChoice(const dialogs::ListBox& list, StringA& sText, int32_t& nData) {
    const int selected = list.GetCurSel();
    if (selected == dialogs::ListBox::kNone) {
        sText = StringA();
        nData = -1;
        return;
    }
    sText = StringA(list.GetText(selected).c_str());
    nData = static_cast<int32_t>(list.GetItemData(selected));
}
