/*
 * Registers the editor controls' message names while the program's static objects are built, and
 * hands the list out. The names sit in one table, a start-up initialiser walks it once, and the
 * accessor returns that same table by reference.
 */
#include "editors/EditorMessages.h"

#include "platform/dialogs/WindowMessages.h"

namespace {

// Must stay above s_bRegistered: objects of one source file are built in the order they are
// written, and the registration loop reads this list. The views point at string literals, which
// live as long as the program.
const std::vector<std::string_view> kNames = {
    "CBehaviourCtrl::s_msgDataChanged",
    "CControlDlg::MSG_PROPERTYCHANGED",
    "CColorButton::m_uMsgDataChanged",
    "CColorCtrl::s_msgDataChanged",
    "CControlDialog::MSG_PROPERTYCHANGED",
    "CEditEx::s_msgEnter",
    "CIntEdit::s_uMsgValueChanged",
    "CListCtrlEx::s_msgSelectionChanged",
    "CListCtrlEx::s_msgElementAdded",
    "CListCtrlEx::s_msgElementDeleted",
    "modifierAlphaCtrl::s_msgSelectionChanged",
    "modifierAlphaCtrl::s_msgDataChanged",
    "modifierCtrl::s_msgDataChanged",
    "modifierRGBCtrl::s_msgSelectionChanged",
    "modifierRGBCtrl::s_msgDataChanged",
    "CSpinEditEx::s_uMsgBeginSpin",
    "CSpinEditEx::s_uMsgEndSpin",
    "CSpinEditEx::s_uMsgValueChanged",
    "CTransformationCtrl::s_msgDataChanged",
    "CVector2Ctrl::s_msgDataChanged",
    "CVector3Ctrl::s_msgDataChanged",
    "CVector4Ctrl::s_msgDataChanged",
    "CPEBaseDlg::s_msgDataChanged",
    "CPEColorDlg::s_msgDataChanged",
    "CPEEmitterDlg::s_msgDataChanged",
    "CPEEmitterDlg::s_msgPlayLoop",
    "CPEEmitterDlg::s_msgPlayEmit",
    "CPEEmitterDlg::s_msgPlayEmitOnce",
    "CPEEmitterDlg::s_msgStopPlay",
    "CPEModifier3Dlg::s_msgDataChanged",
    "CPEModifierAlphaCtrl::s_msgSelectionChanged",
    "CPEModifierAlphaCtrl::s_msgDataChanged",
    "CPEModifierCtrl::s_msgDataChanged",
    "CPEModifierDlg::s_msgDataChanged",
    "CPEModifierRGBCtrl::s_msgSelectionChanged",
    "CPEModifierRGBCtrl::s_msgDataChanged",
    "CPEParticleDlg::s_msgDataChanged",
};

// Registered at start-up, so every window of the process sees one number.
const bool s_bRegistered = [] {
    for (std::string_view name : kNames)
        dialogs::RegisterWindowMessage(name);
    // Says nothing about whether a registration succeeded; the flag is there so that its
    // initialiser runs.
    return true;
}();

} // namespace

const std::vector<std::string_view>& EditorMessageNames() {
    (void)s_bRegistered;
    return kNames;
}
