#pragma once
// Chooses a file in a folder tree: the folders of the current folder on the
// left, the files that match the mask on the right. Choosing a folder enters
// it at once; ".." leads one folder up. The disk is read at every refill.

#include "core/StringA.h"
#include "gui/Bin.h"

#include <vector>

namespace Gui {

class HBox;
class ListBox;

class FileExplorer : public Bin {
public:
    // Whenever the selection of either list changes.
    sigc::signal<void()> signalSelectionChange;

    ~FileExplorer() override;
    static RefPtr<FileExplorer> create();

    // Starts in the game-data folder with the mask "*.*".
    void init() override;

    // The path must end in a separator; both lists are read again.
    void setPath(const StringA& newPath);
    const StringA& getPath() const noexcept { return path; }
    // Patterns separated by ";"; the file list is read again.
    void setMask(const StringA& newMask);
    const StringA& getMask() const noexcept { return mask; }
    void refresh();
    // The name of the selected file, empty when none is.
    StringA selectedFile() const;

    ListBox* getFolderList() const noexcept { return folderList.Get(); }
    ListBox* getFileList() const noexcept { return fileList.Get(); }

    // The folder holding a folder path, ending in '\'. At the top of a tree
    // rooted at a separator the root itself; otherwise, for a path without
    // separators, its first three characters (a drive such as "C:\").
    static StringA parentFolder(const StringA& folderPath);
    // The files the mask takes in a folder, sorted by bytes: the patterns
    // are read up to the first empty one, and a file two patterns take is
    // listed twice.
    static std::vector<std::string> matchingFiles(const StringA& folderPath, const StringA& fileMask);
    // The folders of a folder sorted by bytes: ".." but no other name that
    // begins with a dot.
    static std::vector<std::string> subFolders(const StringA& folderPath);

protected:
    FileExplorer() = default;

private:
    void onFolderSelected();
    void fillFolders();
    void fillFiles();
    static void show(ListBox& list, const std::vector<std::string>& names);

    RefPtr<ListBox> folderList;
    RefPtr<ListBox> fileList;
    StringA mask;
    StringA path;
};

} // namespace Gui
