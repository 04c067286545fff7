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
    void TransferField(EdaxArchive& ar, const EdaxField& field) override
    {
        fields.push_back(field.sName.c_str());
        flags.push_back(ar.m_dwFlags);
    }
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
};

struct EditorFlagsRecord : EdaxStruct {
    float m_fShown = 0;
    float m_fFileOnly = 0;
    void Transfer(EdaxArchive& ar) override
    {
        RecordField(ar, m_fShown, "shown");
        RecordField(ar, m_fFileOnly, "file_only", EDAX_F_NO_EDITOR);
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
    r.LoadFromString(r.SaveToString().c_str());
    EXPECT_TRUE(m_editor.fields.empty());   // data transfers never touch the editor

    EXPECT_EQ(r.InsertIntoTree(nullptr, nullptr, 0, 0), &m_editor.item);
    ASSERT_EQ(m_editor.fields, std::vector<std::string>{"shown"});
    EXPECT_EQ(m_editor.flags[0], EDAX_EDITOR | EDAX_ALL_ITEMS | EDAX_FILL_TREE);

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
    EXPECT_NE(testsupport::readFile(std::string(ProgramFolder.c_str()) + "killme.xml").find("<shown val=\"2\" />"),
              std::string::npos);
    EXPECT_EQ(m_editor.flags.back(), 0x222u);
}
