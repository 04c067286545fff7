#pragma once
#include "config/InputCommandGroup.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "gui/Bin.h"

#include <cstdint>

class InputSettings;

namespace Gui {

class ListContainer;
class TableBox;

// The key-binding help window: a framed list with an introduction and a
// two-column table of every bindable command, grouped by input block, with
// the keys bound to it. While it is open the dialog-input flag is set.
class HelpDlg : public Bin {
public:
    static constexpr float kPanelWidth = 50.6f;
    static constexpr float kPanelHeight = 69.1f;
    static constexpr float kRowHeight = 2.3f;
    // Rows of a block before its commands: separator, title, separator.
    static constexpr uint32_t kHeaderRows = 3;
    static constexpr uint32_t kKeyPageUp = 201;
    static constexpr uint32_t kKeyPageDown = 209;
    static constexpr int32_t kPageWheelSteps = 10;

    // The table from the bindings given, or from the game's own when null.
    static RefPtr<HelpDlg> create(const InputSettings* pSettings = nullptr);
    ~HelpDlg() override;

    void init() override;
    void onKeyRelease(uint32_t code) override;

    void open();
    void close();
    // Opens a closed window and closes an open one.
    void toggle();

    void fillCommandTable();
    void formatKeyText(uint32_t row, const StringA& key, const StringA& alternative, const StringA& modifier);
    // The keys cell's text: a pair of left and right modifier keys is one
    // name, an alternative key beats a modifier.
    static StringA keyText(const StringA& key, const StringA& alternative, const StringA& modifier);
    // Rows the table needs for the groups.
    static uint32_t rowCount(const ARRAY<InputCommandGroup>& groups);

    TableBox* getCommandTable() const noexcept { return m_pCommandTable.Get(); }
    ListContainer* getHelpList() const noexcept { return m_pHelpList.Get(); }
    const ARRAY<InputCommandGroup>& commandGroups() const noexcept { return m_commandGroups; }
    // The text of a cell of the command table; empty when it holds no label.
    StringA cellText(uint32_t row, uint32_t column) const;

protected:
    explicit HelpDlg(const InputSettings* pSettings);

private:
    void buildTableRows(uint32_t rows);
    void fillHeaderRows();

    RefPtr<ListContainer> m_pHelpList;
    RefPtr<TableBox> m_pCommandTable;
    ARRAY<InputCommandGroup> m_commandGroups;
    const InputSettings* m_pSettings = nullptr;
};

} // namespace Gui
