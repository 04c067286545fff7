// Widget lists from scripts: the records of a "ListData", the list box and
// combo box that show them, and the edit box.
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/GuiSignals.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/ListData.h"

#include "GuiScriptFixture.h"

namespace {

using scripttest::RunIn;

// Checks list data, the boxes that show it and the edit box, by running script asserts and then
// reading the engine objects. Record sets go into the namespace through GiveData and widgets
// through the inherited Give. The first test follows reference counts to see who keeps a row
// alive, the second binds one record set to a list box and a combo box, and the last two cover the
// edit box's limits and its key filter.
class GuiListBindingsTest : public scripttest::GuiScriptFixture {
protected:
    // List data isn't a widget, so Give can't take it and it needs a script object of its own
    // kind.
    void GiveData(const char* pszName, Gui::IListData* pData) { m_ns[pszName] = GuiListDataScriptObject(pData); }
};

TEST_F(GuiListBindingsTest, RecordsAreAddedCountedAndHandedOutByIndex) {
    RefPtr<Gui::WidgetListData> pData = Gui::WidgetListData::create();
    RefPtr<Gui::Label> pFirst = Gui::Label::create();
    RefPtr<Gui::Label> pLater = Gui::Label::create();
    GiveData("data", pData.Get());
    Give("first", pFirst.Get());
    Give("later", pLater.Get());
    // Taken after Give, so whatever the namespace holds is already counted. The later checks
    // compare with this baseline and see just the references that records add.
    const int32_t nHeld = pFirst->GetRefCount();
    // An index past the end answers None, but one that doesn't fit an unsigned 32-bit number, such
    // as -1 or 2 ** 32, raises OverflowError before the list is asked.
    RunIn(m_ns, "assert type(data) is _hud.ListData and raises(RuntimeError, _hud.ListData)\n"
                "assert data.getNumRecords() == 0 and data.getRecord(0) is None\n"
                "assert data.addRecord(first) == 0\n"
                "assert data.getNumRecords() == 1 and data.getRecord(1) is None\n"
                "assert type(data.getRecord(0)) is _hud.Label and data.getRecord(0).getText() == ''\n"
                "assert raises(OverflowError, lambda: data.getRecord(-1))\n"
                "assert raises(OverflowError, lambda: data.getRecord(2 ** 32))\n"
                "assert raises(TypeError, lambda: data.addRecord(3))\n");
    EXPECT_EQ(pFirst->GetRefCount(), nHeld + 1) << "the record holds one reference";

    // A handler that adds a record of its own is counted in the index.
    pData->m_signalRecordAdded.connect([&](uint32_t nIndex) {
        // The test on the index ends the recursion. "later" goes in at 1, the handler adds pFirst
        // at 2, and the signal for that second record arrives with 2 and is ignored. The script's
        // call then returns 2, the last index once the handlers have run, not the 1 its own record
        // got.
        if (nIndex == 1)
            pData->addRecord(pFirst.Get());
    });
    RunIn(m_ns, "assert data.addRecord(later) == 2\n"
                "assert data.getNumRecords() == 3 and type(data.getRecord(2)) is _hud.Label\n"
                "assert data.addRecord(None) == 3 and data.getRecord(3) is None, 'an empty record'\n");
    // pFirst is now in the list twice, at 0 and at 2, and each of these records holds a reference
    // of its own.
    EXPECT_EQ(pFirst->GetRefCount(), nHeld + 2);
    int nCleared = 0;
    pData->m_signalCleared.connect([&nCleared] { ++nCleared; });
    RunIn(m_ns, "data.clear()\n"
                "data.clear()\n"
                "assert data.getNumRecords() == 0 and data.getRecord(0) is None\n");
    EXPECT_EQ(nCleared, 2) << "an empty list is cleared too";
    EXPECT_EQ(pFirst->GetRefCount(), nHeld);

    // The list's end lets its widgets go as clear does.
    RunIn(m_ns, "data.addRecord(first)\n"
                "del data\n");
    // "del data" dropped the script's hold and this drops the test's, so the list ends here with a
    // record still in it.
    pData.Reset();
    EXPECT_EQ(pFirst->GetRefCount(), nHeld);
}

TEST_F(GuiListBindingsTest, ListAndComboBoxesShowADataSetAndIgnoreNone) {
    RefPtr<Gui::WidgetListData> pData = Gui::WidgetListData::create();
    RefPtr<Gui::WidgetListData> pEmpty = Gui::WidgetListData::create();
    // pRow goes at the end of each pass, so from then on the record is what keeps the label alive.
    for (const char* pszText : {"Destroyer", "Cruiser", "Battleship"}) {
        RefPtr<Gui::Label> pRow = Gui::Label::create();
        pRow->setText(pszText);
        pData->addRecord(pRow.Get());
    }
    RefPtr<Gui::ListBox> pList = Gui::ListBox::create();
    RefPtr<Gui::ComboBox> pCombo = Gui::ComboBox::create();
    GiveData("data", pData.Get());
    GiveData("empty", pEmpty.Get());
    Give("listbox", pList.Get());
    Give("combo", pCombo.Get());
    // The two boxes differ on new data: the list box starts with no selection, -1, while the combo
    // box picks row 0. With three rows, index 2 is the last valid one and 3 falls back to -1. None
    // is ignored and keeps both data and selection, whereas an empty record set is a real change
    // that leaves the combo box at -1.
    RunIn(m_ns, "assert type(listbox) is _hud.ListBox and type(combo) is _hud.ComboBox\n"
                "assert listbox.getFamily() == 'ListBox' and combo.getFamily() == 'ComboBox'\n"
                "assert type(listbox.getWindow()) is _hud.Window\n"
                "listbox.setData(data)\n"
                "assert listbox.getSelection() == -1\n"
                "listbox.setSelection(2)\n"
                "assert listbox.getSelection() == 2\n"
                "listbox.setData(None)\n"
                "assert listbox.getSelection() == 2, 'None changes nothing'\n"
                "listbox.setSelection(3)\n"
                "assert listbox.getSelection() == -1, 'past the rows selects none'\n"
                "combo.setData(data)\n"
                "assert combo.getSelection() == 0, 'a new data set selects its first row'\n"
                "combo.setSelection(1)\n"
                "combo.setData(None)\n"
                "assert combo.getSelection() == 1\n"
                "combo.setData(empty)\n"
                "assert combo.getSelection() == -1\n"
                "combo.resetDropListHeight(40)\n"
                "assert raises(ValueError, lambda: combo.resetDropListHeight(float('nan')))\n"
                "listbox.setFamily('')\n"
                "combo.setFamily('NewMenu.Combo')\n"
                "assert listbox.getFamily() == 'ListBox' and combo.getFamily() == 'NewMenu.Combo'\n");
    EXPECT_EQ(pList->getData(), pData.Get());
    // The NaN height was refused, so the 40 set before it stands.
    EXPECT_FLOAT_EQ(pCombo->getDropListHeight(), 40.0f);
    EXPECT_EQ(pList->getWindow()->parentContainer(), pList.Get());
}

TEST_F(GuiListBindingsTest, AnEditBoxCutsItsTextAndCaretToItsLimit) {
    RefPtr<Gui::EditBox> pBox = Gui::EditBox::create();
    Give("box", pBox.Get());
    // The default limit is 2 ** 32 - 1, and setMaxCharCount without an argument restores it.
    // Lowering the limit cuts text already there: "Kongo" with a limit of 3 becomes "Kon", and the
    // caret may not stay beyond it. The limit has to be lifted again before "Hiei", or that text
    // would be cut as well. A caret of 99 is clamped to 4, and setCaretPos without an argument
    // goes to the end.
    RunIn(m_ns, "assert type(box) is _hud.EditBox and box.getFamily() == 'NewMenu.EditBox'\n"
                "assert box.getMaxCharCount() == 4294967295\n"
                "box.setText('Kongo')\n"
                "assert box.getText() == 'Kongo' and box.getCaretPos() == 5, 'the caret goes to the end'\n"
                "box.setMaxCharCount(3)\n"
                "assert box.getText() == 'Kon' and box.getCaretPos() <= 3 and box.getMaxCharCount() == 3\n"
                "assert raises(OverflowError, lambda: box.setMaxCharCount(-1))\n"
                "assert raises(OverflowError, lambda: box.setCaretPos(-1))\n"
                "assert raises(OverflowError, lambda: box.setText('x', -1))\n"
                "assert box.getMaxCharCount() == 3 and box.getText() == 'Kon'\n"
                "box.setMaxCharCount()\n"
                "assert box.getMaxCharCount() == 4294967295\n"
                "box.setText('Hiei', 1)\n"
                "assert box.getCaretPos() == 1\n"
                "box.setCaretPos(99)\n"
                "assert box.getCaretPos() == 4, 'clamped to the text'\n"
                "box.setCaretPos(0)\n"
                "box.setCaretPos()\n"
                "assert box.getCaretPos() == 4\n"
                "box.setPasswordMode(True)\n"
                "assert box.getPasswordMode()\n"
                "box.setStrokeWidth(0.05)\n"
                "assert abs(box.getStrokeWidth() - 0.05) < 1e-6\n"
                "assert raises(ValueError, lambda: box.setStrokeWidth(float('nan')))\n"
                "box.setFamily('')\n"
                "assert box.getFamily() == 'NewMenu.EditBox'\n");
    // Password mode masks what is displayed, one star for each of the four letters of "Hiei".
    EXPECT_STREQ(pBox->getDisplayText().c_str(), "****");
}

TEST_F(GuiListBindingsTest, AcceptableSymbolsLetInOnlyOrAllButTheListed) {
    // One run of the filter: the call that sets it, the characters sent as key presses, and the
    // text that should be left in the box.
    struct Case {
        const char* script;
        const char* typed;
        const char* kept;
    };
    // The flag turns the meaning of the list round. With the digits listed, True keeps the "12" of
    // "a1b2" and False keeps the "ab".
    const Case cases[] = {
        {"box.setAcceptableSymbols('0123456789', True)", "a1b2", "12"},
        {"box.setAcceptableSymbols('0123456789', False)", "a1b2", "ab"},
        {"box.setAcceptableSymbols('', True)", "a1b2", "a1b2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new box for each case keeps text and filter from carrying over; Give rebinds the name
        // "box" to it.
        RefPtr<Gui::EditBox> pBox = Gui::EditBox::create();
        Give("box", pBox.Get());
        RunIn(m_ns, c.script);
        // The box takes keys while it holds the focus.
        sigc::connection query = Gui::focusQuery().connect([&](Gui::Widget* pWidget) { return pWidget == pBox.Get(); });
        for (const char* p = c.typed; *p; ++p)
            pBox->sendKeyPress(uint8_t(*p));
        // The focus handler refers to this pass's pBox, so it has to be disconnected before pBox
        // goes out of scope.
        query.disconnect();
        EXPECT_STREQ(pBox->getText().c_str(), c.kept);
    }
}

} // namespace
