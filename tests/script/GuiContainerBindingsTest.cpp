// The containers from scripts: placing children, packing boxes, scrolling
// windows, tabs, the lists of entries and the bar's colours.
#include "gui/Box.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ListContainer.h"
#include "gui/PBar2.h"
#include "gui/StretchingContainer.h"
#include "gui/TabContainer.h"
#include "gui/ToggleButton.h"
#include "gui/TableBox.h"
#include "gui/UpDownBox.h"
#include "gui/Window.h"

#include "GuiScriptFixture.h"

#include <vector>

namespace {

// Drives the containers from Python with children made in C++, then checks order, layout and
// selection from both sides. Give names a widget for the script, Run executes snippets that share
// one namespace within a test, and Engine turns a script expression back into the C++ widget so
// that identity can be compared. Several tests make calls that must be refused, for a bad index, a
// None child, a number that is not finite or a count too large, and then check that the container
// is as it was. The last test lets script handlers change containers while these are placing their
// children.
class GuiContainerBindingsTest : public scripttest::GuiScriptFixture {};

// Boost.Python needs a base class registered before a class that names it as its base, so this
// order is a rule of the module and not a matter of style.
TEST_F(GuiContainerBindingsTest, ContainersAreRegisteredAfterTheirBasesInOrder) {
    // A module's dictionary keeps insertion order, so filtering its names shows the order of
    // registration, and a missing name fails the comparison as well as a misplaced one. vars(cls)
    // leaves out inherited members, so Bin, HBox and VBox pass only if they add no public name to
    // their bases.
    Run("order = ['Widget', 'Container', 'GenericContainer', 'StretchingContainer', 'Bin', 'BoxPackType', 'Box',\n"
        "         'HBox', 'VBox', 'WinScrollPolicy', 'Window', 'TabContainer', 'ListContainer', 'DropBox',\n"
        "         'UpDownBox', 'TableBox', 'PBar']\n"
        "assert [name for name in vars(_hud) if name in order] == order\n"
        "for cls in (Bin, HBox, VBox):\n"
        "    assert not [m for m in vars(cls) if not m.startswith('_')], 'no methods of their own'\n"
        "assert raises(RuntimeError, ListContainer) and raises(RuntimeError, PBar), 'no script constructor'\n");
}

TEST_F(GuiContainerBindingsTest, GenericChildrenKeepTheirOrderAndIndicesAreChecked) {
    RefPtr<Gui::GenericContainer> pBox = Gui::GenericContainer::create();
    pBox->setRect({0.0f, 0.0f, 100.0f, 100.0f});
    RefPtr<Gui::Widget> pTwo = Gui::Widget::create();
    RefPtr<Gui::Widget> pOne = Gui::Widget::create();
    RefPtr<Gui::Widget> pLaterOne = Gui::Widget::create();
    Give("box", pBox.Get());
    Give("two", pTwo.Get());
    Give("one", pOne.Get());
    Give("later", pLaterOne.Get());
    // The third argument sorts the children: 2.0, 1.0 and 1.0 added in that order end up as one,
    // later, two. An index of 3 converts and then fails the range check with IndexError, while -1
    // cannot become an unsigned index at all and raises OverflowError.
    Run("assert type(box) is GenericContainer and isinstance(box, Container)\n"
        "box.addChild(two, float2(0, 0), 2.0, False)\n"
        "box.addChild(one, float2(0, 0), 1.0, False)\n"
        "box.addChild(later, float2(0, 0), 1.0, False)\n"
        "assert box.getNumChilds() == 3\n"
        "assert raises(IndexError, lambda: box.getChild(3))\n"
        "assert raises(OverflowError, lambda: box.getChild(-1))\n"
        "assert raises(TypeError, lambda: box.addChild(None, float2(0, 0), 0.0, False)), 'None is no child'\n"
        "assert raises(ValueError, lambda: box.addChild(one, float2(float('nan'), 0), 0.0, False))\n");
    // Engine yields the C++ pointer, so these lines prove that getChild returns the very widgets
    // that were added.
    EXPECT_EQ(Engine("box.getChild(0)"), pOne.Get());
    EXPECT_EQ(Engine("box.getChild(1)"), pLaterOne.Get()) << "an equal order comes after the earlier child";
    EXPECT_EQ(Engine("box.getChild(2)"), pTwo.Get());
    EXPECT_EQ(pBox->getNumChilds(), 3u) << "the refused calls changed nothing";
    // Removal has to clear the child's side of the link as well as the container's list, hence the
    // check on two.parent().
    Run("box.removeChild(two)\n"
        "assert box.getNumChilds() == 2 and two.parent() is None\n"
        "box.clear()\n"
        "assert box.getNumChilds() == 0 and raises(IndexError, lambda: box.getChild(0))\n");
}

TEST_F(GuiContainerBindingsTest, AnchoredAndMovedChildrenMeasureFromTheClientArea) {
    RefPtr<Gui::GenericContainer> pBox = Gui::GenericContainer::create();
    // The size is fixed at 100 by 100 before any border is set, and the expected rectangles below
    // are measured from it.
    pBox->setSizeRequest(100.0f, 100.0f);
    RefPtr<Gui::Widget> pChild = Gui::Widget::create();
    pChild->setRect({0.0f, 0.0f, 10.0f, 10.0f});
    RefPtr<Gui::Widget> pStranger = Gui::Widget::create();
    pStranger->setRect({1.0f, 2.0f, 3.0f, 4.0f});
    Give("box", pBox.Get());
    Give("child", pChild.Get());
    Give("stranger", pStranger.Get());
    // A border of 5 leaves the client area (5, 5, 95, 95). Anchored at its bottom right, the 10 by
    // 10 child lands on (85, 85, 95, 95). With a TopLeft pivot, moving it to (10, 20) adds the
    // border and gives (15, 25, 25, 35). The four-number form goes left, top, right, bottom, so
    // the area becomes (1, 2, 100 - 3, 100 - 4). setStrokeFamily replaces the borders unless its
    // second argument is False.
    Run("box.setBorderWidth(5)\n"
        "assert (box.leftBorderWidth(), box.topBorderWidth(), box.rightBorderWidth(),\n"
        "        box.bottomBorderWidth()) == (5, 5, 5, 5)\n"
        "assert pair(box.topLeftChamberOffset()) == (5, 5) and rect(box.chamberRect()) == (5, 5, 95, 95)\n"
        "box.addChild(child, Pivot.BottomRight, 0.0, False)\n"
        "assert child.pivot() == Pivot.BottomRight\n"
        "assert rect(child.windowRect()) == (85, 85, 95, 95), rect(child.windowRect())\n"
        "child.setPivot(Pivot.TopLeft)\n"
        "box.moveChild(child, float2(10, 20))\n"
        "assert rect(child.windowRect()) == (15, 25, 25, 35), 'client coordinates'\n"
        "box.moveChild(stranger, float2(50, 50))\n"
        "assert rect(stranger.windowRect()) == (1, 2, 3, 4), 'not a child: left alone'\n"
        "box.setBorderWidth(1, 2, 3, 4)\n"
        "assert rect(box.chamberRect()) == (1, 2, 97, 96)\n"
        "box.setStrokeFamily('NoSuchFrame', False)\n"
        "assert box.getStrokeFamily() == 'NoSuchFrame' and box.leftBorderWidth() == 1, 'borders kept'\n"
        "box.setStrokeFamily('AnotherFrame')\n"
        "assert box.leftBorderWidth() == 0, 'adjusting by default: no sprites, no borders'\n"
        "sized = []\n"
        "box.signalChamberSizeChange.connect(lambda: sized.append(1))\n");
    // The borders stay the same here, so the client area changes only because the box does. The
    // check that follows asks for at least one emission, not for an exact number.
    pBox->setSizeRequest(50.0f, 50.0f);
    Run("assert sized, 'a resize reaches the chamber signal'\n");
}

TEST_F(GuiContainerBindingsTest, StretchingAndBoxChildrenComeInTheirCellOrder) {
    RefPtr<Gui::StretchingContainer> pLayers = Gui::StretchingContainer::create();
    RefPtr<Gui::HBox> pRow = Gui::HBox::create();
    RefPtr<Gui::VBox> pColumn = Gui::VBox::create();
    RefPtr<Gui::Widget> pA = Gui::Widget::create();
    RefPtr<Gui::Widget> pB = Gui::Widget::create();
    RefPtr<Gui::Widget> pC = Gui::Widget::create();
    Give("layers", pLayers.Get());
    Give("row", pRow.Get());
    Give("column", pColumn.Get());
    Give("a", pA.Get());
    Give("b", pB.Get());
    Give("c", pC.Get());
    // The children go into the layers first and are then packed into the row without being
    // removed, so packing itself has to detach them from their old parent. Two packEnd calls and
    // one packStart give the order c, a, b. A plain 1 is refused even though BoxPackType.Expand
    // has that value, because the binding wants the enum type.
    Run("assert type(layers) is StretchingContainer\n"
        "assert type(row) is HBox and type(column) is VBox and isinstance(row, Box)\n"
        "assert [int(t) for t in (BoxPackType.Shrink, BoxPackType.Expand, BoxPackType.Pad)] == [0, 1, 2]\n"
        "assert raises(ValueError, lambda: BoxPackType(2 ** 40))\n"
        "layers.addChild(a, 3.0)\n"
        "layers.addChild(b, 1.0)\n"
        "row.packEnd(a, True, BoxPackType.Expand, 1.0, 2.0)\n"
        "row.packEnd(b, False, BoxPackType.Shrink, 0.0, 0.0)\n"
        "row.packStart(c, False, BoxPackType.Pad, 0.0, 0.0)\n"
        "assert a.parent() is not None and layers.__class__ is StretchingContainer\n"
        "assert raises(TypeError, lambda: row.packStart(a, True, 1, 0.0, 0.0)), 'a pack type, not a number'\n"
        "assert raises(TypeError, lambda: column.packStart(None, True, BoxPackType.Pad, 0.0, 0.0))\n");
    EXPECT_EQ(pLayers->getNumChilds(), 0u) << "the box took both children from the layers";
    ASSERT_EQ(pRow->getNumChilds(), 3u);
    EXPECT_EQ(pRow->cellAt(0)->widget.Get(), pC.Get()) << "packStart puts the child at the front";
    EXPECT_EQ(pRow->cellAt(1)->widget.Get(), pA.Get());
    EXPECT_EQ(pRow->cellAt(2)->widget.Get(), pB.Get());
    // Checks that the second and third script arguments reach fill and packType of the right cell.
    // Child a was packed with True and Expand.
    EXPECT_TRUE(pRow->cellAt(1)->fill);
    EXPECT_EQ(pRow->cellAt(1)->packType, Gui::Box::Expand);
    EXPECT_EQ(pRow->cellAt(0)->packType, Gui::Box::Pad);
    // Moves the children back the other way, out of the row. Orders 3, 1 and 1 give b, c, a, since
    // c has the same order as b and came later.
    Run("layers.addChild(a, 3.0)\n"
        "layers.addChild(b, 1.0)\n"
        "layers.addChild(c, 1.0)\n");
    ASSERT_EQ(pLayers->getNumChilds(), 3u);
    EXPECT_EQ(pLayers->getChild(0), pB.Get());
    EXPECT_EQ(pLayers->getChild(1), pC.Get());
    EXPECT_EQ(pLayers->getChild(2), pA.Get());
}

TEST_F(GuiContainerBindingsTest, AWindowScrollsOneChildUnderItsPolicies) {
    RefPtr<Gui::Window> pWindow = Gui::Window::create();
    pWindow->setSizeRequest(200.0f, 100.0f);
    RefPtr<Gui::Widget> pChild = Gui::Widget::create();
    // Smaller than the window on both axes, so fitting the child to the client area must visibly
    // change its size.
    pChild->setSizeRequest(50.0f, 30.0f);
    Give("window", pWindow.Get());
    Give("child", pChild.Get());
    // The two policies are set to different values, so swapped arguments would show when they are
    // read back. Setting the same child again is allowed and applies the new fit flags. The
    // chained comparison demands two things: the fitted child is as large as the client area, and
    // that size differs from the unfitted one.
    Run("assert type(window) is Window and isinstance(window, Bin)\n"
        "assert [int(p) for p in (WinScrollPolicy.Always, WinScrollPolicy.IfNeeded, WinScrollPolicy.Never)] == [0, 1, 2]\n"
        "window.setFamily('')\n"
        "assert window.getFamily() == 'Window'\n"
        "window.setScrollPolicy(WinScrollPolicy.Always, WinScrollPolicy.Never)\n"
        "assert window.getHScrollPolicy() == WinScrollPolicy.Always\n"
        "assert window.getVScrollPolicy() == WinScrollPolicy.Never\n"
        "window.setChild(child)\n"
        "plain = pair(child.size())\n"
        "window.setChild(child, False, False)\n"
        "assert pair(child.size()) == plain, 'the short form fits neither way'\n"
        "window.setChild(child, True, True)\n"
        "area = window.getClientAreaSize()\n"
        "assert pair(child.size()) == pair(area) != plain, (pair(child.size()), pair(area), plain)\n"
        "assert pair(window.getScrollPos()) == (0, 0)\n"
        "assert raises(TypeError, lambda: window.setChild(None))\n");
    // The window must report the script's child itself and not some inner holder around it.
    EXPECT_EQ(pWindow->getScrolledChild(), pChild.Get());
}

TEST_F(GuiContainerBindingsTest, TabsAreReachedByCheckedIndices) {
    RefPtr<Gui::TabContainer> pTabs = Gui::TabContainer::create();
    Give("tabs", pTabs.Get());
    // setTabButtonSize takes a float2 or two numbers. With three tabs the valid indices are 0 to
    // 2, and each of the four calls that take an index must refuse 3. The two bad counts fail at
    // different stages: 2 ** 32 - 1 fits an unsigned integer and is refused as a value, while -1
    // fails in the conversion.
    Run("assert type(tabs) is TabContainer and isinstance(tabs, GenericContainer)\n"
        "tabs.setFamily('')\n"
        "assert tabs.getFamily() == 'NewMenu.TabControl'\n"
        "tabs.setTabButtonSize(float2(30, 12))\n"
        "assert pair(tabs.getTabButtonSize()) == (30, 12)\n"
        "tabs.setTabButtonSize(40, 14)\n"
        "tabs.setTabButtonPad(2)\n"
        "tabs.setStrokeWidth(0.5)\n"
        "assert pair(tabs.getTabButtonSize()) == (40, 14)\n"
        "assert (tabs.getTabButtonPad(), tabs.getStrokeWidth()) == (2, 0.5)\n"
        "tabs.setTabCount(3)\n"
        "tabs.setTabLabel(2, 'Third')\n"
        "assert [tabs.getTabLabel(i) for i in range(3)] == ['', '', 'Third']\n"
        "assert type(tabs.getTabBody(1)) is GenericContainer\n"
        "assert isinstance(tabs.getTabButton(0), Widget)\n"
        "for call in (lambda: tabs.getTabBody(3), lambda: tabs.getTabButton(3),\n"
        "             lambda: tabs.getTabLabel(3), lambda: tabs.setTabLabel(3, 'x')):\n"
        "    assert raises(IndexError, call)\n"
        "assert raises(ValueError, lambda: tabs.setTabCount(2 ** 32 - 1))\n"
        "assert raises(OverflowError, lambda: tabs.setTabCount(-1))\n"
        "tabs.setHeaderShift(7)\n");
    EXPECT_EQ(pTabs->getTabCount(), 3u) << "the refused counts changed nothing";
    // The body and the button belong to the tab container, and the script must get those same
    // objects rather than copies.
    EXPECT_EQ(Engine("tabs.getTabBody(1)"), pTabs->getTabBody(1));
    EXPECT_EQ(Engine("tabs.getTabButton(2)"), pTabs->getTabButton(2));
}

// Scripts see the missing selection as 4294967295, which is 2 ** 32 - 1, so comparing the index
// with -1 or None in a script would not find it.
TEST_F(GuiContainerBindingsTest, ListEntriesStackAndNoEntryIsTheUnsignedMinusOne) {
    RefPtr<Gui::ListContainer> pList = Gui::ListContainer::create();
    Give("lst", pList.Get());
    // pushEntries returns the index of the first entry it added: 0 for the first three, then 3 for
    // the next two. A height of -1 takes the default, so the default of 20 must be set before the
    // push. With five entries, index 5 is one past the end. The slot reads the current index while
    // it runs, so seen == [1] also proves that the selection is updated before the signal goes
    // out.
    Run("seen = []\n"
        "lst.signalSelectEntry.connect(lambda: seen.append(lst.getCurrentEntryIdx()))\n"
        "lst.setFamily('')\n"
        "assert lst.getFamily() == 'NewMenu.ListControl'\n"
        "lst.setDefaultEntryHeight(-5)\n"
        "assert lst.getDefaultEntryHeight() == 0, 'negative heights are 0'\n"
        "lst.setDefaultEntryHeight(20)\n"
        "assert lst.getCurrentEntryIdx() == 4294967295\n"
        "assert lst.pushEntries(3, -1) == 0\n"
        "assert [lst.getEntryCont(i).size().y for i in range(3)] == [20, 20, 20]\n"
        "assert lst.pushEntries(2, 10) == 3 and lst.getEntriesCount() == 5\n"
        "assert type(lst.getEntryCont(4)) is GenericContainer\n"
        "assert raises(IndexError, lambda: lst.getEntryCont(5))\n"
        "lst.selEntry(5)\n"
        "lst.enableSelect(False)\n"
        "lst.selEntry(1)\n"
        "assert seen == [] and lst.getCurrentEntryIdx() == 4294967295, 'past the end or disabled: nothing'\n"
        "lst.enableSelect(True)\n"
        "lst.selEntry(1)\n"
        "assert seen == [1]\n"
        "lst.clearEntries()\n"
        "assert lst.getCurrentEntryIdx() == 4294967295 and lst.getEntriesCount() == 0\n"
        "assert raises(ValueError, lambda: lst.pushEntries(2 ** 32 - 1, -1))\n"
        "assert raises(ValueError, lambda: lst.pushEntries(1, float('nan')))\n"
        "assert lst.getEntriesCount() == 0\n"
        "lst.setStrokeWidth(0.25)\n"
        "assert lst.getStrokeWidth() == 0.25\n");
}

// A drop box whose list never came: its inner parts are never built.
class ListlessDropBox : public Gui::DropBox {
public:
    // Takes the place of DropBox::create and only constructs the object. The result is typed as
    // RefPtr<Gui::DropBox>, so the test can use it like an ordinary drop box.
    static RefPtr<Gui::DropBox> create() { return RefPtr<Gui::DropBox>(new ListlessDropBox); }
};

TEST_F(GuiContainerBindingsTest, ADropBoxForwardsToItsListAndAnswersWithoutOne) {
    RefPtr<Gui::DropBox> pDrop = Gui::DropBox::create();
    RefPtr<Gui::DropBox> pListless = ListlessDropBox::create();
    Give("drop", pDrop.Get());
    // Enters the script through the conversion for RefPtr<Gui::DropBox> instead of Give. The test
    // class has no script class of its own.
    m_ns["listless"] = boost::python::object(pListless);
    // Negative stroke widths and list heights are ignored, so the earlier 4 and 40 survive. The
    // second push starts at index 2 and gives that entry its own height of 12. Without a list the
    // answers change in kind: getEntryCont(0) returns None where the normal box raises IndexError
    // for a bad index, pushEntries reports 4294967295 instead of a first index, and the count and
    // the stroke width are 0.
    Run("assert type(drop) is DropBox\n"
        "drop.setFamily('')\n"
        "assert drop.getFamily() == 'NewMenu.DropBox'\n"
        "width = drop.getStrokeWidth()\n"
        "drop.setStrokeWidth(-1)\n"
        "assert drop.getStrokeWidth() == width, 'a negative width is ignored'\n"
        "drop.setLBMinHeight(4)\n"
        "drop.setLBMaxHeight(40)\n"
        "drop.setLBMinHeight(-1)\n"
        "drop.setLBMaxHeight(-1)\n"
        "assert (drop.getLBMinHeight(), drop.getLBMaxHeight()) == (4, 40)\n"
        "assert drop.getCurentEntryIdx() == 4294967295\n"
        "assert drop.pushEntries(2) == 0 and drop.pushEntries(1, 12) == 2 and drop.getEntriesCount() == 3\n"
        "assert drop.getEntryCont(2).size().y == 12\n"
        "assert raises(IndexError, lambda: drop.getEntryCont(3))\n"
        "drop.selEntry(1)\n"
        "assert drop.getCurentEntryIdx() == 1\n"
        "drop.disableScroll()\n"
        "drop.adjustListHeight()\n"
        "drop.clearEntries()\n"
        "assert drop.getCurentEntryIdx() == 4294967295 and drop.getEntriesCount() == 0\n"
        "assert listless.getEntryCont(0) is None\n"
        "assert listless.getCurentEntryIdx() == 4294967295 and listless.pushEntries(3) == 4294967295\n"
        "assert listless.getEntriesCount() == 0 and listless.getStrokeWidth() == 0\n");
}

TEST_F(GuiContainerBindingsTest, AnUpDownBoxShowsTheSelectedEntry) {
    RefPtr<Gui::UpDownBox> pUpDown = Gui::UpDownBox::create();
    Give("spin", pUpDown.Get());
    // The first push returns 0 and the second 2, the index of its first new entry. The checks ask
    // only that 2 is absent while selecting is disabled and is the last value once it is enabled,
    // so the test does not depend on what else the box may signal when entries are pushed. As the
    // slot reads the index itself, seen[-1] == 2 means that the box had already switched when it
    // emitted.
    Run("seen = []\n"
        "spin.signalSelectEntry.connect(lambda: seen.append(spin.getCurentEntryIdx()))\n"
        "spin.setFamily('')\n"
        "assert spin.getFamily() == 'NewMenu.UpDownBox'\n"
        "assert spin.getCurentEntryIdx() == 4294967295\n"
        "assert spin.pushEntries(2) == 0 and spin.pushEntries(1) == 2 and spin.getEntriesCount() == 3\n"
        "assert raises(IndexError, lambda: spin.getEntryCont(3))\n"
        "spin.enableSelect(False)\n"
        "spin.selEntry(2)\n"
        "assert 2 not in seen\n"
        "spin.enableSelect(True)\n"
        "spin.selEntry(2)\n"
        "assert seen[-1] == 2 and spin.getCurentEntryIdx() == 2\n"
        "spin.clearEntries()\n"
        "assert spin.getCurentEntryIdx() == 4294967295 and spin.getEntriesCount() == 0\n");
}

// Columns and rows are set up separately: initColumns fixes how many cells later rows get, and
// rows that exist already are not rebuilt.
TEST_F(GuiContainerBindingsTest, ATableTakesItsColumnsFromAListOfNumbers) {
    RefPtr<Gui::TableBox> pTable = Gui::TableBox::create();
    Give("table", pTable.Get());
    // In [0.5, 'wide'] the first number is good and the second is not, yet the count stays 3, so
    // the whole list is checked before anything is applied. The 65 columns are refused for their
    // number and not for their sum, as the accepted list adds up to 1.75 and this one only to
    // 0.65. A header height of -1 is ignored, unlike a list's default entry height, which becomes
    // 0. getEntryCont takes the row first, and rows pushed under three columns still have no cell
    // 3 after a change to four.
    Run("assert type(table) is TableBox and isinstance(table, Bin)\n"
        "table.setFamily('')\n"
        "assert table.getFamily() == 'NewMenu.TableControl'\n"
        "table.initColumns([0.5, 0.25, 1])\n"
        "assert table.getColCount() == 3\n"
        "assert raises(TypeError, lambda: table.initColumns([0.5, 'wide']))\n"
        "assert raises(TypeError, lambda: table.initColumns((0.5, 0.5))), 'a list'\n"
        "assert raises(ValueError, lambda: table.initColumns([0.5, float('inf')]))\n"
        "assert raises(ValueError, lambda: table.initColumns([0.01] * 65))\n"
        "assert table.getColCount() == 3, 'a refused list changes nothing'\n"
        "table.setColLabel(1, 'Ship')\n"
        "assert [table.getColLabel(i) for i in range(3)] == ['', 'Ship', '']\n"
        "assert raises(IndexError, lambda: table.getColLabel(3))\n"
        "assert raises(IndexError, lambda: table.setColLabel(3, 'x'))\n"
        "table.setDefaultEntryHeight(15)\n"
        "assert table.getDefaultEntryHeight() == 15\n"
        "table.setHeaderHeight(9)\n"
        "table.setHeaderHeight(-1)\n"
        "assert table.getHeaderHeight() == 9\n"
        "assert table.getCurentRow() == 4294967295\n"
        "assert table.pushRows(2, -1) == 0 and table.pushRows(1, 30) == 2 and table.getRowCount() == 3\n"
        "assert type(table.getEntryCont(2, 2)) is GenericContainer\n"
        "assert raises(IndexError, lambda: table.getEntryCont(3, 0))\n"
        "assert raises(IndexError, lambda: table.getEntryCont(0, 3))\n"
        "table.initColumns([1.0] * 4)\n"
        "assert raises(IndexError, lambda: table.getEntryCont(0, 3)), 'older rows keep their cells'\n"
        "table.selectRow(1)\n"
        "assert table.getCurentRow() == 1\n"
        "table.clearRows()\n"
        "assert table.getRowCount() == 0 and table.getCurentRow() == 4294967295\n"
        "assert raises(IndexError, lambda: table.getEntryCont(0, 0))\n");
}

TEST_F(GuiContainerBindingsTest, BarColoursComeAsIntegersOrClampedFloats) {
    RefPtr<Gui::PBar2> pBar = Gui::PBar2::create();
    Give("bar", pBar.Get());
    // The float form clamps, scales by 255 and truncates: 2 becomes 1 and then FF, 0.5 gives 127.5
    // and then 7F, -1 becomes 0, and alpha is set to FF. The first argument colours the back
    // image, the second the front.
    Run("assert type(bar) is PBar and isinstance(bar, GenericContainer)\n"
        "bar.setColor(float3(2, 0.5, -1), float3(0, 0, 1))\n");
    EXPECT_EQ(pBar->getBackImage()->getColor(), 0xFFFF7F00u);
    EXPECT_EQ(pBar->getFrontImage()->getColor(), 0xFF0000FFu);
    // Integers carry their own alpha, so 0x80 must come through unchanged, and 0xFFFFFFFF needs
    // the full unsigned range. One float3 and one integer match neither form and are refused.
    Run("bar.setColor(0x80112233, 0xFFFFFFFF)\n"
        "bar.setScaler(0.25)\n"
        "assert raises(OverflowError, lambda: bar.setColor(-1, 0))\n"
        "assert raises(TypeError, lambda: bar.setColor(float3(0, 0, 0), 0))\n"
        "assert raises(ValueError, lambda: bar.setScaler(float('nan')))\n");
    // Read after the refused calls, so these values also show that a failed setColor or setScaler
    // left the bar alone.
    EXPECT_EQ(pBar->getBackImage()->getColor(), 0x80112233u);
    EXPECT_EQ(pBar->getFrontImage()->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(pBar->getScaler(), 0.25f);
}

// A script's handler on a child's size or position signal may pack, add or
// remove children of the container that is placing that child; the pass
// carries on over the cells as they then stand.
TEST_F(GuiContainerBindingsTest, HandlersThatChangeTheChildrenWhileTheyArePlacedLeaveTheLayoutWhole) {
    RefPtr<Gui::HBox> pRow = Gui::HBox::create();
    RefPtr<Gui::GenericContainer> pFree = Gui::GenericContainer::create();
    RefPtr<Gui::StretchingContainer> pLayers = Gui::StretchingContainer::create();
    // Holds a reference to every widget until the test ends, so one that a handler unparents is
    // not destroyed in the middle of a layout pass.
    std::vector<RefPtr<Gui::Widget>> widgets;
    boost::python::list spare;
    // The script takes 15 of these: five for the row, six for the free container and four for the
    // layers. Using more in the script means raising this number, or spare.pop() fails on an empty
    // list.
    for (int i = 0; i < 16; ++i) {
        widgets.push_back(Gui::Widget::create());
        widgets.back()->setSizeRequest(10.0f, 10.0f);
        spare.append(GuiWidgetScriptObject(widgets.back().Get()));
    }
    Give("row", pRow.Get());
    Give("free", pFree.Get());
    Give("layers", pLayers.Get());
    m_ns["spare"] = spare;
    // pack appends to packed before it calls packStart, because packing can resize first and enter
    // pack again, and the length check is what ends that. Five equal cells in a width of 200 are
    // 40 each, and the newest child stands at the front, hence packed[2] first. swap and relayer
    // test parent() so that they act only once. The free container goes from four children to 4 -
    // 1 + 2 = 5, with every bottom-right corner at (150, 120), and each layer fills (0, 0, 60,
    // 40).
    Run("def children(box):\n"
        "    return [box.getChild(i) for i in range(box.getNumChilds())]\n"
        // Every pass shrinks the first child's share: its handler packs three
        // more at the front before the row settles.
        "first, second = spare.pop(), spare.pop()\n"
        "row.packEnd(first, True, BoxPackType.Expand, 0.0, 0.0)\n"
        "row.packEnd(second, True, BoxPackType.Expand, 0.0, 0.0)\n"
        "packed = []\n"
        "def pack():\n"
        "    if len(packed) < 3:\n"
        "        packed.append(spare.pop())\n"
        "        row.packStart(packed[-1], True, BoxPackType.Expand, 0.0, 0.0)\n"
        "first.signalSizeChange.connect(pack)\n"
        "row.setSizeRequest(200.0, 20.0)\n"
        "assert len(packed) == 3\n"
        "rects = [rect(w.windowRect()) for w in (packed[2], packed[1], packed[0], first, second)]\n"
        "assert all(abs((r[2] - r[0]) - 40.0) < 1e-3 for r in rects), rects\n"
        "assert all(abs(a[2] - b[0]) < 1e-3 for a, b in zip(rects, rects[1:])), rects\n"
        // Moving one corner child drops a sibling and anchors a new one.
        "free.setSizeRequest(100.0, 100.0)\n"
        "corner = [spare.pop() for _ in range(4)]\n"
        "for w in corner:\n"
        "    free.addChild(w, Pivot.BottomRight, 0.0, False)\n"
        "def swap():\n"
        "    if corner[3].parent() is not None:\n"
        "        corner[3].unparent()\n"
        "        free.addChild(spare.pop(), Pivot.BottomRight, 0.0, False)\n"
        "        free.addChild(spare.pop(), Pivot.BottomRight, 0.0, False)\n"
        "corner[1].signalPositionChange.connect(swap)\n"
        "free.setSizeRequest(150.0, 120.0)\n"
        "assert corner[3].parent() is None and free.getNumChilds() == 5\n"
        "for w in children(free):\n"
        "    assert rect(w.windowRect())[2:] == (150, 120), rect(w.windowRect())\n"
        // A layer that grows takes another one in and lets one go.
        "layered = [spare.pop() for _ in range(3)]\n"
        "for i, w in enumerate(layered):\n"
        "    layers.addChild(w, float(i))\n"
        "def relayer():\n"
        "    if layered[0].parent() is not None:\n"
        "        layered[0].unparent()\n"
        "        layered.append(spare.pop())\n"
        "        layers.addChild(layered[-1], 5.0)\n"
        "layered[2].signalSizeChange.connect(relayer)\n"
        "layers.setSizeRequest(60.0, 40.0)\n"
        "assert layered[0].parent() is None and len(layered) == 4\n"
        "for w in layered[1:]:\n"
        "    assert rect(w.windowRect()) == (0, 0, 60, 40), rect(w.windowRect())\n");
    // The two children packed at first and the three that the handler added.
    EXPECT_EQ(pRow->getNumChilds(), 5u);
    // Three layers, less the one let go, plus the one taken in.
    EXPECT_EQ(pLayers->getNumChilds(), 3u);
}

} // namespace
