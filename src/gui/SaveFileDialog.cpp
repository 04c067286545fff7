/*
 * Joins the explorer, the name entry and the accept signal: a selection overwrites the typed name,
 * and accepting the entry runs onOk, which emits only when there is a name.
 */
#include "gui/SaveFileDialog.h"

#include "gui/Entry.h"
#include "gui/FileExplorer.h"
#include "gui/WidgetFactory.h"

namespace Gui {

// Defaulted here, where Entry is complete; the header only declares it.
SaveFileDialog::~SaveFileDialog() = default;

RefPtr<SaveFileDialog> SaveFileDialog::create()
{
    return adoptNew(new SaveFileDialog);
}

void SaveFileDialog::init()
{
    Container::init();
    nameEntry = Entry::create();
    build(*nameEntry, 0.5f, 0.5f, "Save");
    explorer->signalSelectionChange.connect(sigc::mem_fun(*this, &SaveFileDialog::copySelection));
    nameEntry->signalAccept.connect(sigc::mem_fun(*this, &SaveFileDialog::onOk));
}

void SaveFileDialog::onOk()
{
    if (!fileName().IsEmpty())
        signalAccepted.emit();
}

void SaveFileDialog::copySelection()
{
    nameEntry->setText(explorer->selectedFile());
}

StringA SaveFileDialog::fileName() const
{
    return nameEntry->getText();
}

} // namespace Gui
