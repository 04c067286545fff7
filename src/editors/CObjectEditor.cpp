/*
 * Drives a tree of records whose rows open property windows and context menus. Three maps hold the
 * state: m_owners ties a row to its record, m_windows a row to its window, and m_watched a record
 * to its release connection. Mouse notifications enter through OnMessage, become a row by hit test
 * and then a record through m_owners. When rows or records go, Forget brings the three maps back
 * into step, and a row without an entry in m_owners opens nothing. m_owners must be filled before
 * WatchNewRecords can connect to its records.
 */
#include "editors/CObjectEditor.h"

#include "editors/CEdaxPopupDlg.h"

#include "config/ReleaseNotifier.h"
#include "core/Logger.h"
#include "edax/EdaxStruct.h"

#include "platform/dialogs/Desktop.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
constexpr const char* kObjectEditorLog = "EDITORS/ObjectEditor";
} // namespace

CObjectEditor::CObjectEditor(EdaxStruct& record) : Dialog(kTemplateId, 349, 440), m_record(record) {}

CObjectEditor::~CObjectEditor() {
    // The release slots hold a pointer to this editor, so they are cut before its members go.
    StopWatching();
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
    // Nothing in this class adds to m_owners: the tree carries its address for the code that
    // inserts rows. It must therefore be set before InsertIntoTree, and WatchNewRecords must
    // follow, as it reads the filled map.
    m_tree.SetUserData(&m_owners);
    m_record.InsertIntoTree(&m_tree, nullptr, CEdaxFieldEditor::kRecordItemData, CEdaxFieldEditor::kImageRecord);
    WatchNewRecords();
    return true;
}

void CObjectEditor::OnDestroy() {
    // Disconnected first: a release arriving while the windows close would run Forget, which
    // erases from the very map the loop below walks.
    StopWatching();
    // The property windows go with the editor, each ending its value dialog.
    for (auto& [hItem, pWindow] : m_windows) {
        (void)hItem;
        if (pWindow && pWindow->IsCreated())
            pWindow->DestroyWindow();
    }
    // Frees the windows; the two raw pointers below point into this map and are reset with it.
    m_windows.clear();
    m_pCurrent = nullptr;
    m_pPendingFocus = nullptr;
}

CEdaxPopupDlg* CObjectEditor::WindowOf(dialogs::TreeCtrl::Handle hItem) const {
    const auto it = m_windows.find(hItem);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// Turns a screen point into a row and selects it, so the selection follows a right click too.
// Gives null, and leaves the selection alone, where no row is hit.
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
    // A released row is still in the tree but has left m_owners, so the click ends here instead of
    // reaching a dead record.
    const auto owner = m_owners.find(hItem);
    if (owner == m_owners.end() || !owner->second)
        return;
    CEdaxPopupDlg* pWindow = WindowOf(hItem);
    if (!pWindow) {
        pWindow = static_cast<CEdaxPopupDlg*>(owner->second->EditItem(static_cast<uint32_t>(m_tree.GetItemData(hItem))));
        if (!pWindow)
            return;
        // The map takes ownership; from now on WindowOf finds this window and EditItem is not
        // called again for the row while the entry stays.
        m_windows[hItem].reset(pWindow);
    } else {
        pWindow->ShowWindow(true);
        pWindow->Show();
        dialogs::Desktop::Instance().SetFocus(pWindow);
    }
    // The first window has no predecessor and keeps its own place, as does a window that is
    // already the current one.
    if (m_pCurrent && m_pCurrent != pWindow && !m_separate.GetCheck())
        PlaceOverCurrent(*pWindow);
    Logger::Instance().Log(Logger::Notice, kObjectEditorLog, __LINE__, "Object editor shows the property window of \"%s\"",
                           m_tree.GetItemText(hItem).c_str());
    // The focus is handed over in OnTreeSetFocus, when the tree reports that it has got the focus.
    // Both pointers are borrowed from m_windows.
    m_pPendingFocus = pWindow;
    m_pCurrent = pWindow;
}

// Needs m_pCurrent set and different from the window, since the current one is hidden at the end.
// The caller makes the new window current only afterwards.
void CObjectEditor::PlaceOverCurrent(CEdaxPopupDlg& window) {
    const dialogs::Rect current = m_pCurrent->GetWindowRect();
    const dialogs::Rect own = window.GetWindowRect();
    // Takes the current window's top left corner but keeps its own size: a 300 x 200 window put
    // over one at (100, 80) gets the rectangle (100, 80, 400, 280).
    window.MoveWindow({current.left, current.top, current.left + own.Width(), current.top + own.Height()});
    // Shown again at its new place.
    dialogs::Desktop::Instance().RemoveTopLevel(window);
    window.ShowWindow(true);
    window.Show();
    // Hidden, not destroyed: it stays in m_windows, and a double click on its row shows it again.
    m_pCurrent->ShowWindow(false);
}

void CObjectEditor::OnTreeSetFocus() {
    if (!m_pPendingFocus)
        return;
    CEdaxPopupDlg* pWindow = m_pPendingFocus;
    // Cleared before the focus moves, so one double click hands the focus over once and later
    // focus changes leave the window alone.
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
    // Read now and captured by value, so that the command acts on the item the menu was built for.
    const auto dwItem = static_cast<uint32_t>(m_tree.GetItemData(hItem));
    std::vector<dialogs::MenuItem> menu;
    pRecord->BuildContextMenu(dwItem, &menu);
    // The answer may come frames later: the record must still be in the tree.
    dialogs::Desktop::Instance().TrackPopupMenu(menu, screen, [this, hItem, pRecord, dwItem](int nCommand) {
        const auto still = m_owners.find(hItem);
        if (still == m_owners.end() || still->second != pRecord)
            return;
        // The command may release the record, delete items or add new ones.
        pRecord->OnContextCommand(dwItem, static_cast<uint32_t>(nCommand), &m_tree);
        // Rows deleted by the command leave m_owners first; WatchNewRecords then looks only at
        // records that still have a row in the tree.
        ForgetGoneItems();
        WatchNewRecords();
    });
}

void CObjectEditor::WatchNewRecords() {
    for (const auto& [hItem, pRecord] : m_owners) {
        (void)hItem;
        // A record can own several rows but is connected once. A second connect would overwrite
        // the stored connection and leave the first one with no way to disconnect it.
        if (!pRecord || m_watched.contains(pRecord))
            continue;
        // Records that are not a ReleaseNotifier are passed over and stay unwatched.
        if (auto* pNotifier = dynamic_cast<ReleaseNotifier*>(pRecord))
            m_watched[pRecord] = pNotifier->signalRelease.connect([this, pRecord] { OnRecordReleased(pRecord); });
    }
}

void CObjectEditor::StopWatching() {
    for (auto& [pRecord, connection] : m_watched) {
        (void)pRecord;
        connection.disconnect();
    }
    m_watched.clear();
}

// Runs from the record's release signal. The pointer serves only for comparison and as a captured
// key; captions come from the tree, not from the record.
void CObjectEditor::OnRecordReleased(const EdaxStruct* pRecord) {
    using Handle = dialogs::TreeCtrl::Handle;
    std::vector<Handle> items;
    for (const auto& [hItem, pOwner] : m_owners)
        if (pOwner == pRecord)
            items.push_back(static_cast<Handle>(const_cast<void*>(hItem)));
    // The rows stay where they are, so that no row moves under the pointer
    // when an object above it goes; they and the rows beneath them stand for
    // nothing any more. The record's topmost rows say so.
    std::unordered_set<const void*> gone;
    std::string sCaption;
    for (Handle hItem : items) {
        bool bTopmost = true;
        // Climbs the parents until one is also a row of this record. If it owns A, B beneath A,
        // and C elsewhere, A and C are marked and B is skipped, being collected with A.
        for (Handle h = m_tree.GetParentItem(hItem); h && bTopmost; h = m_tree.GetParentItem(h))
            bTopmost = std::find(items.begin(), items.end(), h) == items.end();
        if (!bTopmost)
            continue;
        // Taken before the mark is added, so the log shows the plain caption of the first topmost
        // row.
        if (sCaption.empty())
            sCaption = m_tree.GetItemText(hItem);
        m_tree.SetItemText(hItem, m_tree.GetItemText(hItem) + kReleasedMark);
        CollectItems(hItem, false, gone);
    }
    // The set also holds rows beneath that belong to other records; they lose their entries and
    // windows as well.
    const size_t nClosed = Forget([&gone](const void* hItem) { return gone.contains(hItem); });
    // What the editor let go of, for whoever works with it over a running game.
    if (!gone.empty())
        Logger::Instance().Log(Logger::Notice, kObjectEditorLog, __LINE__,
                               "Object editor let go of \"%s\" (%zu rows), its object released; property windows closed: %zu",
                               sCaption.c_str(), gone.size(), nClosed);
}

void CObjectEditor::CollectItems(dialogs::TreeCtrl::Handle hFirst, bool bSiblings,
                                 std::unordered_set<const void*>& items) const {
    using Handle = dialogs::TreeCtrl::Handle;
    // A stack of pending rows replaces recursion, so the depth of the tree does not matter.
    // Siblings are added for the first row alone; children are added with all their siblings.
    std::vector<Handle> pending{hFirst};
    for (Handle h = bSiblings && hFirst ? m_tree.GetNextSiblingItem(hFirst) : nullptr; h; h = m_tree.GetNextSiblingItem(h))
        pending.push_back(h);
    while (!pending.empty()) {
        const Handle hItem = pending.back();
        pending.pop_back();
        // An empty tree has a null root, which is dropped here and leaves the set empty.
        if (!hItem)
            continue;
        items.insert(hItem);
        for (Handle h = m_tree.GetChildItem(hItem); h; h = m_tree.GetNextSiblingItem(h))
            pending.push_back(h);
    }
}

// Works from the opposite side to OnRecordReleased: it gathers the rows still in the tree and
// forgets the rest. With an empty tree that is every entry.
void CObjectEditor::ForgetGoneItems() {
    std::unordered_set<const void*> live;
    CollectItems(m_tree.GetRootItem(), true, live);
    Forget([&live](const void* hItem) { return !live.contains(hItem); });
}

size_t CObjectEditor::Forget(const std::function<bool(const void*)>& isGone) {
    // The owners go first, because the last step works out from what remains which records still
    // need watching.
    std::erase_if(m_owners, [&isGone](const auto& entry) { return isGone(entry.first); });
    size_t nClosed = 0;
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (!isGone(it->first)) {
            ++it;
            continue;
        }
        CEdaxPopupDlg* pWindow = it->second.get();
        // The raw pointers are cleared before the erase below frees the window they point to.
        if (m_pCurrent == pWindow)
            m_pCurrent = nullptr;
        if (m_pPendingFocus == pWindow)
            m_pPendingFocus = nullptr;
        // Only windows still created are counted: if two entries go and one window was destroyed
        // earlier, the result is 1.
        if (pWindow && pWindow->IsCreated()) {
            pWindow->DestroyWindow();
            ++nClosed;
        }
        // erase frees the window and returns the next entry; the old iterator is no longer valid.
        it = m_windows.erase(it);
    }
    // Records with no item left are watched no more.
    std::set<const EdaxStruct*> shown;
    for (const auto& [hItem, pRecord] : m_owners) {
        (void)hItem;
        shown.insert(pRecord);
    }
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (shown.contains(it->first)) {
            ++it;
            continue;
        }
        // Erasing the entry alone would not disconnect the slot, and a later release would still
        // call the editor.
        it->second.disconnect();
        it = m_watched.erase(it);
    }
    return nClosed;
}

intptr_t CObjectEditor::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg != dialogs::kWmNotify || pSender != &m_tree)
        return 0;
    // The notification carries just a code in lParam, so the point is taken from the cursor as it
    // is handled.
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
