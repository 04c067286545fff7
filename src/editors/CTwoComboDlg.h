/*
 * Holds the state of a dialog that asks for two choices: the label and item texts it was built
 * with, its controls, and the results. The results are valid once ReadResults has run; until then
 * the texts are empty and the numbers -1.
 */
#pragma once
// Two choices, each from a sorted list with its label.
#include "editors/CChoiceDlg.h"

#include "core/StringA.h"

#include "platform/dialogs/ListBox.h"

#include <cstdint>
#include <string>

class CTwoComboDlg : public CChoiceDlg {
public:
    static constexpr int kTemplateId = 161;
    static constexpr int kFirstListId = 1062;
    static constexpr int kSecondLabelId = 1064;
    static constexpr int kSecondListId = 1065;
    static constexpr int kFirstLabelId = 1066;

    CTwoComboDlg(const std::string& caption, const std::string& firstLabel, const std::string& firstItems,
                 const std::string& secondLabel, const std::string& secondItems);

    StringA m_sFirst;
    // An item's own number may also be -1, so only an empty text marks a missing choice.
    int32_t m_nFirstData = -1;
    StringA m_sSecond;
    int32_t m_nSecondData = -1;

    dialogs::ListBox& FirstList() noexcept { return m_first; }
    dialogs::ListBox& SecondList() noexcept { return m_second; }

    void OnCreate() override;
    bool OnInitDialog() override;

protected:
    void ReadResults() override;

private:
    std::string m_firstLabel;
    std::string m_firstItems;
    std::string m_secondLabel;
    std::string m_secondItems;
    CStaticText m_firstLabelText;
    CStaticText m_secondLabelText;
    dialogs::ListBox m_first{true};
    dialogs::ListBox m_second{true};
};
