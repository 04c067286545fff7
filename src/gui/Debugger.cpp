/*
 * Builds a console of named log pages with a caption, a ruler and a page area stacked in a column.
 * The map holds every page made since init, while the page area holds only the log page on show.
 * getPage creates pages on demand, and showPage swaps the one displayed and rewrites the caption.
 */
#include "gui/Debugger.h"

#include "config/Dictionary.h"
#include "gui/Box.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/LogDump.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"

namespace Gui {

Debugger::~Debugger() = default;

RefPtr<Debugger> Debugger::create()
{
    return adoptNew(new Debugger);
}

void Debugger::init()
{
    Bin::init();
    named.clear();
    current.Reset();

    RefPtr<StretchingContainer> strip = StretchingContainer::create();
    RefPtr<Image> background = Image::create();
    background->setBitmap("Debugger.Background");
    // A zero request keeps the background from asking for room of its own in the strip.
    background->setSizeRequest(0.0f, 0.0f);
    caption = Label::create();
    caption->setStyle("Debugger.Caption");
    strip->addChild(background.Get(), 0.0f);
    strip->addChild(caption.Get(), 0.0f);

    RefPtr<Image> ruler = Image::create();
    ruler->setBitmap("Debugger.HorzRuler");
    ruler->setSizeRequest(0.0f, ruler->optimalHeight(-1.0f));

    pages = StretchingContainer::create();

    RefPtr<VBox> column = VBox::create();
    column->packEnd(strip.Get(), true, Box::Shrink, 0.0f, 0.0f);
    column->packEnd(ruler.Get(), true, Box::Shrink, 0.0f, 0.0f);
    column->packEnd(pages.Get(), true, Box::Expand, 0.0f, 0.0f);
    setChild(column.Get());
    setStrokeFamily("Debugger.Stroke");
}

LogDump* Debugger::findPage(const StringA& name) const
{
    const auto it = named.find(name);
    return it == named.end() ? nullptr : it->second.Get();
}

LogDump& Debugger::getPage(const StringA& name)
{
    if (LogDump* pPage = findPage(name))
        return *pPage;
    // The page must be in the map before showPage runs, because that looks it up by name.
    LogDump& page = *named.emplace(name, LogDump::create()).first->second;
    if (!current)
        showPage(name);
    return page;
}

void Debugger::showPage(const StringA& name)
{
    RefPtr<LogDump> page(findPage(name));
    if (!page)
        return;
    // Removal only takes the page off the screen; the map still holds it, with its text.
    if (current)
        pages->removeChild(current.Get());
    current = page;
    const StringA title = Dictionary::Instance().Translate("Context") + ": " + name;
    caption->setText(title.c_str());
    pages->addChild(page.Get(), 0.0f);
}

} // namespace Gui
