#pragma once
// The steps the field editor shares between plain fields and the elements of
// lists: the property tree's items and a field value's pop-up and dialog.
#include "edax/EdaxEditor.h"

#include <cstdint>
#include <string>

struct EdaxArchive;
class EdaxStruct;

namespace edaxediting {

// Inserts an item under the archive's current item and maps it to the
// record; null without a tree.
void* AddItem(EdaxArchive& ar, void* hParent, const std::string& caption, int nImage, uintptr_t dwData,
              EdaxStruct* pRecord);
// A field's item (image 2, mapped to the archive's owner).
void AddFieldItem(EdaxArchive& ar, const std::string& caption, uintptr_t dwData);
// A record's item (image 1, 0xFFFF), then the record's own fields beneath
// it; a null record makes nothing.
void TransferNestedStruct(EdaxArchive& ar, const std::string& caption, EdaxStruct* pRecord);

// The pop-up of a value of the kind, its value dialog reporting under the
// item id; stored as the archive's result. Nothing when no dialog can be made.
void OpenPopup(EdaxArchive& ar, EdaxFieldType eType, void* pValue, uint32_t dwFlags, const StringA* pNames,
               uint32_t dwItem, const std::string& caption);
// Shows the value in the archive's editor dialog, or takes it from there.
void ShowValue(EdaxArchive& ar, EdaxFieldType eType, const void* pValue);
void TakeValue(EdaxArchive& ar, EdaxFieldType eType, void* pValue);

// Lists of values and of records.
void TransferValueContainer(EdaxArchive& ar, const EdaxField& field);
void TransferRecordContainer(EdaxArchive& ar, const EdaxField& field);

} // namespace edaxediting
