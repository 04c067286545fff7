#pragma once
#include "core/StringA.h"

#include <cstdint>
#include <vector>

class EdaxStruct;
struct EdaxArchive;

// The kinds of field the transports hand to the property editor.
enum class EdaxFieldType {
    Text, Float, Dword, Int, Bool, Float2, Float3, Float4, Matrix,
    Curve, Curve2, Curve4, Record,
    TextList, FloatList, DwordList, Float2List,
    TextArray, FloatArray, DwordArray, IntArray, Float2Array,
    RecordList, RecordArray, Reference, ReferenceList, ReferenceArray, OwnedRecords,
};

// The records of a field that holds records: a nested record's list or array,
// a pointer field (one item, maybe null), a list or array of pointers, or
// the records its owner builds and keeps itself (OwnedRecords). The editor
// walks them for the tree; the commands, where the container offers them,
// change it (append a default element, or a pointer to no record; empty
// it; remove one element, leaving a pointed record alive). Valid during the
// one TransferField call it is handed to.
struct EdaxRecordItems {
    uint32_t dwCount = 0;
    EdaxStruct* (*pfnItem)(const void* pList, uint32_t dwIndex) = nullptr;
    const void* pList = nullptr;
    void* pEdit = nullptr;
    void (*pfnAppend)(void* pList) = nullptr;
    void (*pfnClear)(void* pList) = nullptr;
    void (*pfnRemove)(void* pList, uint32_t dwIndex) = nullptr;

    EdaxStruct* GetItem(uint32_t dwIndex) const { return dwIndex < dwCount ? pfnItem(pList, dwIndex) : nullptr; }
    bool HasCommands() const noexcept { return pEdit && pfnAppend && pfnClear && pfnRemove; }
};

// One field as a transport sees it during an editor operation.
struct EdaxField {
    const StringA& sName;
    const StringA& sCaption;
    uint32_t dwId;
    uint32_t dwTypeFlags;
    const StringA* pNames;   // named values of an integer field, or null
    EdaxFieldType eType;
    void* pValue;            // the member itself, of the type eType names
};

// The editor side of the reflection layer (tree items, edit dialogs, menus).
// The editors register one at start-up; until then editor operations do
// nothing and data transfers never touch it.
class IEdaxEditor {
public:
    // The editor steps of one field for the operation in the archive.
    virtual void TransferField(EdaxArchive& ar, const EdaxField& field) = 0;
    // Inserts the record's own tree item; returns it.
    virtual void* InsertRecordItem(EdaxStruct& record, void* pTree, void* hParent, uintptr_t dwData, int nImage) = 0;
    virtual void AppendMenuEntry(void* pMenu, const char* pszText, uint32_t dwCommand) = 0;
    virtual void* GetSelectedItem(void* pTree) = 0;
    // A modal file chooser with a filter ("Caption|*.ext|...||"); false when
    // cancelled or when no dialog can be shown.
    virtual bool ChooseFile(const char* pszFilter, StringA& sPath)
    {
        (void)pszFilter;
        (void)sPath;
        return false;
    }
    // A modal dialog with one combo box; false when cancelled.
    virtual bool ChooseFromList(const char* pszPrompt, const char* pszTitle, const std::vector<StringA>& choices,
                                StringA& sChoice)
    {
        (void)pszPrompt;
        (void)pszTitle;
        (void)choices;
        (void)sChoice;
        return false;
    }
    // A modal dialog with one combo box and a file chooser; false when
    // cancelled.
    virtual bool ChooseFromListAndFile(const char* pszPrompt, const std::vector<StringA>& choices,
                                       const char* pszFileTitle, const char* pszFilter, StringA& sChoice,
                                       StringA& sPath)
    {
        (void)pszPrompt;
        (void)choices;
        (void)pszFileTitle;
        (void)pszFilter;
        (void)sChoice;
        (void)sPath;
        return false;
    }
    // A modal dialog with two combo boxes; false when cancelled.
    virtual bool ChooseFromTwoLists(const char* pszTitle, const char* pszPromptA, const std::vector<StringA>& choicesA,
                                    const char* pszPromptB, const std::vector<StringA>& choicesB, StringA& sChoiceA,
                                    StringA& sChoiceB)
    {
        (void)pszTitle;
        (void)pszPromptA;
        (void)choicesA;
        (void)pszPromptB;
        (void)choicesB;
        (void)sChoiceA;
        (void)sChoiceB;
        return false;
    }

protected:
    ~IEdaxEditor() = default;
};

class EdaxEditor {
public:
    static void Register(IEdaxEditor* pEditor) noexcept;
    static IEdaxEditor* Get() noexcept;
};
