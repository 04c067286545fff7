/*
 * Joins an entry field and a button to a list that opens on a separate modal holder. The holder is
 * no child of the box, so opening, closing and the final cleanup are done here by hand. A press on
 * the field or button toggles it; a press outside the list, or the list's select signal, closes
 * it. The list box alone keeps the selection: its change signal is passed on through the box's
 * own, which resizes the field, while drawing looks the selected row up again.
 */
#include "gui/ComboBox.h"

#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/ListBox.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

RefPtr<ComboBox> ComboBox::create()
{
    return adoptNew(new ComboBox);
}

ComboBox::~ComboBox()
{
    // An open holder must not stay on the modal layer after its box.
    if (listHolder) {
        listHolder->hide();
        listHolder->unparent();
    }
}

void ComboBox::init()
{
    Bin::init();
    RefPtr<StretchingContainer> stretching = StretchingContainer::create();
    RefPtr<GenericContainer> buttonContent = GenericContainer::create();
    RefPtr<HBox> row = HBox::create();
    entryBackground = Image::create();
    listHolder = GenericContainer::create();
    listBox = ListBox::create();
    button = Button::create();
    icon = Image::create();
    // Reaches into the list box, button, icon and entry background, so all four must exist by now.
    setFamily(StringA());

    listHolder->setSizeRequest(100.0f, 100.0f);
    listHolder->addChildAnchored(listBox.Get(), _PIVOT::TopLeft, 0.0f, false);
    listHolder->hide();

    button->setChild(buttonContent.Get());
    buttonContent->addChildAnchored(icon.Get(), _PIVOT::Center, 0.0f, true);

    row->packEnd(entryBackground.Get(), true, Box::Expand, 0.0f, 0.0f);
    row->packEnd(button.Get(), true, Box::Shrink, 0.0f, 0.0f);
    stretching->addChild(row.Get(), 0.0f);
    setChild(stretching.Get());

    button->signalClick.connect(sigc::mem_fun(*this, &ComboBox::toggleDropDown));
    entryBackground->signalLButtonPress.connect(sigc::mem_fun(*this, &ComboBox::toggleDropDown));
    listBox->signalSelectionChange.connect([this] { signalSelectionChange.emit(); });
    listHolder->signalLButtonPress.connect(sigc::mem_fun(*this, &ComboBox::onHolderPress));
    listBox->signalSelect.connect(sigc::mem_fun(*this, &ComboBox::closeDropDown));
    // Connected during init, so the field is resized before handlers added later hear of the
    // change.
    signalSelectionChange.connect(sigc::mem_fun(*this, &ComboBox::updateEntryView));

    dropListHeight = kDefaultDropListHeight;
}

void ComboBox::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kDefaultFamily) : name;
    listBox->setFamily(family + ".ListBox");
    button->setFamily(family + ".Button");
    icon->setBitmap(family + ".Button.Icon", true);
    entryBackground->setBitmap(family + ".EntryBackground", true);
    setStrokeFamily(family + ".Stroke", true);
}

void ComboBox::setData(IListData* pData)
{
    listBox->setData(pData);
    listBox->setSelection(0);
}

void ComboBox::setSelection(int32_t index)
{
    listBox->setSelection(index);
}

int32_t ComboBox::getSelection() const
{
    return listBox->getSelection();
}

bool ComboBox::isOpen() const
{
    return listHolder && listHolder->visibleFlag();
}

void ComboBox::toggleDropDown()
{
    if (listHolder->visibleFlag()) {
        listHolder->hide();
        return;
    }
    // Size and place are worked out at every opening, so the list follows a box that moved or was
    // resized. A box 120 wide with its left at 40 and bottom at 60 gets a list 120 wide at (40,
    // 60).
    listBox->setSizeRequest(size().x, dropListHeight);
    const Rect g = globalRect();
    listHolder->moveChild(listBox.Get(), {g.left, g.bottom});
    listHolder->showModal();
}

void ComboBox::onHolderPress()
{
    // A press inside the list is the list's; one anywhere else closes it.
    if (!listBox->CheckPointIn(cursorPosition()))
        closeDropDown();
}

void ComboBox::closeDropDown()
{
    if (listHolder->visibleFlag())
        listHolder->hide();
}

// Null without data, with a negative selection, or when the data has no record for the row;
// callers must check.
RefPtr<Widget> ComboBox::selectedWidget() const
{
    const IListData* pData = listBox->getData();
    const int32_t selection = listBox->getSelection();
    if (!pData || selection < 0)
        return {};
    const IListRecord* pRecord = pData->getRecord(uint32_t(selection));
    return pRecord ? pRecord->getItem(0) : RefPtr<Widget>();
}

void ComboBox::updateEntryView()
{
    // With no selected widget the field keeps the height it was last given.
    if (RefPtr<Widget> widget = selectedWidget())
        entryBackground->setSizeRequest(-1.0f, widget->size().y);
}

// Moves the selection by the wheel steps, held within the rows: with 5 rows, row 3 and 4 steps, 7
// becomes 4. The sum is made in 64 bits so that a large step count cannot overflow.
void ComboBox::onMouseWheel(int32_t steps)
{
    const IListData* pData = listBox->getData();
    const uint32_t rows = pData ? pData->getNumRecords() : 0u;
    // Without rows the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (rows == 0)
        return;
    // Also at the ends: the list box then signals the same row again.
    const int64_t wanted = std::clamp<int64_t>(int64_t(listBox->getSelection()) + steps, 0, int64_t(rows) - 1);
    listBox->setSelection(int32_t(wanted));
}

void ComboBox::render(Renderer& renderer)
{
    if (!visibleFlag())
        return;
    Bin::render(renderer);
    // The selected row's own widget, drawn a second time over the field.
    if (RefPtr<Widget> widget = selectedWidget()) {
        const Rect area = entryBackground->globalRect();
        widget->renderAt(area, area.topLeft(), renderer);
    }
}

} // namespace Gui
