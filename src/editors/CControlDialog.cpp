/*
 * Routes the messages of a property panel to the structure being edited. A control change reaches
 * the structure's OnPropertyChanged before the parent hears of it, while list messages rebuild the
 * panel, add an element or delete one. With no structure set, a control change returns kFail and
 * the list messages do nothing.
 */
#include "editors/CControlDialog.h"

#include "editors/CControlDlg.h"
#include "editors/CListCtrlEx.h"
#include "editors/EditableAbstractProperty.h"
#include "editors/EditorManagedStruct.h"

namespace {
constexpr int kFirstRowTop = 10;
} // namespace

intptr_t CControlDialog::OnControlChanged() {
    if (!m_pStruct)
        return kFail;
    m_pStruct->OnPropertyChanged();
    NotifyParent(MSG_PROPERTYCHANGED, reinterpret_cast<intptr_t>(m_pStruct->GetData()));
    return 0;
}

void CControlDialog::OnSelectionChanged() {
    if (!m_pStruct)
        return;
    // Old controls go before new ones are built from the same top position. The panel does not
    // record which property had controls, so each one is told to drop them; with nothing selected
    // the panel then stays empty.
    for (int i = m_pStruct->GetPropertyCount(); i-- > 0;)
        if (EditableAbstractProperty* pProperty = m_pStruct->GetProperty(i))
            pProperty->DestroyControls();
    CListCtrlEx* pList = m_pStruct->GetListCtrl();
    const int selected = pList ? pList->List().GetCurSel() : dialogs::ListBox::kNone;
    if (selected == dialogs::ListBox::kNone)
        return;
    EditableAbstractProperty* pProperty = m_pStruct->GetProperty(selected);
    if (!pProperty)
        return;
    pProperty->CreateControls(pList->Panel(), kFirstRowTop);
    pProperty->UpdateControls();
}

intptr_t CControlDialog::OnMessage(unsigned uMsg, dialogs::Wnd* /*pSender*/, intptr_t lParam) {
    if (IsControlChangeMessage(uMsg))
        return OnControlChanged();
    if (uMsg == CListCtrlEx::s_msgSelectionChanged)
        OnSelectionChanged();
    else if (uMsg == CListCtrlEx::s_msgElementAdded && m_pStruct)
        m_pStruct->AddElement();
    else if (uMsg == CListCtrlEx::s_msgElementDeleted && m_pStruct)
        m_pStruct->DeleteElement(static_cast<int>(lParam));
    return 0;
}
