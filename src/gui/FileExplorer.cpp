/*
 * Keeps a current path and a file mask, and turns them into two lists of labels read from disk. A
 * click in the folder list comes back through onFolderSelected, which rewrites the path and
 * refills both lists; the owner reads the outcome through the path and selectedFile. The lists
 * exist only once init has run, and refilling dereferences them, so init must come before any
 * change of path or mask.
 */
#include "gui/FileExplorer.h"

#include "core/FileSystem.h"
#include "gui/Box.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/ListData.h"
#include "gui/WidgetFactory.h"
#include "platform/os/FolderSearch.h"

#include <algorithm>

namespace Gui {
namespace {

const char* const kFontStyle = "FileDialog.Font";

// The text of a list's selected row; empty when no row is selected.
StringA SelectedName(const ListBox& list)
{
    const int32_t index = list.getSelection();
    const IListData* pData = list.getData();
    if (index < 0 || !pData)
        return StringA();
    // The RefPtr holds the row's widget while its text is read. A missing record, or an item that
    // is not a Label, gives an empty name just as no selection does.
    const IListRecord* pRecord = pData->getRecord(uint32_t(index));
    const RefPtr<Widget> item = pRecord ? pRecord->getItem(0) : RefPtr<Widget>();
    const auto* pLabel = dynamic_cast<const Label*>(item.Get());
    return pLabel ? pLabel->getText() : StringA();
}

} // namespace

FileExplorer::~FileExplorer() = default;

RefPtr<FileExplorer> FileExplorer::create()
{
    return adoptNew(new FileExplorer);
}

void FileExplorer::init()
{
    // Path and mask are set before the refresh at the end of init, which searches the disk with
    // both.
    path = ProgramFolder + "GAMEDATA\\";
    mask = "*.*";
    Container::init();
    RefPtr<HBox> row = HBox::create();
    folderList = ListBox::create();
    fileList = ListBox::create();
    row->packEnd(folderList.Get(), true, Box::Expand, 0.0f, 1.0f);
    row->packEnd(fileList.Get(), true, Box::Expand, 0.0f, 0.0f);
    setChild(row.Get());
    // Entering comes first, so that a folder click signals the new folder.
    folderList->signalSelectionChange.connect(sigc::mem_fun(*this, &FileExplorer::onFolderSelected));
    folderList->signalSelectionChange.connect(signalSelectionChange.make_slot());
    fileList->signalSelectionChange.connect(signalSelectionChange.make_slot());
    refresh();
}

void FileExplorer::setPath(const StringA& newPath)
{
    path = newPath;
    refresh();
}

// The mask plays no part in the folder search, so the folder list stays as it is.
void FileExplorer::setMask(const StringA& newMask)
{
    mask = newMask;
    fillFiles();
}

void FileExplorer::refresh()
{
    fillFolders();
    fillFiles();
}

StringA FileExplorer::selectedFile() const
{
    return SelectedName(*fileList);
}

void FileExplorer::onFolderSelected()
{
    const StringA name = SelectedName(*folderList);
    // An empty name means that no folder row is selected; going on would append a lone separator
    // to the path.
    if (name.IsEmpty())
        return;
    // From "C:\Data\", choosing "Maps" gives "C:\Data\Maps\" and choosing ".." gives "C:\". The
    // added separator keeps the path ready for a search pattern or another name to be appended.
    path = name == ".." ? parentFolder(path) : path + name + "\\";
    refresh();
}

StringA FileExplorer::parentFolder(const StringA& folderPath)
{
    std::string text(folderPath.View());
    std::replace(text.begin(), text.end(), '/', '\\');
    // Noted before the trimming below, which leaves nothing of a path that is only a separator.
    const bool rooted = !text.empty() && text.front() == '\\';
    // Trailing separators must go first, or the search for the last one would find the folder's
    // own end: "\Data\Maps\" becomes "\Data\Maps", and the cut after the last separator gives
    // "\Data\".
    while (!text.empty() && (text.back() == '\\' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    const size_t last = text.rfind('\\');
    if (last != std::string::npos)
        return StringA(text.substr(0, last + 1).c_str());
    // Host trees hang from "/": going up from the root stays there.
    if (rooted)
        return StringA("\\");
    return StringA(text.substr(0, 3).c_str());
}

std::vector<std::string> FileExplorer::subFolders(const StringA& folderPath)
{
    std::vector<std::string> names;
    // The pattern is joined to the path with nothing between them, hence the need for a trailing
    // separator.
    for (os::FoundEntry& entry : os::FindEntries(std::string(folderPath.View()) + "*")) {
        if (!entry.folder || (entry.name.front() == '.' && entry.name != ".."))
            continue;
        names.push_back(std::move(entry.name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FileExplorer::matchingFiles(const StringA& folderPath, const StringA& fileMask)
{
    std::vector<std::string> names;
    const StringA delimiter(";");
    int position = 0;
    // Tokenize moves position along the mask, so "*.sav;*.bak" makes two searches. Sorting waits
    // until both are done, which mixes their results into one order.
    for (StringA piece = fileMask.Tokenize(delimiter, position); !piece.IsEmpty();
         piece = fileMask.Tokenize(delimiter, position)) {
        for (os::FoundEntry& entry : os::FindEntries(std::string(folderPath.View()) + piece.c_str()))
            if (!entry.folder && entry.name.front() != '.')
                names.push_back(std::move(entry.name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void FileExplorer::show(ListBox& list, const std::vector<std::string>& names)
{
    RefPtr<LabelListData> data = LabelListData::create();
    for (const std::string& name : names) {
        RefPtr<Label> label = Label::create();
        label->setStyle(kFontStyle);
        label->setText(name.c_str());
        data->addRecord(label.Get());
    }
    list.setData(data.Get());
}

void FileExplorer::fillFolders()
{
    show(*folderList, subFolders(path));
}

void FileExplorer::fillFiles()
{
    show(*fileList, matchingFiles(path, mask));
}

} // namespace Gui
