#pragma once
// The editor side of every reflected record: the transports hand it each
// field, and it fills the property tree, opens a field's pop-up with the
// value dialog of its kind, moves values between fields and open dialogs,
// and offers and carries out the list commands.
//
// What the records' operations pass through their untyped arguments:
// - a tree is a dialogs::TreeCtrl whose user data, when set, points to the
//   host's EdaxTreeMap, which learns the record of every item inserted;
// - a menu is a std::vector<dialogs::MenuItem>;
// - an editor dialog is a CEdaxDialog (CEdaxDialog::AsTarget);
// - EdaxStruct::EditItem answers a CEdaxPopupDlg, which its caller owns
//   (deleting it ends its value dialog too), or null.
#include "edax/EdaxEditor.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class EdaxStruct;

// The record each tree item stands for.
using EdaxTreeMap = std::unordered_map<const void*, EdaxStruct*>;

class CEdaxFieldEditor final : public IEdaxEditor {
public:
    static constexpr int kImageRecord = 1;
    static constexpr int kImageField = 2;
    static constexpr int kImageList = 4;
    static constexpr uintptr_t kRecordItemData = 0xFFFF;
    static constexpr uint32_t kCommandAppend = 0x10000;
    static constexpr uint32_t kCommandClear = 0x20000;
    static constexpr uint32_t kCommandDelete = 0x30000;

    CEdaxFieldEditor() = default;
    ~CEdaxFieldEditor() = default;

    void TransferField(EdaxArchive& ar, const EdaxField& field) override;
    void* InsertRecordItem(EdaxStruct& record, void* pTree, void* hParent, uintptr_t dwData, int nImage) override;
    void AppendMenuEntry(void* pMenu, const char* pszText, uint32_t dwCommand) override;
    void* GetSelectedItem(void* pTree) override;
    // The choice dialogs and the file chooser, run modally on the desktop.
    // The chooser starts in the folder of the path given and answers the
    // chosen file's full path.
    bool ChooseFile(const char* pszFilter, StringA& sPath) override;
    bool ChooseFromList(const char* pszPrompt, const char* pszTitle, const std::vector<StringA>& choices,
                        StringA& sChoice) override;
    bool ChooseFromListAndFile(const char* pszPrompt, const std::vector<StringA>& choices, const char* pszFileTitle,
                               const char* pszFilter, StringA& sChoice, StringA& sPath) override;
    bool ChooseFromTwoLists(const char* pszTitle, const char* pszPromptA, const std::vector<StringA>& choicesA,
                            const char* pszPromptB, const std::vector<StringA>& choicesB, StringA& sChoiceA,
                            StringA& sChoiceB) override;

    // "[%2d] %s": an element's caption from its position (from 1).
    static std::string ElementCaption(uint32_t dwPosition, const std::string& caption);
};
