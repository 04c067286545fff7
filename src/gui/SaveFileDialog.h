#pragma once
// Saves under a name: the explorer, a name entry that takes the name of
// every file chosen in it, and Save and Cancel.

#include "core/StringA.h"
#include "gui/FileDialog.h"

namespace Gui {

class Entry;

class SaveFileDialog : public FileDialog {
public:
    ~SaveFileDialog() override;
    static RefPtr<SaveFileDialog> create();

    void init() override;
    // Accepted only while the entry shows a name; Enter in it is the same.
    void onOk() override;
    // The entry takes the selected file's name, empty when none is.
    virtual void copySelection();

    // The bare name the entry shows; the folder is the explorer's path.
    StringA fileName() const;
    Entry* getNameEntry() const noexcept { return nameEntry.Get(); }

protected:
    SaveFileDialog() = default;

private:
    RefPtr<Entry> nameEntry;
};

} // namespace Gui
