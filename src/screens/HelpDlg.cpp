/*
 * Shows a help dialog with an introduction followed by a table of commands and their keys. init
 * builds the widgets, reads the command groups from the input settings and fills the table, so it
 * must run before the dialog is opened or a cell is read. Filling takes two passes: one lays out
 * headings, captions and empty key labels, the other writes the key texts into those labels. Both
 * walk m_commandGroups in the same order, which keeps their row numbers equal. The table does not
 * scroll; it sits at full height inside the help list.
 */
#include "screens/HelpDlg.h"

#include "config/Dictionary.h"
#include "config/InputNames.h"
#include "config/InputSettings.h"
#include "config/InputSystem.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TableBox.h"
#include "gui/WidgetFactory.h"
#include "screens/ScreensHost.h"

#include <array>
#include <string_view>

namespace Gui {

namespace {

constexpr const char* kFrameStroke = "Hud3.objectives";
constexpr const char* kTitleStyle = "NewMenu.TableHeader";
constexpr const char* kTableFamily = "NewMenu.TransparentTableControl";
constexpr const char* kTextStyle = "NewMenu.LabelMidWhite";
constexpr const char* kGroupStyle = "NewMenu.TableSplitter";
constexpr const char* kStripeStyle = "NewMenu.ListControl.Entry.StripeImage";
constexpr float kListStroke = 0.2f;
constexpr float kTableWidth = 50.0f;
constexpr float kFilledTableWidth = 48.7f;
constexpr float kListWidth = 50.0f;
constexpr float kListHeight = 65.0f;
constexpr float kIntroWidth = 46.0f;
constexpr float kIntroHeight = 10.0f;
constexpr float kTitleTop = 1.0f;
constexpr float kStripeHeight = 0.2f;
// One width for each of the table's two columns.
constexpr float kStripeWidths[2] = {28.0f, 13.0f};

const StringA& Tr(const StringA& key)
{
    return Dictionary::Instance().Translate(key);
}

RefPtr<Label> TextLabel(const char* pszStyle, const StringA& text)
{
    RefPtr<Label> label = Label::create();
    label->setStyle(pszStyle);
    label->setText(text.c_str());
    return label;
}

// Accepts the two names in either order, so it does not matter which side of the keyboard is bound
// first.
bool IsPair(std::string_view a, std::string_view b, std::string_view left, std::string_view right)
{
    return (a == left && b == right) || (a == right && b == left);
}

// "Shift", "Ctrl" or "Alt" for either key of a modifier pair; null otherwise.
const char* ModifierName(std::string_view key)
{
    if (key == "IK_LSHIFT" || key == "IK_RSHIFT")
        return "Shift";
    if (key == "IK_LCONTROL" || key == "IK_RCONTROL")
        return "Ctrl";
    if (key == "IK_LMENU" || key == "IK_RMENU")
        return "Alt";
    return nullptr;
}

} // namespace

RefPtr<HelpDlg> HelpDlg::create(const InputSettings* pSettings)
{
    return adoptNew(new HelpDlg(pSettings));
}

HelpDlg::HelpDlg(const InputSettings* pSettings) : m_pSettings(pSettings)
{
}

HelpDlg::~HelpDlg() = default;

// Each group costs its commands plus kHeaderRows: groups of 3 and 2 commands take 5 + 2 *
// kHeaderRows rows. A group without commands still takes its heading rows.
uint32_t HelpDlg::rowCount(const ARRAY<InputCommandGroup>& groups)
{
    uint32_t rows = 0;
    for (const InputCommandGroup& group : groups)
        rows += group.m_aRows.GetSize() + kHeaderRows;
    return rows;
}

// The first case that applies wins: no key gives an empty text, then a second key is considered,
// then a modifier. IK_LSHIFT with IK_RSHIFT gives "Shift", while two unrelated keys are joined by
// the translated "or". With IK_RCONTROL as modifier the key's name follows "Ctrl + ". A modifier
// is ignored when there is a second key.
StringA HelpDlg::keyText(const StringA& key, const StringA& alternative, const StringA& modifier)
{
    if (key.IsEmpty())
        return StringA();
    if (!alternative.IsEmpty()) {
        const std::string_view a = key.View(), b = alternative.View();
        if (IsPair(a, b, "IK_LSHIFT", "IK_RSHIFT"))
            return "Shift";
        if (IsPair(a, b, "IK_LCONTROL", "IK_RCONTROL"))
            return "Ctrl";
        if (IsPair(a, b, "IK_LMENU", "IK_RMENU"))
            return "Alt";
        return GetKeyDisplayName(a) + " " + Tr("or") + " " + GetKeyDisplayName(b);
    }
    if (!modifier.IsEmpty()) {
        const char* pszModifier = ModifierName(modifier.View());
        // A modifier outside the three known pairs appears under its own display name.
        const StringA prefix = pszModifier ? StringA(pszModifier) : GetKeyDisplayName(modifier.View());
        return prefix + " + " + GetKeyDisplayName(key.View());
    }
    return GetKeyDisplayName(key.View());
}

void HelpDlg::init()
{
    Bin::init();
    RefPtr<GenericContainer> root = GenericContainer::create();
    root->setSizeRequest(100.0f, 100.0f);
    setChild(root.Get());

    RefPtr<GenericContainer> panel = GenericContainer::create();
    panel->setSizeRequest(kPanelWidth, kPanelHeight);
    root->addChildAnchored(panel.Get(), _PIVOT::Center, 1.0f, false);
    RefPtr<GenericContainer> frame = GenericContainer::create();
    frame->setStrokeFamily(kFrameStroke);
    frame->setSizeRequest(kPanelWidth, kPanelHeight);
    panel->addChildAnchored(frame.Get(), _PIVOT::Center, 1.0f, false);

    RefPtr<Label> title = TextLabel(kTitleStyle, Tr("Help"));
    // Centred by hand so that the top can be set to kTitleTop: a title 20 wide in a panel 60 wide
    // would start at 0.5 * (60 - 20) = 20.
    panel->addChild(title.Get(), {0.5f * (kPanelWidth - title->getDesiredSize().x), kTitleTop}, 1.0f, false);

    m_pCommandTable = TableBox::create();
    m_pCommandTable->getList()->disableScroll();
    m_pCommandTable->setStrokeWidth(kListStroke);
    m_pCommandTable->setHeaderHeight(0.0f);
    m_pCommandTable->initColumns({0.65f, 0.35f});
    m_pCommandTable->setFamily(kTableFamily);
    m_pCommandTable->setSizeRequest(kTableWidth, m_pCommandTable->getList()->getAllEntriesHeight());
    m_pCommandTable->setColLabel(0, Tr("Name"));
    m_pCommandTable->setColLabel(1, Tr("Keys"));

    m_pHelpList = ListContainer::create();
    m_pHelpList->setStrokeWidth(kListStroke);
    m_pHelpList->resetEntriesBg(StringA());
    m_pHelpList->setSizeRequest(kListWidth, kListHeight);
    RefPtr<Label> intro = TextLabel(kTextStyle, Tr("Help text"));
    intro->setSizeRequest(kIntroWidth, kIntroHeight);
    // The entry is 2 taller than the label, and the label is placed 1 down, which leaves a margin
    // of 1 above and below it.
    m_pHelpList->pushEntries(1, intro->getSizeRequest().y + 2.0f);
    if (GenericContainer* pEntry = m_pHelpList->getEntryCont(0))
        pEntry->addChild(intro.Get(), {1.0f, 1.0f}, 0.0f, false);
    m_pHelpList->disableEntry(0, true);

    // Emptied first, so that without any settings object the table is filled from no groups.
    // Settings passed to create take precedence over the client's.
    m_commandGroups.SetSize(0);
    const InputSettings* pSettings = m_pSettings ? m_pSettings : ScreensHost::client().inputSettings();
    if (pSettings)
        pSettings->BuildCommandList(m_commandGroups, false);
    fillCommandTable();
    frame->addChildAnchored(m_pHelpList.Get(), _PIVOT::Center, 1.0f, false);

    // open gives the focus to the table, but paging moves the outer list, so both widgets report
    // to the same handler.
    m_pCommandTable->signalKeyRelease.connect(sigc::mem_fun(*this, &HelpDlg::onKeyRelease));
    m_pHelpList->signalKeyRelease.connect(sigc::mem_fun(*this, &HelpDlg::onKeyRelease));
}

void HelpDlg::buildTableRows(uint32_t rows)
{
    m_pCommandTable->getList()->clearEntries();
    m_pCommandTable->clearRows();
    m_pCommandTable->pushRows(rows, kRowHeight);
    // Read only after the new rows are in, because this height sizes both the table and the help
    // entry that holds it. An earlier reading would cut the table off.
    const float height = m_pCommandTable->getList()->getAllEntriesHeight();
    m_pCommandTable->setSizeRequest(kFilledTableWidth, height);
    m_pCommandTable->setSize(kFilledTableWidth, height);
    const uint32_t entry = m_pHelpList->pushEntries(1, height);
    if (GenericContainer* pEntry = m_pHelpList->getEntryCont(entry))
        pEntry->addChild(m_pCommandTable.Get(), {0.0f, 0.0f}, 0.0f, false);
    m_pHelpList->disableEntry(entry, true);
    fillHeaderRows();
}

void HelpDlg::fillHeaderRows()
{
    auto place = [this](uint32_t row, uint32_t column, Widget& widget) {
        if (GenericContainer* pCell = m_pCommandTable->getEntryCont(row, column))
            pCell->addChildAnchored(&widget, _PIVOT::Center, 1.0f, false);
    };
    auto stripes = [&](uint32_t row) {
        for (uint32_t column = 0; column < 2; ++column) {
            RefPtr<Image> stripe = Image::createSized(kStripeStyle, kStripeWidths[column], kStripeHeight);
            place(row, column, *stripe);
        }
    };
    uint32_t row = 0;
    for (const InputCommandGroup& group : m_commandGroups) {
        // The heading is a stripe, the group's name and another stripe, so kHeaderRows must be at
        // least 3 or the second stripe would share a row with a command. Two commands in the first
        // group go to rows kHeaderRows and kHeaderRows + 1, and the next group starts right after
        // them.
        stripes(row);
        place(row + 1, 0, *TextLabel(kGroupStyle, Tr(group.m_sBlockName)));
        stripes(row + 2);
        row += kHeaderRows;
        for (const InputCommandRow& command : group.m_aRows) {
            const StringA& name = command.m_sCaption.IsEmpty() ? command.m_sCommand : command.m_sCaption;
            place(row, 0, *TextLabel(kTextStyle, Tr(name)));
            // The empty label is needed: formatKeyText only writes into a label that is already in
            // the cell and returns if there is none.
            place(row, 1, *TextLabel(kTextStyle, StringA()));
            ++row;
        }
    }
    // row has by now counted headings and commands alike, so the whole table is disabled.
    for (uint32_t k = 0; k < row; ++k)
        m_pCommandTable->disableRow(k);
}

void HelpDlg::fillCommandTable()
{
    const uint32_t rows = rowCount(m_commandGroups);
    // The layout is rebuilt only when the number of rows differs; otherwise the existing labels
    // just get new key texts.
    if (m_pCommandTable->getRowCount() != rows)
        buildTableRows(rows);
    uint32_t row = 0;
    for (const InputCommandGroup& group : m_commandGroups) {
        row += kHeaderRows;
        for (const InputCommandRow& command : group.m_aRows)
            formatKeyText(row++, command.m_sKey1, command.m_sKey2, command.m_sShortcut);
    }
}

void HelpDlg::formatKeyText(uint32_t row, const StringA& key, const StringA& alternative, const StringA& modifier)
{
    GenericContainer* pCell = m_pCommandTable->getEntryCont(row, 1);
    // Checks the first child alone, which suits the key column, where a command row gets a single
    // label. The count is tested before getChild(0) because a cell may be empty.
    Label* pLabel = pCell && pCell->getNumChilds() ? dynamic_cast<Label*>(pCell->getChild(0)) : nullptr;
    if (!pLabel)
        return;
    pLabel->setText(keyText(key, alternative, modifier).c_str());
    pLabel->relayout();
}

StringA HelpDlg::cellText(uint32_t row, uint32_t column) const
{
    GenericContainer* pCell = m_pCommandTable->getEntryCont(row, column);
    if (!pCell)
        return StringA();
    // Takes the first label and passes over other widgets. A stripe row holds only images, so it
    // reads as empty, just like a missing cell.
    for (uint32_t k = 0; k < pCell->getNumChilds(); ++k)
        if (auto* pLabel = dynamic_cast<Label*>(pCell->getChild(k)))
            return pLabel->getText();
    return StringA();
}

void HelpDlg::onKeyRelease(uint32_t code)
{
    // Paging reuses the wheel handler, with negative steps for page up. Other keys are ignored.
    if (code == kKeyPageUp)
        m_pHelpList->onMouseWheel(-kPageWheelSteps);
    else if (code == kKeyPageDown)
        m_pHelpList->onMouseWheel(kPageWheelSteps);
}

void HelpDlg::open()
{
    m_pCommandTable->setFocus();
    if (!visibleFlag())
        show();
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetDialogInputDisabled(true);
}

void HelpDlg::close()
{
    m_pCommandTable->cancelFocus();
    if (visibleFlag())
        hide();
    // Undoes what open set. Hiding the dialog without going through close would leave dialog input
    // disabled.
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetDialogInputDisabled(false);
}

void HelpDlg::toggle()
{
    if (visibleFlag())
        close();
    else
        open();
}

} // namespace Gui
