#pragma once
// A drop-down list of the particle editor's pages: the chosen entry in a box;
// a left press opens the entries as a pop-up menu, and a choice selects its
// entry and tells the parent (kWmCommand, kCbnSelChange).
#include "platform/dialogs/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CPEComboBox : public dialogs::Wnd {
public:
    static constexpr intptr_t kCbnSelChange = 1;
    static constexpr int kNone = -1;

    void ResetContent() noexcept;
    int AddString(const std::string& text);
    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    std::string GetText(int nIndex) const;
    int GetCurSel() const noexcept { return m_nSelected; }
    // An index out of range selects nothing.
    void SetCurSel(int nIndex) noexcept;
    // The entry of exactly that text; kNone when none.
    int FindStringExact(const std::string& text) const;
    // The selected entry's text; empty without a selection.
    std::string GetSelectedText() const;
    // What choosing an entry from the list does.
    void Choose(int nIndex);

    void OnLButtonDown(dialogs::Point client) override;
    void OnPaint(dialogs::DrawList& list) override;

private:
    std::vector<std::string> m_items;
    int m_nSelected = kNone;
    // The menu answers later; a box gone by then hears nothing.
    std::shared_ptr<CPEComboBox*> m_self = std::make_shared<CPEComboBox*>(this);
};
