/*
 * Builds the property tree's items and moves single field values between records and their value
 * dialogs. The archive carries the state: its target is a tree while items are inserted and a
 * value dialog while a value is shown or taken, and its owner and current item say whose field is
 * handled and where its item goes. A nested record swaps both for the length of its own transfer.
 * The value functions each switch on the field type and cast an untyped pointer, so the type
 * passed must match what the pointer refers to.
 */
#include "editors/EdaxFieldEditing.h"

#include "editors/CEdaxFieldEditor.h"
#include "editors/CEdaxPopupDlg.h"
#include "editors/EdaxEditorDialogs.h"

#include "edax/EdaxArchive.h"
#include "edax/EdaxStruct.h"

#include "platform/dialogs/TreeCtrl.h"

#include <memory>

namespace edaxediting {

// The new item goes under hParent, which need not be the archive's current item. The archive's
// target must be a tree control or null, because the cast from an untyped pointer is unchecked.
void* AddItem(EdaxArchive& ar, void* hParent, const std::string& caption, int nImage, uintptr_t dwData,
              EdaxStruct* pRecord) {
    auto* pTree = static_cast<dialogs::TreeCtrl*>(ar.m_pTarget);
    if (!pTree)
        return nullptr;
    dialogs::TreeCtrl::Handle hItem = pTree->InsertItem(caption, nImage, static_cast<dialogs::TreeCtrl::Handle>(hParent));
    pTree->SetItemData(hItem, dwData);
    // The map hangs on the tree as its user data and is optional: without it the item is still
    // inserted, but no record can be looked up from its handle.
    if (auto* pMap = static_cast<EdaxTreeMap*>(pTree->GetUserData()))
        (*pMap)[hItem] = pRecord;
    return hItem;
}

// The item data is stored as given, so the caller decides whether it holds a bare field id or a
// field id combined with an element position.
void AddFieldItem(EdaxArchive& ar, const std::string& caption, uintptr_t dwData) {
    AddItem(ar, ar.m_hItem, caption, CEdaxFieldEditor::kImageField, dwData, ar.m_pOwner);
}

// Recurses through the record's own Transfer, so records nested inside it come back here and build
// a deeper level each time. The archive's flags are passed on unchanged, so they must be the ones
// meant for filling a tree.
void TransferNestedStruct(EdaxArchive& ar, const std::string& caption, EdaxStruct* pRecord) {
    if (!pRecord || !ar.m_pTarget)
        return;
    void* hItem = AddItem(ar, ar.m_hItem, caption, CEdaxFieldEditor::kImageRecord, CEdaxFieldEditor::kRecordItemData,
                          pRecord);
    // Owner and current item are saved before the switch and put back afterwards. Without that,
    // the fields following this one in the outer record would be inserted beneath the nested item
    // and mapped to the nested record.
    EdaxStruct* pOwner = ar.m_pOwner;
    void* hParent = ar.m_hItem;
    ar.m_pOwner = pRecord;
    ar.m_hItem = hItem;
    pRecord->Transfer(ar);
    ar.m_pOwner = pOwner;
    ar.m_hItem = hParent;
}

namespace {

// Gives null for a type without a value dialog, which OpenPopup takes as a reason to give up. The
// names reach only the Dword dialog, with an empty string standing in when there are none; the
// flags matter to Text, Dword, Float3 and Float4 and are dropped for the rest.
std::unique_ptr<CEdaxDialog> CreateDialog(const EdaxDialogPlace& place, EdaxFieldType eType, void* pValue,
                                          uint32_t dwFlags, const StringA* pNames) {
    switch (eType) {
    case EdaxFieldType::Text: return EdaxEditorCreateStringDlg(place, *static_cast<StringA*>(pValue), dwFlags);
    case EdaxFieldType::Float: return EdaxEditorCreateFloatDlg(place, *static_cast<float*>(pValue));
    case EdaxFieldType::Dword:
        return EdaxEditorCreateIntDlg(place, *static_cast<uint32_t*>(pValue), dwFlags, pNames ? *pNames : StringA());
    case EdaxFieldType::Int: return EdaxEditorCreateSignedIntDlg(place, *static_cast<int*>(pValue));
    case EdaxFieldType::Bool: return EdaxEditorCreateBoolDlg(place, *static_cast<bool*>(pValue));
    case EdaxFieldType::Float2: return EdaxEditorCreateVector2Dlg(place, *static_cast<float2*>(pValue));
    case EdaxFieldType::Float3: return EdaxEditorCreateVector3Dlg(place, *static_cast<float3*>(pValue), dwFlags);
    case EdaxFieldType::Float4: return EdaxEditorCreateVector4Dlg(place, *static_cast<float4*>(pValue), dwFlags);
    case EdaxFieldType::Matrix: return EdaxEditorCreateMatrixDlg(place, *static_cast<float4x3*>(pValue));
    case EdaxFieldType::Curve: return EdaxEditorCreateModifierDlg(place, *static_cast<typedModifier<float>*>(pValue));
    case EdaxFieldType::Curve2: return EdaxEditorCreateModifier2Dlg(place, *static_cast<modifier2*>(pValue));
    case EdaxFieldType::Curve4: return EdaxEditorCreateModifier4Dlg(place, *static_cast<modifier4*>(pValue));
    default: return nullptr;
    }
}

} // namespace

// The archive's result is set only at the very end, so after an early return it keeps its former
// value. Until then the unique pointer owns the pop-up and destroys it on the way out.
void OpenPopup(EdaxArchive& ar, EdaxFieldType eType, void* pValue, uint32_t dwFlags, const StringA* pNames,
               uint32_t dwItem, const std::string& caption) {
    auto pPopup = std::make_unique<CEdaxPopupDlg>();
    if (!pPopup->Create())
        return;
    // The pop-up has to be created first, since it is the parent window handed to the value
    // dialog.
    std::unique_ptr<CEdaxDialog> pDialog = CreateDialog({ar.m_pOwner, dwItem, pPopup.get()}, eType, pValue, dwFlags, pNames);
    if (!pDialog)
        return;
    // The pop-up's client area takes the value dialog's size; its place stays.
    const dialogs::Rect client = pDialog->GetClientRect();
    const dialogs::Rect rect = pPopup->GetWindowRect();
    // Adopt takes over the dialog and leaves pDialog empty, so the dialog's size has to be read
    // before this call.
    pPopup->Adopt(std::move(pDialog));
    // With a pop-up at 100,80 and a value dialog of 200 by 50, the new rectangle is 100,80 to
    // 300,130.
    pPopup->MoveWindow({rect.left, rect.top, rect.left + client.Width(), rect.top + client.Height()});
    pPopup->SetCaption(caption);
    pPopup->Show();
    // Ownership leaves this function here: the result is a plain pointer, and the pop-up stays
    // alive until whoever holds it destroys it.
    ar.m_pResult = pPopup.release();
}

// Here the target is the open value dialog, not a tree. A type without a dialog is ignored,
// matching the types that CreateDialog refuses.
void ShowValue(EdaxArchive& ar, EdaxFieldType eType, const void* pValue) {
    void* pDialog = ar.m_pTarget;
    switch (eType) {
    case EdaxFieldType::Text: EdaxEditorSetString(pDialog, *static_cast<const StringA*>(pValue)); break;
    case EdaxFieldType::Float: EdaxEditorSetFloat(pDialog, *static_cast<const float*>(pValue)); break;
    case EdaxFieldType::Dword: EdaxEditorSetInt(pDialog, *static_cast<const uint32_t*>(pValue)); break;
    case EdaxFieldType::Int: EdaxEditorSetSignedInt(pDialog, *static_cast<const int*>(pValue)); break;
    case EdaxFieldType::Bool: EdaxEditorSetBool(pDialog, *static_cast<const bool*>(pValue)); break;
    case EdaxFieldType::Float2: EdaxEditorSetVector2(pDialog, *static_cast<const float2*>(pValue)); break;
    case EdaxFieldType::Float3: EdaxEditorSetVector3(pDialog, *static_cast<const float3*>(pValue)); break;
    case EdaxFieldType::Float4: EdaxEditorSetVector4(pDialog, *static_cast<const float4*>(pValue)); break;
    case EdaxFieldType::Matrix: EdaxEditorSetMatrix(pDialog, *static_cast<const float4x3*>(pValue)); break;
    case EdaxFieldType::Curve:
        EdaxEditorSetModifier(pDialog, *static_cast<const typedModifier<float>*>(pValue));
        break;
    case EdaxFieldType::Curve2: EdaxEditorSetModifier2(pDialog, *static_cast<const modifier2*>(pValue)); break;
    case EdaxFieldType::Curve4: EdaxEditorSetModifier4(pDialog, *static_cast<const modifier4*>(pValue)); break;
    default: break;
    }
}

// The counterpart of ShowValue: it writes straight into the field behind pValue. A field keeps its
// value if its type is not listed here or the dialog is of a class its kind cannot use.
void TakeValue(EdaxArchive& ar, EdaxFieldType eType, void* pValue) {
    void* pDialog = ar.m_pTarget;
    switch (eType) {
    case EdaxFieldType::Text: EdaxEditorGetString(pDialog, *static_cast<StringA*>(pValue)); break;
    case EdaxFieldType::Float: EdaxEditorGetFloat(pDialog, *static_cast<float*>(pValue)); break;
    case EdaxFieldType::Dword: EdaxEditorGetInt(pDialog, *static_cast<uint32_t*>(pValue)); break;
    case EdaxFieldType::Int: EdaxEditorGetSignedInt(pDialog, *static_cast<int*>(pValue)); break;
    case EdaxFieldType::Bool: EdaxEditorGetBool(pDialog, *static_cast<bool*>(pValue)); break;
    case EdaxFieldType::Float2: EdaxEditorGetVector2(pDialog, *static_cast<float2*>(pValue)); break;
    case EdaxFieldType::Float3: EdaxEditorGetVector3(pDialog, *static_cast<float3*>(pValue)); break;
    case EdaxFieldType::Float4: EdaxEditorGetVector4(pDialog, *static_cast<float4*>(pValue)); break;
    case EdaxFieldType::Matrix: EdaxEditorGetMatrix(pDialog, *static_cast<float4x3*>(pValue)); break;
    case EdaxFieldType::Curve: EdaxEditorGetModifier(pDialog, *static_cast<typedModifier<float>*>(pValue)); break;
    case EdaxFieldType::Curve2: EdaxEditorGetModifier2(pDialog, *static_cast<modifier2*>(pValue)); break;
    case EdaxFieldType::Curve4: EdaxEditorGetModifier4(pDialog, *static_cast<modifier4*>(pValue)); break;
    default: break;
    }
}

} // namespace edaxediting
