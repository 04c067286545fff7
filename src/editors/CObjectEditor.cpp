#include "editors/CObjectEditor.h"

#include "editors/CEdaxPopupDlg.h"

#include "edax/EdaxStruct.h"

#include "platform/dialogs/Desktop.h"

#include <vector>

CObjectEditor::CObjectEditor(EdaxStruct& record) : Dialog(kTemplateId, 349, 440), m_record(record) {}

CObjectEditor::~CObjectEditor() {
    if (IsCreated())
        DestroyWindow();
    m_windows.clear();
    m_owners.clear();
}

void CObjectEditor::OnCreate() {
    m_separate.Create("Open each window in separate window", dialogs::Button::Style::CheckBox,
                      dialogs::DluRect(13, 19, 141, 10), this, kSeparateId);
    m_tree.CreateWnd(this, dialogs::DluRect(7, 40, 335, 356), kTreeId);
    m_reload.Create("Reload...", dialogs::Button::Style::Push, dialogs::DluRect(292, 401, 50, 14), this, kReloadId);
    m_save.Create("Save...", dialogs::Button::Style::Push, dialogs::DluRect(292, 419, 50, 14), this, kSaveId);
}

bool CObjectEditor::OnInitDialog() {
    SetWindowText(kTitle);
    m_tree.SetUserData(&m_owners);
    m_record.InsertIntoTree(&m_tree, nullptr, CEdaxFieldEditor::kRecordItemData, CEdaxFieldEditor::kImageRecord);
    return true;
}

void CObjectEditor::OnDestroy() {
    // The property windows go with the editor, each ending its value dialog.
    for (auto& [hItem, pWindow] : m_windows) {
        (void)hItem;
        if (pWindow && pWindow->IsCreated())
            pWindow->DestroyWindow();
    }
    m_windows.clear();
    m_pCurrent = nullptr;
    m_pPendingFocus = nullptr;
}

CEdaxPopupDlg* CObjectEditor::WindowOf(dialogs::TreeCtrl::Handle hItem) const {
    const auto it = m_windows.find(hItem);
    return it == m_windows.end() ? nullptr : it->second.get();
}

dialogs::TreeCtrl::Handle CObjectEditor::HitItem(dialogs::Point screen) {
    const dialogs::TreeCtrl::Handle hItem = m_tree.HitTest(m_tree.ScreenToClient(screen));
    if (hItem)
        m_tree.SelectItem(hItem);
    return hItem;
}

void CObjectEditor::OnTreeDoubleClick(dialogs::Point screen) {
    const dialogs::TreeCtrl::Handle hItem = HitItem(screen);
    if (!hItem)
        return;
    const auto owner = m_owners.find(hItem);
    if (owner == m_owners.end() || !owner->second)
        return;
    CEdaxPopupDlg* pWindow = WindowOf(hItem);
    if (!pWindow) {
        pWindow = static_cast<CEdaxPopupDlg*>(owner->second->EditItem(static_cast<uint32_t>(m_tree.GetItemData(hItem))));
        if (!pWindow)
            return;
        m_windows[hItem].reset(pWindow);
    } else {
        pWindow->ShowWindow(true);
        pWindow->Show();
        dialogs::Desktop::Instance().SetFocus(pWindow);
    }
    if (m_pCurrent && m_pCurrent != pWindow && !m_separate.GetCheck())
        PlaceOverCurrent(*pWindow);
    m_pPendingFocus = pWindow;
    m_pCurrent = pWindow;
}

void CObjectEditor::PlaceOverCurrent(CEdaxPopupDlg& window) {
    const dialogs::Rect current = m_pCurrent->GetWindowRect();
    const dialogs::Rect own = window.GetWindowRect();
    window.MoveWindow({current.left, current.top, current.left + own.Width(), current.top + own.Height()});
    // Shown again at its new place.
    dialogs::Desktop::Instance().RemoveTopLevel(window);
    window.ShowWindow(true);
    window.Show();
    m_pCurrent->ShowWindow(false);
}

void CObjectEditor::OnTreeSetFocus() {
    if (!m_pPendingFocus)
        return;
    CEdaxPopupDlg* pWindow = m_pPendingFocus;
    m_pPendingFocus = nullptr;
    dialogs::Desktop::Instance().SetFocus(pWindow);
}

void CObjectEditor::OnTreeRightClick(dialogs::Point screen) {
    const dialogs::TreeCtrl::Handle hItem = HitItem(screen);
    if (!hItem)
        return;
    const auto owner = m_owners.find(hItem);
    if (owner == m_owners.end() || !owner->second)
        return;
    EdaxStruct* pRecord = owner->second;
    const auto dwItem = static_cast<uint32_t>(m_tree.GetItemData(hItem));
    std::vector<dialogs::MenuItem> menu;
    pRecord->BuildContextMenu(dwItem, &menu);
    // The answer may come frames later: the record must still be in the tree.
    dialogs::Desktop::Instance().TrackPopupMenu(menu, screen, [this, hItem, pRecord, dwItem](int nCommand) {
        const auto still = m_owners.find(hItem);
        if (still != m_owners.end() && still->second == pRecord)
            pRecord->OnContextCommand(dwItem, static_cast<uint32_t>(nCommand), &m_tree);
    });
}

intptr_t CObjectEditor::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg != dialogs::kWmNotify || pSender != &m_tree)
        return 0;
    const dialogs::Point cursor = dialogs::Desktop::Instance().GetCursorPos();
    switch (lParam) {
    case CObjectTree::kNmDblClk:
        OnTreeDoubleClick(cursor);
        break;
    case dialogs::kNmRClick:
        OnTreeRightClick(cursor);
        break;
    case CObjectTree::kNmSetFocus:
        OnTreeSetFocus();
        break;
    default:
        break;
    }
    return 0;
}
