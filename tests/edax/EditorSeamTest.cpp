/*
 * Checks the seam between records and an editor that is registered from outside. A recording
 * editor notes each field, the archive's flags and the menu entries it is handed, and the fixture
 * registers it for the length of one test. The tests then run tree, menu and save operations on
 * small records and compare the notes. They also check that plain saving and loading of data leave
 * the editor, and items owned by a record, alone.
 */
#include "EdaxFixture.h"
#include "EdaxTestRecords.h"

#include "edax/EdaxEditor.h"

#include <string>
#include <vector>

using namespace edaxtest;

namespace {

// Records what the transports hand to the editor.
class RecordingEditor final : public IEdaxEditor {
public:
    // Adds one name and one flags value for each call, so both vectors stay in step until a test
    // clears one of them. For owned records it also walks the item view.
    void TransferField(EdaxArchive& ar, const EdaxField& field) override
    {
        fields.push_back(field.sName.c_str());
        flags.push_back(ar.m_dwFlags);
        if (field.eType == EdaxFieldType::OwnedRecords) {
            const auto& items = *static_cast<const EdaxRecordItems*>(field.pValue);
            // Keeps just the latest view, so repeated passes do not pile up.
            owned.clear();
            // Two items thus give three entries, the last one null.
            for (uint32_t i = 0; i <= items.dwCount; ++i)   // one past the end reads null
                owned.push_back(items.GetItem(i));
        }
    }
    // The address of a member serves as a recognisable handle that a test can compare with what
    // comes back.
    void* InsertRecordItem(EdaxStruct&, void*, void*, uintptr_t, int) override { return &item; }
    void AppendMenuEntry(void*, const char* pszText, uint32_t dwCommand) override
    {
        menu.push_back(std::string(pszText) + ":" + std::to_string(dwCommand));
    }
    void* GetSelectedItem(void*) override { return &item; }

    int item = 0;
    std::vector<std::string> fields;
    std::vector<uint32_t> flags;
    std::vector<std::string> menu;
    std::vector<EdaxStruct*> owned;
};

struct EditorFlagsRecord : EdaxStruct {
    float m_fShown = 0;
    float m_fFileOnly = 0;
    void Transfer(EdaxArchive& ar) override
    {
        RecordField(ar, m_fShown, "shown");
        // Flagged to stay out of the editor, so the tree test expects "shown" as the sole field.
        RecordField(ar, m_fFileOnly, "file_only", EDAX_F_NO_EDITOR);
    }
};

// Items its owner builds and keeps through pointers.
struct OwnedItem : EdaxStruct {
    float m_fValue = 0;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, m_fValue, "value"); }
};

// Owns its items through raw pointers and frees them in the destructor. Data passes must leave the
// vector as it is, or items would leak or be deleted twice.
struct OwnerRecord : EdaxStruct {
    float m_fShown = 0;
    std::vector<OwnedItem*> m_vecItems;
    ~OwnerRecord() override
    {
        for (OwnedItem* pItem : m_vecItems)
            delete pItem;
    }
    void Transfer(EdaxArchive& ar) override
    {
        RecordField(ar, m_fShown, "shown");
        RecordField(ar, m_vecItems, "item");
    }
};

class EditorSeamTest : public EdaxFixture {
protected:
    void SetUp() override
    {
        EdaxFixture::SetUp();
        EdaxEditor::Register(&m_editor);
    }
    void TearDown() override
    {
        // Unregisters before m_editor is destroyed with the fixture, so no later test can reach a
        // dead editor.
        EdaxEditor::Register(nullptr);
        EdaxFixture::TearDown();
    }
    RecordingEditor m_editor;
};

} // namespace

TEST_F(EditorSeamTest, EditorOperationsReachTheRegisteredEditorOnly)
{
    EditorFlagsRecord r;
    r.m_fShown = 1;
    // The saved text is a temporary that lives to the end of this statement, long enough for the
    // load to read it.
    r.LoadFromString(r.SaveToString().c_str());
    EXPECT_TRUE(m_editor.fields.empty());   // data transfers never touch the editor

    EXPECT_EQ(r.InsertIntoTree(nullptr, nullptr, 0, 0), &m_editor.item);
    // An ASSERT, because the next line reads flags[0], which exists only if a field was recorded.
    ASSERT_EQ(m_editor.fields, std::vector<std::string>{"shown"});
    EXPECT_EQ(m_editor.flags[0], EDAX_EDITOR | EDAX_ALL_ITEMS | EDAX_FILL_TREE);

    // Clears the names but not the flags, which is why the menu's flags are read from the back
    // below.
    m_editor.fields.clear();
    r.BuildContextMenu(EdaxFieldId("shown"), nullptr);
    ASSERT_FALSE(m_editor.menu.empty());
    EXPECT_EQ(m_editor.menu.front(), "Save:" + std::to_string(EDAX_COMMAND_SAVE));
    EXPECT_EQ(m_editor.flags.back(), 0x112u);
}

TEST_F(EditorSeamTest, SaveCommandWritesTheDefaultFile)
{
    EditorFlagsRecord r;
    r.m_fShown = 2;
    r.OnContextCommand(0, EDAX_COMMAND_SAVE, nullptr);
    // OnContextCommand is given no file name; the record is expected as killme.xml in the program
    // folder.
    EXPECT_NE(testsupport::readFile(std::string(ProgramFolder.c_str()) + "killme.xml").find("<shown val=\"2\" />"),
              std::string::npos);
    EXPECT_EQ(m_editor.flags.back(), 0x222u);
}

TEST_F(EditorSeamTest, OwnedRecordsAreAListViewAndLeftToTheirOwnerByDataPasses)
{
    OwnerRecord r;
    r.m_vecItems = {new OwnedItem, new OwnedItem};
    r.m_vecItems[1]->m_fValue = 4;
    // Copies the pointers, not the items, so the later comparison fails if a load replaces an item
    // with an equal one.
    const std::vector<OwnedItem*> before = r.m_vecItems;

    r.InsertIntoTree(nullptr, nullptr, 0, 0);
    EXPECT_EQ(m_editor.fields, (std::vector<std::string>{"shown", "item"}));
    EXPECT_EQ(m_editor.owned, (std::vector<EdaxStruct*>{before[0], before[1], nullptr}));

    // Data passes neither write the items nor replace them.
    const StringA sText = r.SaveToString();
    EXPECT_EQ(sText.Find("item"), -1) << sText.c_str();
    // The text holds a plain field and an item. The first must arrive, changing "shown" to 2,
    // while the second is passed over: the same two objects remain and the value stays 4, not 9.
    r.LoadFromString("<root><shown val=\"2\"/><item><value val=\"9\"/></item></root>");
    EXPECT_EQ(r.m_fShown, 2.0f);
    EXPECT_EQ(r.m_vecItems, before);
    EXPECT_EQ(r.m_vecItems[1]->m_fValue, 4.0f);
}
