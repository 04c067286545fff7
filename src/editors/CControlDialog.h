#pragma once
// The list control's panel: the properties of the element selected in the
// list, built by the properties themselves. A change a control reports goes
// to the structure and on to the parent (MSG_PROPERTYCHANGED, second value
// the structure's data); the list's add and remove reach the structure.
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/WindowMessages.h"

class EditorManagedStruct;

class CControlDialog : public dialogs::Dialog {
public:
    static inline const unsigned MSG_PROPERTYCHANGED =
        dialogs::RegisterWindowMessage("CControlDialog::MSG_PROPERTYCHANGED");
    static constexpr intptr_t kFail = static_cast<intptr_t>(0x80004005u);
    static constexpr int kTemplateId = 171;

    CControlDialog() : Dialog(kTemplateId, 171, 227) {}

    // The structure edited (the window's user data); null: none.
    void SetStruct(EditorManagedStruct* pStruct) noexcept { m_pStruct = pStruct; }
    EditorManagedStruct* GetStruct() const noexcept { return m_pStruct; }

    intptr_t OnControlChanged();
    void OnSelectionChanged();

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    EditorManagedStruct* m_pStruct = nullptr;
};
