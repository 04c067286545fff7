// The CONTROL page: the key table over the command list of the live input
// settings, the key capture, and the mouse sensitivity and inversion.
#include "menu/COptionsMenu.h"

#include "config/Dictionary.h"
#include "config/GameOptions.h"
#include "config/InputNames.h"
#include "config/InputSettings.h"
#include "gui/Checkbox.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/SliderBar.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/ClientLink.h"
#include "menu/CommandKeyRows.h"
#include "menu/OptionsPageParts.h"
#include "menu/TitledFrame.h"

namespace Gui {

namespace {
namespace controlpage {

constexpr const char* kTableFamily = "NewMenu.TransparentTableControl";
constexpr const char* kCellStyle = "NewMenu.LabelMidWhite";
constexpr const char* kGroupStyle = "NewMenu.TableSplitter";
constexpr const char* kStripeImage = "NewMenu.ListControl.Entry.StripeImage";
constexpr const char* kRowLabelStyle = "TileGui.ListBox1.LabelMidWhite";
constexpr const char* kSliderFamily = "NewMenu.SliderBar1";
constexpr const char* kCheckboxFamily = "NewMenu.Checkbox1";
constexpr float kSliderStep = 0.1f;
constexpr float kRowHeight = 3.0f;
// Each command group opens with a row of this height, a heading row of kRowHeight and another row
// of this height.
constexpr float kStripeHeight = 0.6f;
// Codes that cannot be bound: Escape and both Ctrl keys.
constexpr uint32_t kEscapeCode = 1;
constexpr uint32_t kLeftCtrlCode = 29;
constexpr uint32_t kRightCtrlCode = 157;
// Codes for the mouse buttons, so that a button goes through onKeyRelease and InputKeyName just as
// a keyboard code does.
constexpr uint32_t kLeftMouseCode = 1000;
constexpr uint32_t kRightMouseCode = 1001;
constexpr uint32_t kMiddleMouseCode = 1002;

// The mark of the cell that waits for a key.
const StringA s_captureMark("???");

StringA PageText(const StringA& sKey)
{
    return Dictionary::Instance().Translate(sKey);
}

RefPtr<Label> StyledLabel(const char* pszStyle, const StringA& sText)
{
    return OptionsPageParts::RowLabel(sText, pszStyle);
}

// What a key cell shows for a key name.
StringA KeyCellText(const StringA& sKeyName)
{
    // An empty name and the capture mark are not key names, so they are shown as they are instead
    // of being looked up.
    if (sKeyName.IsEmpty() || sKeyName == s_captureMark)
        return sKeyName;
    return GetKeyDisplayName(sKeyName.View());
}

// Tests input codes, not characters: Escape is 1 here, while the screen's onKey works with
// character 27.
bool IsUnbindable(uint32_t code)
{
    return code == kEscapeCode || code == kLeftCtrlCode || code == kRightCtrlCode;
}

} // namespace controlpage
} // namespace

InputSettings* COptionsMenu::liveInputSettings()
{
    ClientLink* pLink = Framework::clientLink();
    return pLink ? pLink->inputSettings() : nullptr;
}

// Needs the tab container to exist already, since the page is built straight into the body of its
// tab.
void COptionsMenu::buildControlPage()
{
    GenericContainer& body = *m_tabs->getTabBody(kControlTab);
    CreateTitledFrame(body, {1.0f, 2.0f}, {95.5f, 57.0f}, {18.0f, 2.3f}, controlpage::PageText("KEYBOARD"));

    m_keyTable = TableBox::create();
    m_keyTable->setFamily(controlpage::kTableFamily);
    m_keyTable->setHeaderHeight(3.7f);
    m_keyTable->setStrokeWidth(0.2f);
    // Shares of the table width: the command name, the first key and the second key. Table column
    // 1 is therefore key column 0 in setKeyCell, and table column 2 is key column 1.
    m_keyTable->initColumns({0.6f, 0.2f, 0.2f});
    m_keyTable->setColLabel(0, controlpage::PageText("Name"));
    m_keyTable->setColLabel(1, controlpage::PageText("Keys"));
    m_keyTable->setColLabel(2, controlpage::PageText("Keys"));
    m_keyTable->setSizeRequest(93.0f, 53.0f);
    body.addChild(m_keyTable.Get(), {2.2f, 4.0f}, 1.0f, false);
    // The table holds the keyboard focus only while a cell waits; keys come
    // as the input codes of the pressed keys, the mouse buttons by press.
    m_keyTable->signalVirtualKeyPress.connect([this](uint32_t code) {
        // The handlers stay connected for the life of the table, so the flag decides whether a
        // press counts. Without it, a press outside a capture would rebind the row selected last.
        if (m_capturing)
            onKeyRelease(code);
    });
    m_keyTable->signalRButtonPress.connect([this] {
        if (m_capturing)
            onKeyRelease(controlpage::kRightMouseCode);
    });
    m_keyTable->signalMButtonPress.connect([this] {
        if (m_capturing)
            onKeyRelease(controlpage::kMiddleMouseCode);
    });

    CreateTitledFrame(body, {1.0f, 61.0f}, {95.5f, 12.0f}, {18.0f, 2.3f}, controlpage::PageText("MOUSE"));
    body.addChild(controlpage::StyledLabel(controlpage::kRowLabelStyle, controlpage::PageText("MOUSE SENSIVITY")).Get(), {3.5f, 66.5f}, 1.0f, false);
    RefPtr<HSliderBar> slider = HSliderBar::create();
    slider->setFamily(controlpage::kSliderFamily);
    slider->setStep(controlpage::kSliderStep);
    m_sensitivity = slider;
    body.addChild(m_sensitivity.Get(), {28.0f, 65.0f}, 1.0f, false);
    body.addChild(controlpage::StyledLabel(controlpage::kRowLabelStyle, controlpage::PageText("INVERT MOUSE")).Get(), {51.5f, 66.5f}, 1.0f, false);
    m_invertMouse = Checkbox::create();
    m_invertMouse->setFamily(controlpage::kCheckboxFamily);
    body.addChild(m_invertMouse.Get(), {76.0f, 66.4f}, 1.0f, false);

    // Filled before the two handlers below are connected, so this first setting of the slider and
    // the checkbox does not run them.
    loadControlPage();
    m_sensitivity->signalValueChange.connect(sigc::mem_fun(*this, &COptionsMenu::onSensitivityChanged));
    m_invertMouse->getToggleButton()->signalClick.connect(sigc::mem_fun(*this, &COptionsMenu::onInvertMouseToggled));
}

// Also throws away key edits that were not accepted, because the working list is rebuilt from the
// live settings. Without a client the list is emptied and the table has no rows.
void COptionsMenu::loadControlPage()
{
    if (InputSettings* pLive = liveInputSettings())
        pLive->BuildCommandList(m_commands, false);
    else
        m_commands.SetSize(0);
    // A rebuilt table has no waiting cell.
    if (m_capturing && m_keyTable)
        m_keyTable->cancelFocus();
    // Row numbers belong to the old list, so the selection must not outlive it; a click after a
    // reload first selects a row again.
    m_editRow = -1;
    m_editSecondKey = false;
    m_capturing = false;
    fillKeyTable();
    // From here on the list counts as unedited, so applyControlPage has no rows to write until a
    // row is refreshed.
    m_changedRows.SetSize(0);

    // The slider snaps to its step: the working value keeps what was stored.
    CGameOptions& working = workingOptions();
    const float fSensitivity = working.fSensitivity;
    if (m_sensitivity)
        m_sensitivity->setValue(fSensitivity + 0.5f);
    // The slider runs 0.5 above the stored value. A stored 0.73 asks for 1.23, which a step of 0.1
    // turns into 1.2; onSensitivityChanged would then write back 0.7. Restoring the value keeps
    // 0.73 unless the player moves the slider.
    working.fSensitivity = fSensitivity;
    if (m_invertMouse)
        m_invertMouse->getToggleButton()->setDown(working.bInvertMouse);
}

bool COptionsMenu::hasUnboundCommand() const
{
    // Looks at the working list, so it judges the edits on the page before they reach the live
    // settings.
    return CommandKeyRows::HasUnbound(m_commands);
}

void COptionsMenu::applyControlPage()
{
    InputSettings* pLive = liveInputSettings();
    if (!pLive)
        return;
    // Writes the keys a row has now, not a record of each edit, so a row that is listed twice or
    // was merely selected does no harm.
    for (int32_t row : m_changedRows)
        if (const InputCommandRow* pCommand = CommandKeyRows::CommandAt(m_commands, row))
            pLive->SetCommandKeys(pCommand->m_sCommand, pCommand->m_sKey1, pCommand->m_sKey2);
    pLive->Save();
}

// Rebuilds the rows so that a table row number, an index into m_keyCells and the row given to
// CommandKeyRows::CommandAt all mean the same line. A change to the rows pushed per group must be
// matched in kHeaderRows.
void COptionsMenu::fillKeyTable()
{
    if (!m_keyTable)
        return;
    m_keyTable->clearRows();
    m_keyCells.clear();
    for (const InputCommandGroup& group : m_commands) {
        const int32_t first = m_keyTable->pushRows(1, controlpage::kStripeHeight);
        if (first < 0)
            return;
        m_keyTable->pushRows(1, controlpage::kRowHeight);
        m_keyTable->pushRows(1, controlpage::kStripeHeight);
        for (int32_t stripe : {first, first + 2})
            for (uint32_t column = 0; column < m_keyTable->getColCount(); ++column)
                if (GenericContainer* pCell = m_keyTable->getEntryCont(uint32_t(stripe), column)) {
                    RefPtr<Image> image = Image::createSized(controlpage::kStripeImage, pCell->size().x, pCell->size().y);
                    // Keeps the decoration from being picked by the mouse in place of its cell.
                    image->switchPickable(false);
                    pCell->addChild(image.Get(), {0.0f, 0.0f}, 0.0f, false);
                }
        if (GenericContainer* pCell = m_keyTable->getEntryCont(uint32_t(first + 1), 0))
            pCell->addChildAnchored(controlpage::StyledLabel(controlpage::kGroupStyle, controlpage::PageText(group.m_sBlockName)).Get(), _PIVOT::MiddleLeft,
                                    0.0f, false);
        m_keyTable->disableRow(uint32_t(first + 1));
        // Pads with empty label pairs for the heading rows, so the next emplace_back lands on the
        // command's own row. With two commands in the first group, rows 0 to 2 are heading and
        // rows 3 and 4 commands, and the second group starts at 5.
        m_keyCells.resize(size_t(first) + CommandKeyRows::kHeaderRows);

        for (const InputCommandRow& command : group.m_aRows) {
            const int32_t row = m_keyTable->pushRows(1, controlpage::kRowHeight);
            // The reference holds only until the next emplace_back, so it is used within this pass
            // alone.
            std::array<RefPtr<Label>, 2>& keys = m_keyCells.emplace_back();
            for (uint32_t column = 0; column < 3; ++column) {
                GenericContainer* pCell = m_keyTable->getEntryCont(uint32_t(row), column);
                if (!pCell)
                    continue;
                RefPtr<Label> label = controlpage::StyledLabel(controlpage::kCellStyle, column == 0 ? controlpage::PageText(command.m_sCommand) : StringA());
                pCell->addChildAnchored(label.Get(), _PIVOT::MiddleLeft, 0.0f, false);
                if (column > 0)
                    keys[column - 1] = label;
                // The name cell answers for the first key.
                pCell->signalLButtonRelease.connect(sigc::bind(sigc::mem_fun(*this, &COptionsMenu::onCellClicked),
                                                               row, column == 2 ? 1 : 0));
            }
            // Needs the labels stored above, as setKeyCell finds them through m_keyCells.
            // refreshKeyRow would list every row as changed.
            showKeyRow(row);
        }
    }
}

// Clicks work in steps: the first on a row selects it, the second starts the capture, and a third
// during the capture binds the left mouse button. Clicking another row ends the capture and
// selects that row instead.
void COptionsMenu::onCellClicked(int32_t row, int32_t column)
{
    if (row == m_editRow) {
        m_keyTable->setFocus();
        // Set before the prompt and before any binding, since both read it to choose the key.
        m_editSecondKey = column == 1;
        showCapturePrompt(row);
        // A capture is already waiting, so this click is itself the input to bind; otherwise the
        // click only opens the capture.
        if (m_capturing)
            onKeyRelease(controlpage::kLeftMouseCode);
        else
            m_capturing = true;
    } else {
        m_capturing = false;
        // Puts the real keys back over a prompt that may still be showing in the row being left.
        if (m_editRow >= 0)
            refreshKeyRow(m_editRow);
    }
    m_editRow = row;
}

void COptionsMenu::onKeyRelease(uint32_t code)
{
    // Leaves the capture waiting, so another key can still be pressed.
    if (controlpage::IsUnbindable(code))
        return;
    refreshKeyRow(m_editRow);
    const StringA sKey(InputKeyName(int32_t(code)));
    if (sKey.IsEmpty() || m_editRow < 0)
        return;
    std::vector<int32_t> takenFrom;
    // Changes the working list only; the live settings get the new keys in applyControlPage. When
    // nothing is bound, the capture is not ended.
    if (!CommandKeyRows::BindKey(m_commands, m_editRow, m_editSecondKey, sKey, takenFrom))
        return;
    m_keyTable->cancelFocus();
    m_capturing = false;
    refreshKeyRow(m_editRow);
    // Rows reported by BindKey are redrawn and also listed as changed, so that ACCEPT writes them
    // along with the edited row.
    for (int32_t row : takenFrom)
        refreshKeyRow(row);
}

void COptionsMenu::refreshKeyRow(int32_t row)
{
    if (!CommandKeyRows::CommandAt(m_commands, row))
        return;
    showKeyRow(row);
    // Counts the row without comparing its keys, so a row whose capture was abandoned is listed
    // too.
    m_changedRows.Add(row);
}

void COptionsMenu::showKeyRow(int32_t row)
{
    const InputCommandRow* pCommand = CommandKeyRows::CommandAt(m_commands, row);
    if (!pCommand)
        return;
    setKeyCell(row, 0, pCommand->m_sKey1);
    setKeyCell(row, 1, pCommand->m_sKey2);
    // Unbound commands stand out.
    if (ListContainer* pList = m_keyTable->getList(); pList && uint32_t(row) < pList->getEntriesCount())
        pList->highlightEntry(uint32_t(row), pCommand->m_sKey1.IsEmpty());
}

// Alters labels only, so showKeyRow can bring the real keys back from the working list at any
// time.
void COptionsMenu::showCapturePrompt(int32_t row)
{
    const InputCommandRow* pCommand = CommandKeyRows::CommandAt(m_commands, row);
    if (!pCommand)
        return;
    // A second key is asked for only when there is a first. On a row with no first key, a click in
    // the second column puts the mark in the first. With keys A and B, a click on the first shows
    // the mark and A, and a click on the second shows A and the mark.
    if (m_editSecondKey && !pCommand->m_sKey1.IsEmpty()) {
        setKeyCell(row, 1, controlpage::s_captureMark);
    } else {
        setKeyCell(row, 0, controlpage::s_captureMark);
        // Where the first key moves when a key is bound.
        setKeyCell(row, 1, pCommand->m_sKey1);
    }
}

void COptionsMenu::setKeyCell(int32_t row, int32_t column, const StringA& sKeyName)
{
    // Key columns are 0 and 1 here, not the table's 1 and 2. Heading rows pass this test but hold
    // null labels, which the next check skips.
    if (row < 0 || size_t(row) >= m_keyCells.size() || column < 0 || column > 1)
        return;
    if (Label* pLabel = m_keyCells[size_t(row)][size_t(column)].Get())
        pLabel->setText(controlpage::KeyCellText(sKeyName).c_str());
}

// Reads the label rather than the command list, so during a capture it returns the mark.
StringA COptionsMenu::keyCellText(int32_t row, int32_t column) const
{
    if (row < 0 || size_t(row) >= m_keyCells.size() || column < 0 || column > 1)
        return StringA();
    const Label* pLabel = m_keyCells[size_t(row)][size_t(column)].Get();
    return pLabel ? pLabel->getText() : StringA();
}

void COptionsMenu::onSensitivityChanged()
{
    // Undoes the 0.5 that loadControlPage adds: a slider at 1.2 stores 0.7. Only the working
    // options change.
    workingOptions().fSensitivity = m_sensitivity->getValue() - 0.5f;
}

void COptionsMenu::onInvertMouseToggled()
{
    workingOptions().bInvertMouse = m_invertMouse->isDown();
}

} // namespace Gui
