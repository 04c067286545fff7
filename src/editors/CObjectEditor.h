#pragma once
// The object editor: one reflected record shown as a tree in a modeless
// window. A double click on an item opens the record's property window for
// it (once; later double clicks show that window again), put on the place of
// the window opened last, which hides, unless "Open each window in separate
// window" is set; the focus goes to the new window once the tree has it
// again. A right click shows the record's context menu and carries out the
// chosen command. "Save..." and "Reload..." do nothing.
// A record of the tree that announces its release (a world object: a torpedo
// that explodes, a vessel that sinks, the "Release" command) takes its items,
// and everything beneath them, out of the tree when it goes, and their
// property windows close.
#include "editors/CEdaxFieldEditor.h"
#include "editors/CObjectTree.h"

#include "platform/dialogs/Button.h"
#include "platform/dialogs/Dialog.h"

#include <sigc++/connection.h>

#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

class EdaxStruct;
class CEdaxPopupDlg;

class CObjectEditor : public dialogs::Dialog {
public:
    static constexpr int kTemplateId = 164;
    static constexpr int kSaveId = 1054;
    static constexpr int kReloadId = 1055;
    static constexpr int kSeparateId = 1057;
    static constexpr int kTreeId = 1058;
    static constexpr const char* kTitle = "Object editor";
    // Added to the caption of an item whose object is gone.
    static constexpr const char* kReleasedMark = " (released)";

    // Out of line: the window map's destructor needs the pop-up's type.
    explicit CObjectEditor(EdaxStruct& record);
    ~CObjectEditor() override;

    EdaxStruct& Record() const noexcept { return m_record; }
    CObjectTree& Tree() noexcept { return m_tree; }
    dialogs::Button& SeparateWindows() noexcept { return m_separate; }
    const EdaxTreeMap& Owners() const noexcept { return m_owners; }
    // The window opened for an item, or null.
    CEdaxPopupDlg* WindowOf(dialogs::TreeCtrl::Handle hItem) const;
    CEdaxPopupDlg* CurrentWindow() const noexcept { return m_pCurrent; }
    size_t WindowCount() const noexcept { return m_windows.size(); }

    // The tree's notifications, at a point in layer pixels.
    void OnTreeDoubleClick(dialogs::Point screen);
    void OnTreeRightClick(dialogs::Point screen);
    void OnTreeSetFocus();

    void OnCreate() override;
    bool OnInitDialog() override;
    void OnDestroy() override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    dialogs::TreeCtrl::Handle HitItem(dialogs::Point screen);
    void PlaceOverCurrent(CEdaxPopupDlg& window);
    // Starts watching the records of the tree that announce their release.
    void WatchNewRecords();
    void StopWatching();
    void OnRecordReleased(const EdaxStruct* pRecord);
    // The item (with its following siblings) and everything beneath.
    void CollectItems(dialogs::TreeCtrl::Handle hFirst, bool bSiblings, std::unordered_set<const void*>& items) const;
    // The items gone from the tree stand for nothing any more.
    void ForgetGoneItems();
    // The items leave the maps, their windows close, and records left
    // without items are watched no more. The number of windows closed.
    size_t Forget(const std::function<bool(const void*)>& isGone);

    EdaxStruct& m_record;
    CObjectTree m_tree;
    dialogs::Button m_separate{dialogs::Button::Style::CheckBox};
    dialogs::Button m_save;
    dialogs::Button m_reload;
    CEdaxPopupDlg* m_pPendingFocus = nullptr;
    CEdaxPopupDlg* m_pCurrent = nullptr;
    std::map<dialogs::TreeCtrl::Handle, std::unique_ptr<CEdaxPopupDlg>> m_windows;
    EdaxTreeMap m_owners;
    std::map<const EdaxStruct*, sigc::connection> m_watched;
};
