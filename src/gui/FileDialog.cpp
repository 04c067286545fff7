/*
 * Assembles the widget tree that file dialogs share and wires its two buttons. A derived dialog
 * calls build with its own middle row; until then the explorer and button pointers are null.
 * Clicks then take two paths: OK goes through the derived class's onOk, while Cancel is passed
 * straight on as signalCancelled.
 */
#include "gui/FileDialog.h"

#include "config/Dictionary.h"
#include "gui/Button.h"
#include "gui/FileExplorer.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/StretchingContainer.h"

namespace Gui {
namespace {

// The key is translated once, when the button is made, and the result is handed to the caption as
// plain text.
RefPtr<Button> CaptionedButton(const char* key)
{
    RefPtr<Button> button = Button::create();
    RefPtr<Label> caption = Label::create();
    caption->setStyle("FileDialog.ButtonFont");
    caption->setText(Dictionary::Instance().Translate(key).c_str());
    button->setChild(caption.Get());
    return button;
}

} // namespace

FileDialog::~FileDialog() = default;

void FileDialog::build(Widget& middleRow, float middlePad1, float middlePad2, const char* okKey)
{
    RefPtr<StretchingContainer> frame = StretchingContainer::create();
    frame->setStrokeFamily("FileDialog.Stroke", true);
    RefPtr<Image> background = Image::create();
    background->setBitmap("FileDialog.Background", true);
    background->setSizeRequest(0.0f, 0.0f);
    RefPtr<HBox> outer = HBox::create();
    frame->addChild(background.Get(), 0.0f);
    frame->addChild(outer.Get(), 0.0f);

    RefPtr<VBox> column = VBox::create();
    outer->packEnd(column.Get(), true, Box::Expand, 1.0f, 1.0f);

    explorer = FileExplorer::create();
    okButton = CaptionedButton(okKey);
    cancelButton = CaptionedButton("Cancel");
    // Each packStart goes first: the row reads spacer, OK, Cancel.
    RefPtr<HBox> buttons = HBox::create();
    buttons->packStart(cancelButton.Get(), false, Box::Shrink, 0.0f, 0.5f);
    buttons->packStart(okButton.Get(), false, Box::Shrink, 0.0f, 0.0f);
    RefPtr<GenericContainer> spacer = GenericContainer::create();
    buttons->packStart(spacer.Get(), true, Box::Expand, 0.0f, 0.0f);

    column->packEnd(explorer.Get(), true, Box::Expand, 1.0f, 0.0f);
    column->packEnd(&middleRow, true, Box::Shrink, middlePad1, middlePad2);
    column->packEnd(buttons.Get(), true, Box::Shrink, 0.0f, 1.0f);
    setChild(frame.Get());

    // onOk is virtual, so the click reaches the derived dialog's version, which decides whether
    // signalAccepted is emitted. Cancel has no such step: its click signal feeds signalCancelled
    // directly.
    okButton->signalClick.connect(sigc::mem_fun(*this, &FileDialog::onOk));
    cancelButton->signalClick.connect(signalCancelled.make_slot());
}

} // namespace Gui
