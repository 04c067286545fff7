#pragma once
// The base of every value dialog of the property pop-ups: it edits one field
// of one record, which it keeps (not owned) with the field's item id, and
// hands every change back through the record's ReadFromEditor. A value
// dialog never ends itself: Enter and Escape do nothing.
#include "platform/dialogs/Dialog.h"

#include <cstdint>

class EdaxStruct;

class CEdaxDialog : public dialogs::Dialog {
public:
    static constexpr int kTemplateId = 132;

    CEdaxDialog(EdaxStruct* pOwner, uint32_t dwItem, int nTemplateId = kTemplateId, int widthDlu = 146,
                int heightDlu = 28) noexcept
        : dialogs::Dialog(nTemplateId, widthDlu, heightDlu), m_pOwner(pOwner), m_dwItem(dwItem) {}

    EdaxStruct* GetOwner() const noexcept { return m_pOwner; }
    uint32_t GetItem() const noexcept { return m_dwItem; }
    void OnOK() override {}
    void OnCancel() override {}

    // The dialog as the editor operations receive it.
    static CEdaxDialog* FromTarget(void* pTarget) noexcept { return static_cast<CEdaxDialog*>(pTarget); }
    void* AsTarget() noexcept { return this; }

protected:
    // The shown value back into the field.
    void ReadBack();

private:
    EdaxStruct* m_pOwner;
    uint32_t m_dwItem;
};
