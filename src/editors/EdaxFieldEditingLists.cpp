/*
 * Handles fields that hold lists: their tree items, their context menu, the append, clear and
 * delete commands, and the editing of one element. Value lists and record lists each wrap their
 * container in a ListEdits, and TransferList runs the shared steps on it without knowing the
 * container's type. An item id carries the field id in its low 16 bits and the element position,
 * counted from 1, in the high 16; position 0 is the list itself. The archive's flags choose the
 * steps, and with them what its target is: tree, menu or value dialog.
 */
#include "editors/CEdaxFieldEditor.h"
#include "editors/EdaxFieldEditing.h"

#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include "edax/EdaxArchive.h"
#include "edax/EdaxStruct.h"

#include "platform/dialogs/TreeCtrl.h"

#include <functional>
#include <string>

namespace edaxediting {
namespace {

using Handle = dialogs::TreeCtrl::Handle;
// Replaces the command's flags while an appended element is put into the tree, so that a record's
// own Transfer fills items instead of answering the command again.
constexpr uint32_t kFillTreeFlags = EDAX_EDITOR | EDAX_ALL_ITEMS | EDAX_FILL_TREE;
// An element caption's number part, "[ 1] ".
constexpr size_t kNumberLength = 5;

std::string ListCaption(const std::string& caption) { return "list<" + caption + ">"; }

// For element 3 of field 7 the id is 0x00030007: the shift gives 3, and the low half that
// AddressesField compares gives 7.
uint32_t Position(uint32_t dwItem) { return dwItem >> 16; }

bool AddressesField(const EdaxArchive& ar, uint32_t dwFieldId) { return (ar.m_dwItem & 0xFFFF) == dwFieldId; }

// The list item offers append and clear, an element item offers delete. Without a registered
// editor the menu stays as it is.
void AppendListMenuItems(EdaxArchive& ar, uint32_t dwItem) {
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (!pEditor)
        return;
    if (Position(dwItem) == 0) {
        pEditor->AppendMenuEntry(ar.m_pTarget, "Append list item", CEdaxFieldEditor::kCommandAppend);
        pEditor->AppendMenuEntry(ar.m_pTarget, "Clear list", CEdaxFieldEditor::kCommandClear);
    } else {
        pEditor->AppendMenuEntry(ar.m_pTarget, "Delete list item", CEdaxFieldEditor::kCommandDelete);
    }
}

// What a list command needs of its container.
struct ListEdits {
    std::function<uint32_t()> count;
    std::function<void()> append;
    std::function<void()> clear;
    // Takes an index from 0, unlike fillElement, whose positions start at 1.
    std::function<void(uint32_t)> remove;
    // Inserts the element item at a position (from 1) under the list item.
    std::function<void(EdaxArchive&, uint32_t)> fillElement;
};

// The container changes first and the tree follows, so the element is added even when there is no
// tree or no selected item to show it under.
void AppendCommand(EdaxArchive& ar, const EdaxField& field, const ListEdits& edits) {
    edits.append();
    auto* pTree = static_cast<dialogs::TreeCtrl*>(ar.m_pTarget);
    auto hSelected = static_cast<Handle>(ar.m_hItem);
    if (!pTree || !hSelected)
        return;
    (void)field;
    const uint32_t dwFlags = ar.m_dwFlags;
    ar.m_dwFlags = kFillTreeFlags;
    // The count is read after the append, so it is the new element's position: a list of three
    // gives 4. The item lands under the archive's current item, which is the selected list.
    edits.fillElement(ar, edits.count());
    ar.m_dwFlags = dwFlags;
}

// Removes the element, then renumbers the items after it so that their captions and ids match the
// container again. Deleting position 2 of 4 removes index 1, and the items at 3 and 4 become 2 and
// 3.
void DeleteCommand(EdaxArchive& ar, const EdaxField& field, const ListEdits& edits) {
    const uint32_t dwPosition = Position(ar.m_dwItem) - 1;
    if (dwPosition < edits.count())
        edits.remove(dwPosition);
    auto* pTree = static_cast<dialogs::TreeCtrl*>(ar.m_pTarget);
    auto hSelected = static_cast<Handle>(ar.m_hItem);
    if (!pTree || !hSelected)
        return;
    uint32_t k = dwPosition + 1;
    // The walk starts from the selected item, so that item must still exist; it is deleted only
    // after its followers are renumbered.
    for (Handle h = pTree->GetNextSiblingItem(hSelected); h; h = pTree->GetNextSiblingItem(h), ++k) {
        const std::string old = pTree->GetItemText(h);
        // Only the number part is replaced. The text behind it is kept, so a record's own caption
        // survives; a caption with nothing after the number gets an empty name.
        pTree->SetItemText(h, CEdaxFieldEditor::ElementCaption(k, old.size() > kNumberLength ? old.substr(kNumberLength) : ""));
        pTree->SetItemData(h, (uintptr_t(k) << 16) | field.dwId);
    }
    pTree->DeleteItem(hSelected);
}

void ClearCommand(EdaxArchive& ar, const ListEdits& edits) {
    edits.clear();
    auto* pTree = static_cast<dialogs::TreeCtrl*>(ar.m_pTarget);
    auto hSelected = static_cast<Handle>(ar.m_hItem);
    if (!pTree || !hSelected)
        return;
    // Asks for the first child again after each deletion, so no handle of a deleted item is used
    // to move on.
    while (Handle hChild = pTree->GetChildItem(hSelected))
        pTree->DeleteItem(hChild);
}

// The caption part of the selected list item between "list<" and ">".
std::string SelectedListName(const EdaxArchive& ar) {
    auto* pTree = static_cast<dialogs::TreeCtrl*>(ar.m_pTarget);
    const std::string text = pTree ? pTree->GetItemText(static_cast<Handle>(ar.m_hItem)) : std::string();
    // Five characters stand before the name and one after it: "list<abc>" has 9, so 9 - 6 = 3 are
    // taken from index 5. Text of five characters or fewer gives an empty name.
    return text.size() > 5 ? text.substr(5, text.size() - 6) : std::string();
}

// The parts every container shares: the list item with its elements, the
// menu, the commands.
void TransferList(EdaxArchive& ar, const EdaxField& field, const ListEdits& edits, bool bCommands) {
    const std::string caption(field.sCaption.c_str());
    if (ar.Has(EDAX_FILL_TREE) && ar.m_pTarget) {
        // The list item's data is the bare field id, which reads back as position 0 and so marks
        // the list rather than an element.
        void* hList = AddItem(ar, ar.m_hItem, ListCaption(caption), CEdaxFieldEditor::kImageList, field.dwId, ar.m_pOwner);
        void* hParent = ar.m_hItem;
        // fillElement inserts under the current item, so the list becomes current for the loop and
        // the former parent is put back for the fields that follow.
        ar.m_hItem = hList;
        const uint32_t dwCount = edits.count();
        for (uint32_t i = 1; i <= dwCount; ++i)
            edits.fillElement(ar, i);
        ar.m_hItem = hParent;
    }
    // A container without commands still shows its elements above, but gets no menu entries, and
    // its append, clear and remove functions are never called.
    if (!bCommands)
        return;
    if (ar.Has(EDAX_CONTEXT_MENU) && AddressesField(ar, field.dwId))
        AppendListMenuItems(ar, ar.m_dwItem);
    if (ar.Has(EDAX_CONTEXT_COMMAND) && ar.MatchesContainer(field.dwId)) {
        if (ar.m_nCommand == CEdaxFieldEditor::kCommandAppend)
            AppendCommand(ar, field, edits);
        else if (ar.m_nCommand == CEdaxFieldEditor::kCommandClear)
            ClearCommand(ar, edits);
        else if (ar.m_nCommand == CEdaxFieldEditor::kCommandDelete)
            DeleteCommand(ar, field, edits);
    }
}

// ---- Containers of values ----------------------------------------------------

template <class T>
constexpr EdaxFieldType ElementType();
// The general template has no body, so using TransferValues with an element type that lacks a
// specialisation here fails at compile time.
template <>
constexpr EdaxFieldType ElementType<StringA>() { return EdaxFieldType::Text; }
template <>
constexpr EdaxFieldType ElementType<float>() { return EdaxFieldType::Float; }
template <>
constexpr EdaxFieldType ElementType<uint32_t>() { return EdaxFieldType::Dword; }
template <>
constexpr EdaxFieldType ElementType<int>() { return EdaxFieldType::Int; }
template <>
constexpr EdaxFieldType ElementType<float2>() { return EdaxFieldType::Float2; }

// From here on, pairs of overloads hide the differences between LIST and ARRAY, so TransferValues
// is written once for both.
template <class T>
T& Element(LIST<T>& c, uint32_t i) { return c.At(i); }
template <class T>
T& Element(ARRAY<T>& c, uint32_t i) { return c[i]; }
template <class T>
void AppendDefault(LIST<T>& c) { c.AddTail(T{}); }
template <class T>
void AppendDefault(ARRAY<T>& c) { c.Add(T{}); }
template <class T>
void ClearAll(LIST<T>& c) { c.Clear(); }
template <class T>
void ClearAll(ARRAY<T>& c) { c.SetSize(0); }
// A list erases by node, so the iterator is stepped i times to reach it. The index must be below
// the size; DeleteCommand checks that before calling.
template <class T>
void RemoveOne(LIST<T>& c, uint32_t i) {
    auto it = c.begin();
    for (uint32_t n = 0; n < i; ++n)
        ++it;
    c.Erase(it.GetNode());
}
template <class T>
void RemoveOne(ARRAY<T>& c, uint32_t i) { c.RemoveAt(i); }

// T must be the element type of C. The functions stored in edits refer to locals of this call, so
// they must not be kept beyond it.
template <class C, class T>
void TransferValues(EdaxArchive& ar, const EdaxField& field, C& c) {
    const std::string caption(field.sCaption.c_str());
    ListEdits edits;
    edits.count = [&] { return c.GetSize(); };
    edits.append = [&] { AppendDefault(c); };
    edits.clear = [&] { ClearAll(c); };
    edits.remove = [&](uint32_t i) { RemoveOne(c, i); };
    // Read now and captured by value, because AppendCommand has already swapped the archive's
    // flags by the time it calls fillElement.
    const bool bCommand = ar.Has(EDAX_CONTEXT_COMMAND);
    edits.fillElement = [&, bCommand](EdaxArchive& a, uint32_t dwPosition) {
        const std::string name = bCommand ? SelectedListName(a) : caption;
        AddItem(a, a.m_hItem, CEdaxFieldEditor::ElementCaption(dwPosition, name), CEdaxFieldEditor::kImageField,
                (uintptr_t(dwPosition) << 16) | field.dwId, a.m_pOwner);
    };
    TransferList(ar, field, edits, true);

    const uint32_t dwPosition = Position(ar.m_dwItem);
    // The rest edits one existing element, so the id must name this field and a position from 1 to
    // the size. The list item itself, at position 0, stops here.
    if (!ar.Has(EDAX_ONE_ITEM) || !AddressesField(ar, field.dwId) || dwPosition == 0 || dwPosition > c.GetSize())
        return;
    T& element = Element(c, dwPosition - 1);
    constexpr EdaxFieldType eType = ElementType<T>();
    if (ar.Has(EDAX_EDIT_DIALOG))
        OpenPopup(ar, eType, &element, 0, nullptr, ar.m_dwItem, CEdaxFieldEditor::ElementCaption(dwPosition, caption));
    // The directions are seen from the dialog: write puts the element into it, read brings the
    // dialog's value back into the element.
    if (ar.Has(EDAX_WRITE))
        ShowValue(ar, eType, &element);
    if (ar.Has(EDAX_READ))
        TakeValue(ar, eType, &element);
}

} // namespace

// The field type alone decides how the untyped pointer is cast, so it must agree with the
// container the field really points to. Other types do nothing.
void TransferValueContainer(EdaxArchive& ar, const EdaxField& field) {
    switch (field.eType) {
    case EdaxFieldType::TextList: TransferValues<LIST<StringA>, StringA>(ar, field, *static_cast<LIST<StringA>*>(field.pValue)); break;
    case EdaxFieldType::FloatList: TransferValues<LIST<float>, float>(ar, field, *static_cast<LIST<float>*>(field.pValue)); break;
    case EdaxFieldType::DwordList:
        TransferValues<LIST<uint32_t>, uint32_t>(ar, field, *static_cast<LIST<uint32_t>*>(field.pValue));
        break;
    case EdaxFieldType::Float2List: TransferValues<LIST<float2>, float2>(ar, field, *static_cast<LIST<float2>*>(field.pValue)); break;
    case EdaxFieldType::TextArray: TransferValues<ARRAY<StringA>, StringA>(ar, field, *static_cast<ARRAY<StringA>*>(field.pValue)); break;
    case EdaxFieldType::FloatArray: TransferValues<ARRAY<float>, float>(ar, field, *static_cast<ARRAY<float>*>(field.pValue)); break;
    case EdaxFieldType::DwordArray:
        TransferValues<ARRAY<uint32_t>, uint32_t>(ar, field, *static_cast<ARRAY<uint32_t>*>(field.pValue));
        break;
    case EdaxFieldType::IntArray: TransferValues<ARRAY<int>, int>(ar, field, *static_cast<ARRAY<int>*>(field.pValue)); break;
    case EdaxFieldType::Float2Array: TransferValues<ARRAY<float2>, float2>(ar, field, *static_cast<ARRAY<float2>*>(field.pValue)); break;
    default: break;
    }
}

// Works on a view of the container: functions and a count. Each command adjusts that count itself,
// as AppendCommand and DeleteCommand read it within the same call.
void TransferRecordContainer(EdaxArchive& ar, const EdaxField& field) {
    auto& items = *static_cast<EdaxRecordItems*>(field.pValue);
    // Types other than the plain record list and array also show each record's own caption after
    // the element's name.
    const bool bPointers = field.eType != EdaxFieldType::RecordList && field.eType != EdaxFieldType::RecordArray;
    const std::string caption(field.sCaption.c_str());
    ListEdits edits;
    edits.count = [&] { return items.dwCount; };
    // The item view counts what the container holds after each command.
    edits.append = [&] {
        items.pfnAppend(items.pEdit);
        ++items.dwCount;
    };
    edits.clear = [&] {
        items.pfnClear(items.pEdit);
        items.dwCount = 0;
    };
    edits.remove = [&](uint32_t i) {
        items.pfnRemove(items.pEdit, i);
        --items.dwCount;
    };
    const bool bCommand = ar.Has(EDAX_CONTEXT_COMMAND);
    edits.fillElement = [&, bCommand](EdaxArchive& a, uint32_t dwPosition) {
        // An empty slot gets no item, yet the elements after it keep their own positions as
        // numbers.
        EdaxStruct* pRecord = items.GetItem(dwPosition - 1);
        if (!pRecord)
            return;
        std::string text = CEdaxFieldEditor::ElementCaption(dwPosition, bCommand ? SelectedListName(a) : caption);
        if (bPointers)
            text += std::string(" ") + pRecord->GetEditorCaption().c_str();
        TransferNestedStruct(a, text, pRecord);
    };
    TransferList(ar, field, edits, items.HasCommands());
}

} // namespace edaxediting
