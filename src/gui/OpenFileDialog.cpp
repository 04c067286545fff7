/*
 * Puts a mask row into a file dialog and passes the mask on to the explorer. init fills the row
 * with a translated caption and maskLabel, then hands it to build; maskLabel is null before that,
 * so setMask that shows its text must come after init.
 */
#include "gui/OpenFileDialog.h"

#include "config/Dictionary.h"
#include "gui/FileExplorer.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"

namespace Gui {

OpenFileDialog::~OpenFileDialog() = default;

RefPtr<OpenFileDialog> OpenFileDialog::create()
{
    return adoptNew(new OpenFileDialog);
}

void OpenFileDialog::init()
{
    Container::init();
    RefPtr<HBox> maskRow = HBox::create();
    RefPtr<Label> caption = Label::create();
    caption->setText((Dictionary::Instance().Translate("Mask") + ": ").c_str());
    maskLabel = Label::create();
    maskRow->packEnd(caption.Get(), false, Box::Shrink, 0.0f, 0.0f);
    maskRow->packEnd(maskLabel.Get(), false, Box::Shrink, 0.0f, 0.0f);
    build(*maskRow, 0.0f, 0.0f, "Open");
}

void OpenFileDialog::onOk()
{
    // Pressing Open with nothing selected emits nothing.
    if (!fileName().IsEmpty())
        signalAccepted.emit();
}

StringA OpenFileDialog::fileName() const
{
    return explorer->selectedFile();
}

void OpenFileDialog::setMask(const StringA& mask)
{
    setMask(mask, true);
}

void OpenFileDialog::setMask(const StringA& mask, bool showIt)
{
    explorer->setMask(mask);
    if (showIt)
        maskLabel->setText(mask.c_str());
}

} // namespace Gui
