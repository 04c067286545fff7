#pragma once
// The object editor: one reflected record shown as a tree in a modeless
// window. A double click on an item opens the record's property window for
// it (once; later double clicks show that window again), put on the place of
// the window opened last, which hides, unless "Open each window in separate
// window" is set; the focus goes to the new window once the tree has it
// again. A right click shows the record's context menu and carries out the
// chosen command. "Save..." and "Reload..." do nothing.
#include "editors/CEdaxFieldEditor.h"
#include "editors/CObjectTree.h"

#include "platform/dialogs/Button.h"
#include "platform/dialogs/Dialog.h"

#include <map>
#include <memory>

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

    EdaxStruct& m_record;
    CObjectTree m_tree;
    dialogs::Button m_separate{dialogs::Button::Style::CheckBox};
    dialogs::Button m_save;
    dialogs::Button m_reload;
    CEdaxPopupDlg* m_pPendingFocus = nullptr;
    CEdaxPopupDlg* m_pCurrent = nullptr;
    std::map<dialogs::TreeCtrl::Handle, std::unique_ptr<CEdaxPopupDlg>> m_windows;
    EdaxTreeMap m_owners;
};
