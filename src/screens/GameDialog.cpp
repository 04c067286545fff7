/*
 * Shows text items in a framed, scrolling window. The labels sit in the rows of one table, and
 * that table fills a single list entry, which is rebuilt whenever an item is added so that its
 * height fits. setContent swaps the whole text and keeps the reader's place. init must run before
 * text is set, since it creates the widgets.
 */
#include "screens/GameDialog.h"

#include "config/Dictionary.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "gui/Table.h"

#include <algorithm>

namespace Gui {

namespace {

constexpr float kTitleHeight = 2.2f;
constexpr float kTitleRise = 0.5f;
constexpr float kTitleLayer = 5.0f;
constexpr float kListInset = 0.64f;
constexpr float kListHeight = 26.16f;
constexpr float kListRise = 0.32f;
constexpr float kItemWidthShare = 0.9f;
constexpr float kItemMargin = 0.5f;
constexpr float kTableLayer = 5.0f;

} // namespace

GameDialog::GameDialog() = default;

GameDialog::~GameDialog() = default;

void GameDialog::init()
{
    Bin::init();
    m_fWidth = kWidth;
    m_pTextTable = Table::create();
    m_pTextTable->setSizeRequest(m_fWidth, -1.0f);

    m_pTitle = Label::create();
    m_pTitle->setStyle("NormaliusTitle");
    m_pTitle->setText(Dictionary::Instance().Translate("GameDialog").c_str());
    m_pTitle->setSizeRequest(m_fWidth, kTitleHeight);

    m_pFrameRoot = GenericContainer::create();
    m_pFrameRoot->setSizeRequest(m_fWidth, kHeight);
    m_pFrameRoot->addChildAnchored(m_pTitle.Get(), _PIVOT::TopCenter, kTitleLayer, false);
    // The title is anchored by its top centre: x is half the width, 20, and the negative y lifts
    // it 0.5 above the frame's top edge.
    m_pFrameRoot->moveChild(m_pTitle.Get(), {0.5f * m_fWidth, -kTitleRise});

    m_pFrame = GenericContainer::create();
    m_pFrame->setStrokeFamily(kFrameStroke);
    m_pFrame->setSizeRequest(m_fWidth, kHeight);
    m_pFrameRoot->addChildAnchored(m_pFrame.Get(), _PIVOT::Center, 0.0f, false);

    m_pTextList = ListContainer::create();
    // The text lies on the dialog's own frame, with no entry picture under it.
    m_pTextList->resetEntriesBg(StringA());
    m_pTextList->pushEntries(1, kHeight);
    m_pTextList->setBorderWidth(0.0f);
    m_pTextList->setStrokeWidth(0.0f);
    m_pTextList->setSizeRequest(m_fWidth - kListInset, kListHeight);
    m_pFrameRoot->addChildAnchored(m_pTextList.Get(), _PIVOT::BottomCenter, 1.0f, false);
    m_pFrameRoot->moveChild(m_pTextList.Get(), {0.5f * m_fWidth, kHeight - kListRise});
    setChild(m_pFrameRoot.Get());
}

void GameDialog::setTitle(const StringA& text)
{
    m_pTitle->setText(text.c_str());
}

void GameDialog::addTextItem(const StringA& text)
{
    // The text wraps within the list left of its scroll bar, margins
    // inside, so that no line runs past the frame or under the bar.
    const float client = m_pTextList->getClientWidth();
    // A list that has no positive client width yet gives nothing to wrap to, so the full width is
    // used.
    const float width = client > 0.0f ? std::min(client, m_fWidth) : m_fWidth;
    m_pTextTable->setSizeRequest(width, -1.0f);
    RefPtr<Label> label = Label::create();
    label->setStyle("Normalius");
    label->setText(text.c_str());
    // The smaller of 36 (0.9 of 40) and the width less both margins: at a width of 40 that is 36,
    // at 36.5 it is 35.5.
    label->setSizeRequest(std::min(kItemWidthShare * m_fWidth, width - 2.0f * kItemMargin), -1.0f);
    // The row is the count before the item is added, so new text goes below the old.
    const uint32_t row = uint32_t(m_textItems.size());
    m_textItems.push_back({text, label});
    m_pTextTable->attach(label.Get(), 0, row, 1, row + 1, Table::Fill, Table::Fill, kItemMargin, kItemMargin,
                         kItemMargin, kItemMargin);
    // The table must leave its old entry before the entries are cleared, as the same table goes
    // into the new one. The member reference keeps it alive in between.
    if (m_pTextTable->parentContainer())
        m_pTextTable->unparent();
    m_pTextList->clearEntries();
    m_pTextList->pushEntries(1, m_pTextTable->getDesiredSize().y);
    if (GenericContainer* pEntry = m_pTextList->getEntryCont(0))
        pEntry->addChildAnchored(m_pTextTable.Get(), _PIVOT::TopCenter, kTableLayer, false);
}

void GameDialog::setContent(const StringA& text)
{
    if (!m_textItems.empty() && m_textItems.back().text == text)
        return;
    // Read before the text is rebuilt, because addTextItem throws away the entry that was
    // scrolled.
    const float value = scrollValue();
    clear();
    addTextItem(text);
    if (value > 0.0f)
        if (VScrollBar* pBar = m_pTextList->getVScrollBar())
            pBar->setValue(value);
}

// Takes the labels out of the table, then drops them. The table and its list entry stay, and the
// entry keeps its old height until the next addTextItem.
void GameDialog::clear()
{
    for (TextItem& item : m_textItems) {
        item.label->cancelFocus();
        if (item.label->parentContainer())
            item.label->unparent();
    }
    m_textItems.clear();
}

void GameDialog::scroll(float delta)
{
    if (VScrollBar* pBar = m_pTextList->getVScrollBar())
        pBar->setValue(pBar->getValue() + delta);
}

float GameDialog::scrollValue() const
{
    // Before init there is no list, and the value is 0.
    const VScrollBar* pBar = m_pTextList ? m_pTextList->getVScrollBar() : nullptr;
    return pBar ? pBar->getValue() : 0.0f;
}

} // namespace Gui
