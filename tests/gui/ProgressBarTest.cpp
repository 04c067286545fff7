// Progress bars: the value kept in the range (also when the range shrinks),
// the indicator filling horizontal bars from the left and vertical ones from
// the bottom, the skin names, and the text of horizontal bars. The
// two-image bar and the common box.
#include "GuiTestSupport.h"

#include "gui/Box.h"
#include "gui/CommonBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "gui/ProgressBar.h"
#include "gui/Sprite.h"

#include <gtest/gtest.h>

#include <string>

using guitest::ExpectRect;

namespace progress_bars {

// The default width of 100 matches the default range of 0 to 100, so in the tests below the
// indicator's width in units equals the bar's value unless size or range is changed.
RefPtr<Gui::HProgressBar> HorizontalBar(float width = 100.0f, float height = 10.0f)
{
    RefPtr<Gui::HProgressBar> bar = Gui::HProgressBar::create();
    bar->setSizeRequest(width, height);
    return bar;
}

RefPtr<Gui::VProgressBar> VerticalBar()
{
    RefPtr<Gui::VProgressBar> bar = Gui::VProgressBar::create();
    bar->setSizeRequest(10.0f, 100.0f);
    return bar;
}

TEST(ProgressBar, ANewBarIsEmptyOverItsWholeInnerArea)
{
    RefPtr<Gui::HProgressBar> bar = HorizontalBar();
    EXPECT_FLOAT_EQ(bar->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(bar->getMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(bar->getMaximum(), 100.0f);
    ExpectRect(bar->getInnerArea()->globalRect(), {0, 0, 100, 10});
    EXPECT_FLOAT_EQ(bar->getIndicator()->size().x, 0.0f);
    EXPECT_EQ(std::string(bar->getLabel()->getText().c_str()), " ");
    EXPECT_EQ(bar->getLabel()->getPivot(), Gui::_PIVOT::Center);
}

TEST(ProgressBar, SetValueClampsAndOnlyAChangeMovesTheIndicator)
{
    struct Case {
        const char* name;
        float start, set, value;
        bool update;
    };
    // start is set first, then set; value is what must remain. The last row shows that clamping
    // comes before the comparison: 150 becomes 100, which equals the current value, so nothing is
    // laid out.
    const Case cases[] = {
        {"inside", 30, 50, 50, true},
        {"above the maximum", 30, 150, 100, true},
        {"below the minimum", 30, -5, 0, true},
        {"the current value", 30, 30, 30, false},
        {"clamped to the current value", 100, 150, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Gui::HProgressBar> bar = HorizontalBar();
        bar->setValue(c.start);
        // Spoil the indicator: only an update lays it out again.
        bar->getIndicator()->setSizeRequest(1.0f, 1.0f);
        bar->setValue(c.set);
        EXPECT_FLOAT_EQ(bar->getValue(), c.value);
        // An update restores the spoiled indicator to the value's width and the bar's full height
        // of 10; without one it keeps the 1 by 1 set above, which tells a skipped update from one
        // with the same result.
        EXPECT_FLOAT_EQ(bar->getIndicator()->size().x, c.update ? c.value : 1.0f);
        EXPECT_FLOAT_EQ(bar->getIndicator()->size().y, c.update ? 10.0f : 1.0f);
    }
}

TEST(ProgressBar, AHorizontalBarFillsFromTheLeftAndFollowsAResize)
{
    RefPtr<Gui::HProgressBar> bar = HorizontalBar();
    bar->setValue(50.0f);
    ExpectRect(bar->getIndicator()->windowRect(), {0, 0, 50, 10});
    // Half of 200 is 100: the share of the range is kept and the indicator's width is worked out
    // again without another setValue.
    bar->setSizeRequest(200.0f, 6.0f);
    ExpectRect(bar->getIndicator()->windowRect(), {0, 0, 100, 6});
}

TEST(ProgressBar, AVerticalBarFillsFromTheBottomKeepingItsOrder)
{
    RefPtr<Gui::VProgressBar> bar = VerticalBar();
    Gui::Image& indicator = *bar->getIndicator();
    std::vector<std::string> order;
    indicator.signalSizeChange.connect([&] { order.push_back("size"); });
    indicator.signalPositionChange.connect([&] { order.push_back("move"); });

    struct Step {
        float value, top;
        const char* first;
    };
    // Growing sizes first, shrinking moves first.
    const Step steps[] = {{70, 30, "size"}, {90, 10, "size"}, {40, 60, "move"}};
    // The steps run on one bar, each starting from the last value. The top is 100 minus the value,
    // so 70 gives 30, and the bottom stays at 100.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        // Drops the signals of the step before, so that front() is the first one sent by this
        // setValue. Only that first one is checked; what follows it is left open.
        order.clear();
        bar->setValue(step.value);
        ExpectRect(indicator.windowRect(), {0, step.top, 10, 100});
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front(), step.first);
    }
}

TEST(ProgressBar, ARangeKeepsTheValueInsideAndAnEmptyRangeIsFull)
{
    RefPtr<Gui::HProgressBar> bar = HorizontalBar();
    bar->setValue(70.0f);
    // A lower maximum takes the value down with it: the indicator never
    // reaches past the bar.
    bar->setRange(40.0f);
    EXPECT_FLOAT_EQ(bar->getMaximum(), 40.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 40.0f);
    ExpectRect(bar->getIndicator()->windowRect(), {0, 0, 100, 10});
    // The value lowered to 40 is not raised again to the earlier 70. 40 of 80 fills half, 50 units
    // of the 100 wide bar.
    bar->setRange(80.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 40.0f);
    EXPECT_FLOAT_EQ(bar->getIndicator()->size().x, 50.0f);

    // A negative maximum gives 0..0: nothing is left over, whatever the value.
    bar->setRange(-10.0f);
    EXPECT_FLOAT_EQ(bar->getMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(bar->getMaximum(), 0.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.0f);
    // With a range of 0 the share would be 0 divided by 0; the expected result is a full
    // indicator, not an undefined width.
    ExpectRect(bar->getIndicator()->windowRect(), {0, 0, 100, 10});
}

TEST(ProgressBar, SkinNamesFollowTheFamilyAndTheOrientation)
{
    struct Case {
        bool vertical;
        const char* family;
        const char* background;
        const char* icon;
    };
    const Case cases[] = {
        {false, "", "ProgressBar.Horizontal.Background", "ProgressBar.Horizontal.Progress.Icon"},
        {true, "", "ProgressBar.Vertical.Background", "ProgressBar.Vertical.Progress.Icon"},
        {false, "Loading.ProgressBar", "Loading.ProgressBar.Horizontal.Background",
         "Loading.ProgressBar.Horizontal.Progress.Icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        RefPtr<Gui::ProgressBar> bar;
        if (c.vertical)
            bar = VerticalBar();
        else
            bar = HorizontalBar();
        // Half filled before the skin is applied, so an indicator resized by its new sprite would
        // no longer measure 50 along its bar.
        bar->setValue(50.0f);
        bar->applySkin(c.family);
        // An empty family falls back to ProgressBar, which the other names then use as their
        // prefix.
        EXPECT_EQ(std::string(bar->getFamily().c_str()), *c.family ? c.family : "ProgressBar");
        EXPECT_EQ(std::string(bar->getBackground()->getBitmap().c_str()), c.background);
        EXPECT_EQ(std::string(bar->getIndicator()->getBitmap().c_str()), c.icon);
        // The new sprites do not undo the indicator's layout.
        EXPECT_FLOAT_EQ(c.vertical ? bar->getIndicator()->size().y : bar->getIndicator()->size().x, 50.0f);
    }
}

TEST(ProgressBar, OnlyHorizontalBarsShowAText)
{
    RefPtr<Gui::HProgressBar> horizontal = HorizontalBar(60.0f, 8.0f);
    // Hidden first, so that setText has something to show: the counter proves it made the label
    // visible and sent the signal exactly once.
    horizontal->getLabel()->hide();
    int shown = 0;
    horizontal->getLabel()->signalShow.connect([&] { ++shown; });
    horizontal->setText("Loading textures...");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(horizontal->getLabel()->visibleFlag());
    EXPECT_EQ(std::string(horizontal->getLabel()->getText().c_str()), "Loading textures...");
    // The label is as wide as the bar, so centred at 30 with half its 60 on either side its left
    // edge comes to 0.
    EXPECT_FLOAT_EQ(horizontal->getLabel()->size().x, 60.0f);
    EXPECT_FLOAT_EQ(horizontal->getLabel()->size().y, 8.0f);
    // Centred over the bar.
    EXPECT_FLOAT_EQ(horizontal->getLabel()->globalRect().left, 0.0f);

    RefPtr<Gui::VProgressBar> vertical = VerticalBar();
    vertical->setText("50 %");
    // The vertical bar has a label as well, but the call leaves its initial space in place.
    EXPECT_EQ(std::string(vertical->getLabel()->getText().c_str()), " ");
}

TEST(PBar2, TheFrontImageTakesTheScalersShareUnclamped)
{
    RefPtr<Gui::PBar2> bar = Gui::PBar2::create(0xFF102030, 0xFF405060, 200.0f, 10.0f);
    // The smart pointer must hold the only reference; a higher count would mean an extra one that
    // this pointer does not release.
    EXPECT_EQ(bar->GetRefCount(), 1);
    EXPECT_FLOAT_EQ(bar->getScaler(), 1.0f);
    EXPECT_FLOAT_EQ(bar->size().x, 200.0f);
    EXPECT_FLOAT_EQ(bar->size().y, 10.0f);
    Gui::Image& back = *bar->getBackImage();
    Gui::Image& front = *bar->getFrontImage();
    EXPECT_EQ(back.getColor(), 0xFF102030u);
    EXPECT_EQ(front.getColor(), 0xFF405060u);
    // Each image draws a private copy of the green sprite, both anchored at
    // the middle of the left edge, the front one drawn last.
    EXPECT_TRUE(back.ownsSprite());
    EXPECT_TRUE(front.ownsSprite());
    EXPECT_NE(back.getSprite(), front.getSprite());
    EXPECT_EQ(back.getPivot(), Gui::_PIVOT::MiddleLeft);
    EXPECT_EQ(front.getPivot(), Gui::_PIVOT::MiddleLeft);
    EXPECT_EQ(bar->getChild(0), &back);
    EXPECT_EQ(bar->getChild(1), &front);

    struct Step {
        float scaler, expected, frontWidth;
    };
    // Front width is the scaler times the bar's 200: 0.5 gives 100, and 1.5 gives 300, past the
    // bar's right edge, because nothing limits the scaler to 1.
    const Step steps[] = {
        {0.5f, 0.5f, 100.0f},
        {1.5f, 1.5f, 300.0f},
        {1.5f + 0.0000005f, 1.5f, 300.0f}, // below the step: ignored
        {0.0f, 0.0f, 0.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scaler);
        bar->setScaler(step.scaler);
        EXPECT_FLOAT_EQ(bar->getScaler(), step.expected);
        EXPECT_FLOAT_EQ(front.size().x, step.frontWidth);
        EXPECT_FLOAT_EQ(front.size().y, 10.0f);
        ExpectRect(back.windowRect(), {0, 0, 200, 10});
    }

    bar->setColor(0xFFFF0000, 0xFF0000FF);
    EXPECT_EQ(back.getColor(), 0xFFFF0000u);
    EXPECT_EQ(front.getColor(), 0xFF0000FFu);
}

TEST(PBar2, AResizeAndAFileReadLayTheImagesOutAgain)
{
    RefPtr<Gui::PBar2> bar = Gui::PBar2::create(0xFF00FF00, 0xFFFFFFFF, 20.0f, 4.0f);
    bar->setScaler(0.25f);
    bar->setSizeRequest(80.0f, 6.0f);
    EXPECT_FLOAT_EQ(bar->getBackImage()->size().x, 80.0f);
    EXPECT_FLOAT_EQ(bar->getFrontImage()->size().x, 20.0f);
    EXPECT_FLOAT_EQ(bar->getFrontImage()->size().y, 6.0f);

    RefPtr<Gui::PBar2> loaded = Gui::PBar2::create();
    // The file gives a right edge of 40, a bottom of 2 and a scaler of 0.75, hence a front image
    // 30 wide; without a fresh layout after reading, the images would not fit these values.
    loaded->LoadFromString("<root><right val=\"40\"/><bottom val=\"2\"/><scaler val=\"0.75\"/></root>");
    EXPECT_FLOAT_EQ(loaded->getScaler(), 0.75f);
    EXPECT_FLOAT_EQ(loaded->getFrontImage()->size().x, 30.0f);
    EXPECT_FLOAT_EQ(loaded->getBackImage()->size().y, 2.0f);
    // The images are the bar's own: they are not written as children.
    const std::string saved = loaded->SaveToString().c_str();
    EXPECT_NE(saved.find("scaler"), std::string::npos);
    EXPECT_EQ(saved.find("cell"), std::string::npos) << saved;
    EXPECT_EQ(loaded->getNumChilds(), 2u);
}

TEST(CommonBox, ItemsGatherInOneRowKeptAsTheLastCell)
{
    RefPtr<Gui::CommonBox> box = Gui::CommonBox::create();
    EXPECT_EQ(box->getNumChilds(), 0u) << "the row joins with the first item";
    // The array keeps its own references, so the items can still be examined after the box has let
    // them go.
    RefPtr<Gui::Widget> items[] = {guitest::SizedWidget(5, 2), guitest::SizedWidget(6, 3), guitest::SizedWidget(7, 4)};
    box->addItem(items[0].Get(), 1, 0, 1, 0);
    // Something packed into the column by other means goes above the row.
    RefPtr<Gui::Widget> header = guitest::SizedWidget(10, 1);
    // Packed after the row is already in the column, yet expected at index 0: the row must be the
    // last cell again once further items have come.
    box->packEnd(header.Get(), false, Gui::Box::Shrink, 0, 0);
    box->addItem(items[1].Get(), 1, 0, 1, 0);
    box->addItem(items[2].Get(), 1, 2, 1, 2);

    ASSERT_EQ(box->getNumChilds(), 2u);
    EXPECT_EQ(box->getChild(0), header.Get());
    Gui::HBox* pRow = box->getRow();
    EXPECT_EQ(box->getChild(1), pRow);
    ASSERT_EQ(pRow->getNumChilds(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pRow->getChild(i), items[i].Get());
    // This is the row's own cell in the column, not an item's cell. The first two items passed 0
    // and the third 2, so adding an item also updates the row's padding.
    EXPECT_FLOAT_EQ(box->cellAt(1)->padBefore, 2.0f);

    // The raw row pointer is read after clear, so the row has to outlive its removal: it is
    // emptied and taken out of the column, but not destroyed.
    box->clear();
    EXPECT_EQ(pRow->getNumChilds(), 0u);
    EXPECT_EQ(pRow->parentContainer(), nullptr);
    EXPECT_FALSE(items[0]->parentContainer());
}

} // namespace progress_bars
