#pragma once
// A list of named elements with "Add" and "Remove" and, beside it, the panel
// of the selected element's properties. "Add" appends "Rename me"; "Remove"
// deletes the selected entry and selects the one now at its place (or the
// last); each tells the panel with its named message.
#include "editors/CControlDialog.h"

#include "platform/dialogs/Button.h"
#include "platform/dialogs/ListBox.h"
#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

class CListCtrlEx : public dialogs::Wnd {
public:
    static inline const unsigned s_msgSelectionChanged =
        dialogs::RegisterWindowMessage("CListCtrlEx::s_msgSelectionChanged");
    static inline const unsigned s_msgElementAdded = dialogs::RegisterWindowMessage("CListCtrlEx::s_msgElementAdded");
    static inline const unsigned s_msgElementDeleted =
        dialogs::RegisterWindowMessage("CListCtrlEx::s_msgElementDeleted");
    static constexpr int kListId = 50;
    static constexpr int kAddId = 51;
    static constexpr int kRemoveId = 52;
    static constexpr const char* kNewName = "Rename me";

    bool Create(const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId) { return CreateWnd(pParent, rect, nId); }

    dialogs::ListBox& List() noexcept { return m_list; }
    CControlDialog& Panel() noexcept { return m_panel; }
    dialogs::Button& AddButton() noexcept { return m_add; }
    dialogs::Button& RemoveButton() noexcept { return m_remove; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnSize(int width, int height) override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    void OnAdd();
    void OnRemove();

    dialogs::ListBox m_list;
    CControlDialog m_panel;
    dialogs::Button m_add;
    dialogs::Button m_remove;
};
