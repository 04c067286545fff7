/*
 * Carries out what an archive asks for one record field, and adapts the untyped tree and menu
 * handles to the dialog classes. TransferField sends nested records and containers to helpers that
 * handle them whole; a plain value goes through up to four steps, each chosen by a flag of the
 * archive: tree item, pop-up, showing and taking.
 */
#include "editors/CEdaxFieldEditor.h"

#include "editors/EdaxFieldEditing.h"

#include "edax/EdaxArchive.h"
#include "edax/EdaxStruct.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/TreeCtrl.h"

#include <cstdio>
#include <vector>

std::string CEdaxFieldEditor::ElementCaption(uint32_t dwPosition, const std::string& caption) {
    // The longest result, for 4294967295, takes 13 characters and the terminator, so 16 are
    // enough. Position 3 gives "[ 3] ", padded to line up with two-digit positions.
    char number[16];
    std::snprintf(number, sizeof number, "[%2u] ", dwPosition);
    return number + caption;
}

void CEdaxFieldEditor::TransferField(EdaxArchive& ar, const EdaxField& field) {
    using edaxediting::TransferNestedStruct;
    const std::string caption(field.sCaption.c_str());
    switch (field.eType) {
    case EdaxFieldType::Record:
        if (ar.Has(EDAX_FILL_TREE))
            TransferNestedStruct(ar, caption, static_cast<EdaxStruct*>(field.pValue));
        return;
    case EdaxFieldType::Reference:
        if (ar.Has(EDAX_FILL_TREE)) {
            // Only the first item counts, and an empty reference adds nothing to the tree. The
            // record's caption follows the field's: "Target" and "Lamp" give "Target Lamp".
            EdaxStruct* pRecord = static_cast<const EdaxRecordItems*>(field.pValue)->GetItem(0);
            if (pRecord)
                TransferNestedStruct(ar, caption + " " + pRecord->GetEditorCaption().c_str(), pRecord);
        }
        return;
    case EdaxFieldType::RecordList:
    case EdaxFieldType::RecordArray:
    case EdaxFieldType::ReferenceList:
    case EdaxFieldType::ReferenceArray:
    case EdaxFieldType::OwnedRecords:
        edaxediting::TransferRecordContainer(ar, field);
        return;
    case EdaxFieldType::TextList:
    case EdaxFieldType::FloatList:
    case EdaxFieldType::DwordList:
    case EdaxFieldType::Float2List:
    case EdaxFieldType::TextArray:
    case EdaxFieldType::FloatArray:
    case EdaxFieldType::DwordArray:
    case EdaxFieldType::IntArray:
    case EdaxFieldType::Float2Array:
        edaxediting::TransferValueContainer(ar, field);
        return;
    default:
        break;
    }
    // This comes before the id test, so filling the tree adds an item for the field whatever id
    // the archive is looking for. The steps below run only for the matching id.
    if (ar.Has(EDAX_FILL_TREE))
        edaxediting::AddFieldItem(ar, caption, field.dwId);
    if (!ar.Matches(field.dwId))
        return;
    // The three flags are tested independently and in this order: with several set, the pop-up is
    // opened before a value is shown, and showing comes before taking.
    if (ar.Has(EDAX_EDIT_DIALOG))
        edaxediting::OpenPopup(ar, field.eType, field.pValue, field.dwTypeFlags, field.pNames, field.dwId, caption);
    if (ar.Has(EDAX_WRITE))
        edaxediting::ShowValue(ar, field.eType, field.pValue);
    if (ar.Has(EDAX_READ))
        edaxediting::TakeValue(ar, field.eType, field.pValue);
}

void* CEdaxFieldEditor::InsertRecordItem(EdaxStruct& record, void* pTree, void* hParent, uintptr_t dwData, int nImage) {
    // AddItem expects an archive, so a local one is made just to carry the tree as its target.
    EdaxArchive ar;
    ar.m_pTarget = pTree;
    return edaxediting::AddItem(ar, hParent, record.GetEditorCaption().c_str(), nImage, dwData, &record);
}

void CEdaxFieldEditor::AppendMenuEntry(void* pMenu, const char* pszText, uint32_t dwCommand) {
    // The cast is unchecked, so the menu has to be exactly this vector type. A null menu or text
    // adds nothing.
    if (pMenu && pszText)
        static_cast<std::vector<dialogs::MenuItem>*>(pMenu)->push_back({pszText, static_cast<int>(dwCommand), true});
}

void* CEdaxFieldEditor::GetSelectedItem(void* pTree) {
    return pTree ? static_cast<dialogs::TreeCtrl*>(pTree)->GetSelectedItem() : nullptr;
}
