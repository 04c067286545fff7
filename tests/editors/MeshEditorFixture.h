/*
 * Runs the dialog so that no step waits for a user. SetUp lays out the files, installs the two
 * desktop handlers and only then creates the window. A test queues replies in answers or files,
 * acts on the dialog, and then looks at asked or requests, the mesh in memory, or the file read
 * back from disk. TearDown removes the meshes, then clears the scene object registry and resets
 * the desktop that the tests share.
 */
#pragma once
// The mesh editor's main window without a screen, over copies of the
// generated sample meshes in a folder of its own ("<tmp>/GAMEDATA/MODELS/"
// and "<tmp>/other/"). The desktop's message boxes and file chooser are
// answered from queues, and what they were asked is kept.
#include "editors/CMEMainDlg.h"
#include "editors/CMEMesh.h"

#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include "platform/dialogs/Desktop.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace meshedittest {

namespace fs = std::filesystem;

// The samples are looked for below the folder named by the environment variable, or below the
// current one when it is not set.
inline fs::path BuiltSample(const char* name)
{
    const char* bin = std::getenv("KORVANE_BIN");
    return fs::path(bin ? bin : ".") / "gamedata" / "OBJECTS" / "editor" / name;
}

class MeshEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs::Desktop::Instance().Reset();
        // Both folders get both files, so a test can open either mesh from inside or outside the
        // GAMEDATA tree.
        for (const fs::path& folder : {Models(), Other()}) {
            fs::create_directories(folder);
            for (const char* name : {"sample.vq", "extra.vq"})
                fs::copy_file(BuiltSample(name), folder / name);
        }
        dialogs::Desktop& desktop = dialogs::Desktop::Instance();
        // The lambda captures this, and the Desktop is one shared instance, so it may be called
        // only while the fixture lives.
        desktop.SetMessageHandler([this](const std::string& text, const std::string& caption,
                                         dialogs::Desktop::Buttons, dialogs::Desktop::Icon,
                                         dialogs::Desktop::MessageAnswer answer) {
            // Caption, bar, text: tests compare the whole entry or look at its start for the
            // caption.
            asked.push_back(caption + "|" + text);
            // With no reply queued the answer is Cancel, so a question the test did not foresee
            // declines the action and does not block.
            const dialogs::Desktop::Answer reply = answers.empty() ? dialogs::Desktop::Answer::Cancel : answers.front();
            if (!answers.empty())
                answers.pop_front();
            answer(reply);
        });
        desktop.SetFileHandler([this](const dialogs::FileRequest& request, dialogs::Desktop::FileAnswer answer) {
            requests.push_back(request);
            // An empty queue yields an empty path.
            const std::string path = files.empty() ? std::string() : files.front();
            if (!files.empty())
                files.pop_front();
            answer(path);
        });
        ASSERT_TRUE(dlg.Create(nullptr));
    }
    void TearDown() override
    {
        // Removes the first mesh until none is left, so no index has to be adjusted as the rest
        // move down.
        while (dlg.GetMeshCount() > 0)
            dlg.RemoveMesh(0);
        ClearSceneObjectRegistry();
        dialogs::Desktop::Instance().Reset();
    }

    fs::path Models() const { return dir.path() / "GAMEDATA" / "MODELS"; }
    fs::path Other() const { return dir.path() / "other"; }
    void Open(const fs::path& file) { dlg.AddMesh(file.string().c_str()); }
    // Refers to the open mesh itself, so a change made through it is an edit the dialog will see
    // and save.
    XMesh& Mesh(uint32_t n = 0) { return *dlg.Mesh(n).pMesh; }
    CMEMesh& View(uint32_t n = 0) { return *dlg.Mesh(n).View(); }

    // The tree as lines: two spaces per depth, then the text.
    std::vector<std::string> TreeLines() const
    {
        std::vector<std::string> lines;
        // The cast is there because Tree() is called on a non-const dialog; the items are only
        // read.
        for (const auto& pRoot : const_cast<CMEMainDlg&>(dlg).Tree().Roots())
            AddLines(*pRoot, 0, lines);
        return lines;
    }
    // Null when no item stands for the record, which tests use to see that a subset has left the
    // tree.
    CMETreeCtrl::Item* ItemOf(const void* pRecord) { return dlg.Tree().FindItem(pRecord); }
    void Select(const void* pRecord) { dlg.Tree().SelectItem(ItemOf(pRecord)); }
    // Loads the file anew, so tests see what was saved and not the mesh still open. A failed load
    // is reported, but the mesh is returned all the same.
    static XMesh Read(const fs::path& file)
    {
        XMesh mesh;
        EXPECT_TRUE(mesh.LoadFromFile(file.string().c_str())) << file;
        return mesh;
    }

    testsupport::TempDir dir;
    CMEMainDlg dlg;
    std::vector<std::string> asked;
    std::deque<dialogs::Desktop::Answer> answers;
    std::vector<dialogs::FileRequest> requests;
    std::deque<std::string> files;

private:
    // Adds an item before its children, so the lines run from top to bottom as in the tree. A
    // subset at depth 2 gets four leading spaces.
    static void AddLines(const CMETreeCtrl::Item& item, int depth, std::vector<std::string>& lines)
    {
        lines.push_back(std::string(2 * depth, ' ') + item.text);
        for (const auto& pChild : item.children)
            AddLines(*pChild, depth + 1, lines);
    }
};

} // namespace meshedittest
