// The list container: entries as tall as asked or as the list, the scroll
// range they give, selection with its refusals, highlight and disabled
// looks, the wheel, layouts scrolling back to the top, index checks, and
// entries rebuilt from a layout file.
#include "GuiTestSupport.h"

#include "LogCapture.h"

#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::ListContainer;

// The entries' looks are told apart by the name of the bitmap on their background: plain, selected
// and highlighted.
const char* const kEntry = "NewMenu.ListControl.Entry.BgImage";
const char* const kSelected = "NewMenu.ListControl.Entry.SelImage";
const char* const kHighlight = "NewMenu.ListControl.Entry.HighlightImage";

// A list 30 wide and 20 high, laid out once.
RefPtr<ListContainer> SizedList()
{
    RefPtr<ListContainer> list = ListContainer::create();
    list->setSizeRequest(30, 20);
    return list;
}

// The index must be that of an existing entry, since the result of entryAt is used at once.
StringA BitmapOf(const ListContainer& list, uint32_t index)
{
    return list.entryAt(index)->background->getBitmap();
}

} // namespace

TEST(ListContainer, EntriesTakeTheListsHeightAfterALayoutAndGiveTheScrollRange)
{
    RefPtr<ListContainer> list = SizedList();
    EXPECT_FLOAT_EQ(list->getDefaultEntryHeight(), 20.0f);
    // A height of -1 asks for the default, which is the list's own height of 20. The call returns
    // the index of the first entry it adds, so pushing none to a list of three gives 3.
    EXPECT_EQ(list->pushEntries(3, -1), 0u);
    EXPECT_EQ(list->getEntriesCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list->getEntryCont(i)->size().y, 20.0f);
        EXPECT_FLOAT_EQ(list->getEntryCont(i)->windowRect().top, 20.0f * float(i));
        EXPECT_FLOAT_EQ(list->getEntryCont(i)->size().x, list->getClientWidth());
    }
    EXPECT_FLOAT_EQ(list->getAllEntriesHeight(), 60.0f);
    Gui::VScrollBar& bar = *list->getVScrollBar();
    // The entries' 60 less the 20 that are visible, plus a slack of 0.001.
    EXPECT_FLOAT_EQ(bar.getRangeMax(), 40.001f);
    EXPECT_FLOAT_EQ(bar.getIncrement(), 5.0f);

    // No entries added, but the step is reset all the same.
    bar.setIncrement(1.0f);
    EXPECT_EQ(list->pushEntries(0, 4), 3u);
    EXPECT_EQ(list->getEntriesCount(), 3u);
    EXPECT_FLOAT_EQ(bar.getIncrement(), 5.0f);

    // Room and place of the bar: the client area leaves it the stroke and the bar.
    EXPECT_FLOAT_EQ(list->getClientWidth(), 30.0f - (1.3f + 2 * 0.4f));
    EXPECT_FLOAT_EQ(bar.windowRect().left, list->leftBorderWidth() + list->getClientWidth() + 0.2f);
}

TEST(ListContainer, EntriesOfMixedHeightsFollowOneAnotherWithoutGaps)
{
    // As a table pushes its groups: a thin stripe, a name row, a stripe,
    // then the group's rows, some at once.
    RefPtr<ListContainer> list = SizedList();
    const float heights[] = {0.6f, 3.0f, 0.6f, 3.0f, 3.0f, 3.0f, 0.6f, 3.0f};
    for (const uint32_t i : {0u, 1u, 2u, 3u})
        list->pushEntries(1, heights[i]);
    // One call adds entries 4 and 5, so the pushes match the table of heights although there are
    // fewer calls than heights.
    list->pushEntries(2, 3.0f);
    list->pushEntries(1, 0.6f);
    list->pushEntries(1, 3.0f);
    float top = 0.0f;
    for (uint32_t i = 0; i < 8; ++i) {
        // Tops are compared with a running sum of the heights. Values such as 0.6 are not exact as
        // floats and the error adds up, hence the tolerance.
        EXPECT_NEAR(list->getEntryCont(i)->windowRect().top, top, 1e-4f) << i;
        EXPECT_NEAR(list->getEntryCont(i)->size().y, heights[i], 1e-4f) << i;
        top += heights[i];
    }
    EXPECT_NEAR(list->getAllEntriesHeight(), top, 1e-4f);
}

TEST(ListContainer, EntriesThatFitExactlyLeaveOnlyTheSlackToScroll)
{
    RefPtr<ListContainer> list = SizedList();
    // Four entries of 5 fill the height of 20 exactly, which leaves 20 - 20 + 0.001. An emptied
    // list has the same range, so the maximum does not go below the minimum when there is less to
    // show than room.
    list->pushEntries(4, 5);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getRangeMin(), 0.0f);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getRangeMax(), 0.001f);

    list->clearEntries();
    EXPECT_EQ(list->getEntriesCount(), 0u);
    EXPECT_EQ(list->getCurrentEntryIdx(), -1);
    EXPECT_FLOAT_EQ(list->getAllEntriesHeight(), 0.0f);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getRangeMax(), 0.001f);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getIncrement(), 0.5f);
}

TEST(ListContainer, TheWheelScrollsTheEntriesAndEveryLayoutScrollsBackToTheTop)
{
    RefPtr<ListContainer> list = SizedList();
    list->pushEntries(10, 5);
    list->sendWheel(2);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getValue(), 5.0f);
    // The entries move up by the bar's value, so their container starts above the visible area.
    EXPECT_FLOAT_EQ(list->entriesContainer()->windowRect().top, -5.0f);
    list->disableWheel(true);
    // The same turn of the wheel as before, now without effect on the bar.
    list->sendWheel(2);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getValue(), 5.0f);

    // The new height resets the bar to the top and gives the range 50 - 25 + 0.001. The entries
    // keep the 5 they were pushed with; only the default for new ones follows the list.
    list->setSizeRequest(30, 25);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(list->entriesContainer()->windowRect().top, 0.0f);
    EXPECT_FLOAT_EQ(list->getVScrollBar()->getRangeMax(), 25.001f);
    EXPECT_FLOAT_EQ(list->getDefaultEntryHeight(), 25.0f);

    // Without scrolling the bar's room goes to the entries.
    list->disableScroll();
    EXPECT_FALSE(list->getVScrollBar()->visibleFlag());
    // Only the two borders of 0.4 are taken off now, which leaves 29.2.
    EXPECT_FLOAT_EQ(list->getClientWidth(), 30.0f - 2 * 0.4f);
}

TEST(ListContainer, SelectionIsRefusedSilentlyForDisabledMissingOrSwitchedOffEntries)
{
    struct Case {
        const char* name;
        uint32_t index;
        bool disable;
        bool selectOff;
    };
    // Entry 1 exists in the two cases that set a flag, so only the flag can be the reason for the
    // refusal there.
    const Case cases[] = {
        {"disabled entry", 1, true, false},
        {"at the count", 3, false, false},
        {"far past the count", 1000, false, false},
        {"selection switched off", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<ListContainer> list = SizedList();
        list->pushEntries(3, 5);
        // Entry 0 is selected before the signal is connected, so the counter sees only the refused
        // call. The entry must come out of it still selected, in number and in look.
        list->selEntry(0);
        int signals = 0;
        list->signalSelectEntry.connect([&] { ++signals; });
        if (c.disable)
            list->disableEntry(1, true);
        list->enableSelect(!c.selectOff);
        list->selEntry(c.index);
        EXPECT_EQ(list->getCurrentEntryIdx(), 0);
        EXPECT_EQ(signals, 0);
        EXPECT_EQ(BitmapOf(*list, 0), StringA(kSelected));
    }
    RefPtr<ListContainer> empty = SizedList();
    // Index 0 equals the count of an empty list and is refused as well.
    empty->selEntry(0);
    EXPECT_EQ(empty->getCurrentEntryIdx(), -1);
}

TEST(ListContainer, AClickSelectsAndTheLooksFollowHighlightAndSelection)
{
    RefPtr<ListContainer> list = SizedList();
    list->pushEntries(3, 5);
    int signals = 0;
    list->signalSelectEntry.connect([&] { ++signals; });
    // The release alone selects the entry; no press is sent before it.
    list->getEntryCont(0)->send(Gui::WidgetEvent::LButtonRelease);
    EXPECT_EQ(list->getCurrentEntryIdx(), 0);
    EXPECT_EQ(signals, 1);

    // The selected entry keeps its look when highlighted, and shows the
    // highlight once another is selected.
    list->highlightEntry(0, true);
    EXPECT_EQ(BitmapOf(*list, 0), StringA(kSelected));
    list->highlightEntry(2, true);
    EXPECT_EQ(BitmapOf(*list, 2), StringA(kHighlight));
    list->getEntryCont(1)->send(Gui::WidgetEvent::LButtonRelease);
    EXPECT_EQ(BitmapOf(*list, 0), StringA(kHighlight));
    EXPECT_EQ(BitmapOf(*list, 1), StringA(kSelected));
    list->selEntry(1);
    // One signal for each of the two clicks and one for this repeated call.
    EXPECT_EQ(signals, 3) << "selecting it again signals again";

    // The new image reaches the selected entry at once and leaves the highlighted one as it is.
    list->setSelectionImage("ListBox.SelectedRow");
    EXPECT_EQ(BitmapOf(*list, 1), StringA("ListBox.SelectedRow"));
    EXPECT_EQ(BitmapOf(*list, 2), StringA(kHighlight));
    list->highlightEntry(2, false);
    EXPECT_EQ(BitmapOf(*list, 2), StringA()) << "the plain look is now none";
}

TEST(ListContainer, EntryOperationsRefuseAnIndexPastTheCount)
{
    testsupport::LogCapture log;
    RefPtr<ListContainer> list = SizedList();
    list->highlightEntry(0, true); // no entries: nothing, and nothing to say
    EXPECT_FALSE(log.Contains("refused"));

    list->pushEntries(2, 5);
    // The caller's content: a container whose first child is the text.
    RefPtr<Gui::GenericContainer> content = Gui::GenericContainer::create();
    RefPtr<Gui::Label> text = Gui::Label::create();
    content->addChild(text.Get(), {0, 0}, 0, false);
    // The content is put into the entry beside its background, and the colour call has to find the
    // text through it.
    list->getEntryCont(1)->addChild(content.Get(), {0, 0}, 1, false);
    list->setEntryTextColour(1, true);
    // Opaque black for true, opaque white for false.
    EXPECT_EQ(text->getColor(), 0xFF000000u);
    list->setEntryTextColour(1, false);
    EXPECT_EQ(text->getColor(), 0xFFFFFFFFu);
    list->setEntryTextColour(0, true); // an entry without content

    // Index 2 is the first one past the two entries, so it catches a comparison that is off by
    // one.
    for (uint32_t index : {2u, 3u, 100000u}) {
        SCOPED_TRACE(index);
        list->highlightEntry(index, true);
        list->disableEntry(index, true);
        list->setEntryTextColour(index, true);
    }
    EXPECT_TRUE(log.Contains("List entry 2 refused: the list has 2"));
    EXPECT_TRUE(log.Contains("List entry 100000 refused"));
    // A refused index must not land on another entry.
    EXPECT_FALSE(list->entryAt(0)->highlighted || list->entryAt(1)->highlighted);
    EXPECT_FALSE(list->entryAt(0)->disabled || list->entryAt(1)->disabled);
}

TEST(ListContainer, EntriesReadFromALayoutFileAreRebuiltAndSelectable)
{
    RefPtr<ListContainer> list = SizedList();
    list->pushEntries(3, 5);
    list->selEntry(2);
    const StringA saved = list->SaveToString();
    EXPECT_NE(std::string(saved.c_str()).find("all_entries_cont"), std::string::npos);

    RefPtr<ListContainer> loaded = SizedList();
    loaded->LoadFromString(saved.c_str());
    // The loaded list had no entries of its own, so the count and the selection both come from the
    // text.
    ASSERT_EQ(loaded->getEntriesCount(), 3u);
    EXPECT_EQ(loaded->getCurrentEntryIdx(), 2);
    // The container read from the text must take its place under the viewport, or the entries
    // would neither show nor scroll.
    EXPECT_EQ(loaded->entriesContainer()->parentContainer(), loaded->viewport());
    // Clicking shows that the rebuilt entries are connected again and that the list reaches their
    // backgrounds: entry 1 takes the selected look and entry 2 goes back to the plain one.
    loaded->getEntryCont(1)->send(Gui::WidgetEvent::LButtonRelease);
    EXPECT_EQ(loaded->getCurrentEntryIdx(), 1);
    EXPECT_EQ(BitmapOf(*loaded, 1), StringA(kSelected));
    EXPECT_EQ(BitmapOf(*loaded, 2), StringA(kEntry));
}
