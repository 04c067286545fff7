// The engine-log page: its line format, the records it refuses, the level
// boxes that filter it, records from another thread, and the bound on what
// it keeps however many records arrive.
#include "GuiTestSupport.h"

#include "gui/Checkbox.h"
#include "gui/EngineLogDump.h"
#include "gui/LogDump.h"
#include "gui/Skin.h"
#include "gui/ToggleButton.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using Gui::EngineLogDump;

// The page's current text as a std::string, which gives the tests find and ends_with.
std::string Shown(const EngineLogDump& dump)
{
    return std::string(dump.textPage()->text().View());
}

TEST(EngineLogDump, LinesCarryLevelTimeTextAndSourceAndOverlongTextsAreRefused)
{
    // Level names are padded to nine characters, so "Warning" gets two spaces and "Critical" one,
    // and the colons line up.
    EXPECT_EQ(EngineLogDump::formatLine(3, "21:49:08", "naval\\hull", 42, "leak"),
              "Warning  : 21:49:08 - \"leak\" (naval\\hull:42)\n");
    // Quotes inside the text are not escaped, and a negative line number is printed as it is.
    EXPECT_EQ(EngineLogDump::formatLine(5, "t", "f", -1, "a\"b"), "Critical : t - \"a\"b\" (f:-1)\n");

    RefPtr<EngineLogDump> dump = EngineLogDump::create();
    // The limit is exclusive: a text of exactly kLongestText characters is dropped whole, not cut,
    // while one character fewer passes. That is why one record is counted after two writes.
    dump->Write(4, "t", "f", 1, StringA(std::string(EngineLogDump::kLongestText, 'x').c_str()), 0);
    dump->Write(4, "t", "f", 2, StringA(std::string(EngineLogDump::kLongestText - 1, 'y').c_str()), 0);
    dump->takeRecords();
    EXPECT_EQ(dump->recordCount(), 1u);
    EXPECT_EQ(Shown(*dump).find('x'), std::string::npos);
    EXPECT_NE(Shown(*dump).find(std::string(EngineLogDump::kLongestText - 1, 'y')), std::string::npos);
}

TEST(EngineLogDump, LevelBoxesChooseTheLinesShownInArrivalOrder)
{
    RefPtr<EngineLogDump> dump = EngineLogDump::create();
    for (int level = 0; level < EngineLogDump::kLevels; ++level)
        dump->Write(level, "t", "f", level, StringA(("L" + std::to_string(level)).c_str()), 0);
    EXPECT_EQ(Shown(*dump), "") << "records wait for the GUI's thread";
    dump->takeRecords();
    // Built with formatLine, whose format has its own test, so a mismatch here points to the
    // choice or the order of the lines.
    std::string all;
    for (int level = 0; level < EngineLogDump::kLevels; ++level)
        all += EngineLogDump::formatLine(level, "t", "f", level, "L" + std::to_string(level));
    EXPECT_EQ(Shown(*dump), all);

    // The boxes' looks and their names' style are the skin's.
    EXPECT_TRUE(Gui::Skin::getInstance().hasFamily("Hud3.StaticPanel.SimpleButton"));
    EXPECT_TRUE(Gui::Skin::getInstance().hasSprite("Hud3.StaticPanel.SimpleButton.Down"));

    // A click on the Error box hides the errors, already shown or coming.
    Gui::ToggleButton& error = *dump->levelBox(4)->getToggleButton();
    // Emitting the signal stands for the click, so the box needs no layout and no pointer
    // position.
    error.signalClick.emit();
    EXPECT_FALSE(dump->isLevelShown(4));
    dump->Write(4, "t", "f", 9, "later error", 0);
    dump->Write(2, "t", "f", 9, "later notice", 0);
    dump->takeRecords();
    const std::string shown = Shown(*dump);
    EXPECT_EQ(shown.find("L4"), std::string::npos);
    EXPECT_EQ(shown.find("later error"), std::string::npos);
    EXPECT_TRUE(shown.ends_with(EngineLogDump::formatLine(2, "t", "f", 9, "later notice")));

    error.signalClick.emit();
    EXPECT_TRUE(dump->isLevelShown(4));
    // Hiding filters the page only. The error written while its level was hidden was kept, and it
    // comes back at its place before the later notice.
    EXPECT_EQ(Shown(*dump), all + EngineLogDump::formatLine(4, "t", "f", 9, "later error") +
                                EngineLogDump::formatLine(2, "t", "f", 9, "later notice"));
    dump->showLevel(0, false);
    EXPECT_FALSE(dump->levelBox(0)->isDown()) << "the box follows";
    EXPECT_EQ(Shown(*dump).find("L0"), std::string::npos);
}

TEST(EngineLogDump, RecordsFromAnotherThreadArriveWhenTaken)
{
    RefPtr<EngineLogDump> dump = EngineLogDump::create();
    std::thread writer([&dump] {
        for (int i = 0; i < 500; ++i)
            dump->Write(1, "t", "sound", i, "tick", 0);
    });
    // These takes may run while the writer is still writing. How many records each one finds
    // depends on scheduling, so nothing is checked until the join.
    for (int i = 0; i < 50; ++i)
        dump->takeRecords();
    writer.join();
    // After the join the 500 writes are complete, and this take collects those that came after the
    // loop's last one.
    dump->takeRecords();
    EXPECT_EQ(dump->recordCount(), 500u);
}

TEST(EngineLogDump, AMillionFilteredRecordsKeepItBounded)
{
    RefPtr<EngineLogDump> dump = EngineLogDump::create();
    dump->showLevel(0, false);
    const StringA text(std::string(100, 'd').c_str());
    size_t mostRecords = 0;
    for (int i = 0; i < 1000000; ++i) {
        dump->Write(0, "21:49:08", "core\\debug", i, text, 0);
        // Takes happen at i = 999, 1999 and so on up to 999999, so the last record is taken too
        // and no write is left waiting after the loop.
        if (i % 1000 == 999) {
            dump->takeRecords();
            mostRecords = std::max(mostRecords, dump->recordCount());
            ASSERT_LE(dump->recordBytes(), EngineLogDump::kKeptRecordBytes);
        }
    }
    // Each text is 100 characters long, so the bound divided by 100 is the count that would fit if
    // the texts alone took space. Staying below it shows that a record is charged for more than
    // its text.
    EXPECT_LT(mostRecords, EngineLogDump::kKeptRecordBytes / 100);
    EXPECT_EQ(Shown(*dump), "");

    // The newest records are the ones kept: shown again, they end the page.
    dump->showLevel(0, true);
    EXPECT_TRUE(Shown(*dump).ends_with("(core\\debug:999999)\n"));
    // The page's text has a bound of its own, apart from the one on the records.
    EXPECT_LE(dump->textPage()->text().GetLength(), Gui::LogDump::kKeptBytes);
}

} // namespace
