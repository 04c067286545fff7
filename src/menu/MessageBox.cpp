/*
 * Assembles the confirmation box and its one-button variant, and wires what their buttons do.
 * build() makes the widgets but neither shows the box nor gives YES or NO an answer; the caller
 * connects those, or uses ask() for YES. buildNotice() reworks a built box into a notice, and
 * tell() also shows it and layers it over the current page.
 */
#include "menu/MessageBox.h"

#include "config/Dictionary.h"
#include "core/Logger.h"
#include "gui/Bin.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "menu/Framework.h"
#include "menu/MenuButton.h"

namespace Gui {

namespace {

constexpr const char* kTextStyle = "NewMenu.AStamper14";
constexpr const char* kBackground = "NewMenu.ListControl.Entry.BgImage";
constexpr const char* kFrame = "NewMenu.Frame2.Stroke";

} // namespace

float2 MessageBox::buttonPlace(float2 buttonSize, float side)
{
    const float w = buttonSize.x, h = buttonSize.y;
    // For a 10 x 4 button, x is 25 - 5 = 20, less or plus 6.5: 13.5 for YES and 26.5 for NO, a gap
    // of 3 between them. y is 10 - 2 + 5 = 13. Side 0 centres the button across the box.
    return {0.5f * kWidth - 0.5f * w + side * 0.65f * w, 0.5f * kHeight - 0.5f * h + 0.25f * kHeight};
}

MessageBox MessageBox::build()
{
    MessageBox parts;
    parts.box = GenericContainer::create();
    parts.box->setSizeRequest(kWidth, kHeight);

    RefPtr<Image> background = Image::createSized(kBackground, kWidth, kHeight);
    parts.box->addChildAnchored(background.Get(), _PIVOT::Center, 0.0f, false);

    // A bin draws its frame; the box itself is a free container, which does not.
    RefPtr<Bin> border = Bin::create();
    border->setStrokeFamily(kFrame, false);
    border->setBorderWidth(kBorderWidth);
    border->setSizeRequest(kWidth, kHeight);
    parts.box->addChildAnchored(border.Get(), _PIVOT::Center, 1.0f, false);

    RefPtr<GenericContainer> textArea = GenericContainer::create();
    // The area is 14 of the box's 20 high, so the text centred in it stays above the buttons.
    textArea->setSizeRequest(kWidth, kTextHeight);
    parts.box->addChildAnchored(textArea.Get(), _PIVOT::TopLeft, 2.0f, false);
    parts.text = Label::create();
    parts.text->setStyle(kTextStyle);
    textArea->addChildAnchored(parts.text.Get(), _PIVOT::Center, 0.0f, false);

    parts.yes = MenuButton::create("YES", kYesSound);
    parts.box->addChild(parts.yes.Get(), buttonPlace(parts.yes->size(), -1.0f), 3.0f, false);
    parts.no = MenuButton::create("NO", kNoSound);
    parts.box->addChild(parts.no.Get(), buttonPlace(parts.no->size(), 1.0f), 3.0f, false);
    return parts;
}

MessageBox MessageBox::buildNotice(const char* pszKey)
{
    MessageBox parts = build();
    parts.box->removeChild(parts.no.Get());
    // A notice has a null no, so code that is handed a MessageBox must check it before use.
    parts.no.Reset();
    parts.box->removeChild(parts.yes.Get());
    parts.yes = MenuButton::create("OK", kYesSound);
    parts.box->addChild(parts.yes.Get(), buttonPlace(parts.yes->size(), 0.0f), 3.0f, false);
    parts.text->setText(Dictionary::Instance().Translate(pszKey).c_str());
    // Clearing removes the button's own click as well, so it is connected again, ahead of the
    // hiding.
    parts.yes->signalClick.clear();
    parts.yes->signalClick.connect(sigc::mem_fun(*parts.yes, &Button::onClick));
    // A raw pointer, because a RefPtr kept in the signal of the box's own button would let the box
    // hold itself alive.
    GenericContainer* pBox = parts.box.Get();
    parts.yes->signalClick.connect([pBox] { pBox->hide(); });
    return parts;
}

void MessageBox::tell(const char* pszKey)
{
    if (!Framework::exists())
        return;
    MessageBox notice = buildNotice(pszKey);
    notice.box->show();
    Framework::getInstance().layerDialog(*notice.box);
    Logger::Instance().Log(Logger::Notice, "GUI/menu/framework", __LINE__, "Notice shown: \"%s\"",
                           Dictionary::Instance().Translate(pszKey).c_str());
}

void MessageBox::ask(const char* pszQuestion, const sigc::slot<void()>& action)
{
    // Parts that were never built have no box, and the question is dropped. Otherwise only the
    // text and YES change; showing the box is left to the caller.
    if (!box)
        return;
    text->setText(Dictionary::Instance().Translate(pszQuestion).c_str());
    yes->signalClick.clear();
    // The button's own click (its sound) stays first; the box goes next, so
    // that the action finds the dialogs as the box left them.
    yes->signalClick.connect(sigc::mem_fun(*yes, &Button::onClick));
    GenericContainer* pBox = box.Get();
    yes->signalClick.connect([pBox] { pBox->hide(); });
    yes->signalClick.connect(action);
}

} // namespace Gui
