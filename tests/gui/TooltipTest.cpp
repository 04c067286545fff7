// Tooltip windows on the real graphics API with the game's skin and an
// injected clock: the record's text wrapped at its width over the default
// background, the bin's placement on the tooltip layer near the cursor, the
// profile's delay before anything is drawn, and clicks that pass through.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"
#include "TempDir.h"

#include "config/ProfileManager.h"
#include "gui/Bin.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Skin.h"
#include "gui/TooltipWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Gui::TooltipWnd;
using guitest::GuiDeviceFixture;

// Must be wider than 20 units in the tooltip style, or the wrapping cases would have nothing to
// wrap.
constexpr const char* kLongText = "Open fire on the nearest enemy ship with every gun that bears on it";

// Sets up a skin with two tooltip records, "Fire" and "FireAll", and a tooltip layer of 100 x 100
// units. Widgets find the layer through a query signal, which the fixture answers with its own
// one. Time stands still until a test sets the clock.
class Tooltips : public GuiDeviceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base returns from the base function only, so it is checked here
        // before the device is used.
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        const auto path = m_dir.write("tooltips.xml", std::string("<tooltips><record><id>Fire</id><value>Fire")
                                                          + "</value></record><record><id>FireAll</id><value>" +
                                                          kLongText + "</value></record></tooltips>");
        ASSERT_TRUE(Gui::Skin::getInstance().loadTooltips(path.string().c_str()));
        m_layer = Gui::TooltipGenCont::create();
        m_layer->setSizeRequest(100.0f, 100.0f);
        // The slot captures the fixture, so the link must be cut before the fixture goes away;
        // TearDown does that first, ahead of releasing the layer.
        m_layerLink = Gui::tooltipLayerQuery().connect([this] { return m_layer.Get(); });
    }
    void TearDown() override
    {
        m_layerLink.disconnect();
        m_layer = nullptr;
        // One test writes its delay into the current profile. Dropping the manager keeps that
        // setting out of the tests that follow.
        CProfileManager::DestroyInstance();
        GuiDeviceFixture::TearDown();
    }

    // The size of the text on one line in the label's own style. The tests compare against this
    // instead of fixed numbers, so they do not depend on the font's exact widths.
    static float2 Measured(const Gui::Label& label, const char* text)
    {
        return Gui::Renderer::measuring().measureText(*label.paragraphStyle(), text, Gui::Renderer::kUnlimitedWidth);
    }
    // The margin is the total for both sides, not for each: with the label centred, half of it
    // lies on either side. The last two checks compare those gaps, so a label pushed into a corner
    // fails even when the sizes are right.
    static void ExpectWindowHoldsItsLabelPlusTheMargin(const TooltipWnd& window)
    {
        const float2 label = window.getLabel()->size();
        EXPECT_FLOAT_EQ(window.size().x, label.x + TooltipWnd::kMargin);
        EXPECT_FLOAT_EQ(window.size().y, label.y + TooltipWnd::kMargin);
        // The background covers the window exactly, the label lies centred.
        guitest::ExpectRect(window.getBackground()->globalRect(), window.globalRect());
        const Gui::Rect outer = window.globalRect();
        const Gui::Rect inner = window.getLabel()->globalRect();
        EXPECT_FLOAT_EQ(inner.left - outer.left, outer.right - inner.right);
        EXPECT_FLOAT_EQ(inner.top - outer.top, outer.bottom - inner.bottom);
    }
    // A bin inside a panel, as a screen holds it: only a bin with a parent
    // takes its tooltip off the layer.
    RefPtr<Gui::Bin> PanelBin(const char* tooltipId)
    {
        // The panel is kept in a member because the bin needs its parent after this function has
        // returned. A second call replaces the panel of the first.
        m_panel = Gui::GenericContainer::create();
        RefPtr<Gui::Bin> bin = Gui::Bin::create();
        bin->setSizeRequest(10.0f, 5.0f);
        m_panel->addChild(bin.Get(), {10.0f, 10.0f}, 0.0f, true);
        bin->setTooltip(tooltipId);
        return bin;
    }

    testsupport::TempDir m_dir;
    RefPtr<Gui::TooltipGenCont> m_layer;
    RefPtr<Gui::GenericContainer> m_panel;
    sigc::connection m_layerLink;
    guitest::RealTimeClock m_clock;
};

TEST_F(Tooltips, AnUnknownIdShowsAnEmptyLabelOverTheDefaultBackground)
{
    const Gui::Skin& skin = Gui::Skin::getInstance();
    RefPtr<Gui::Widget> owner = Gui::Widget::create();
    owner->setTooltip("No Such Tip");
    TooltipWnd* window = owner->getTooltipWnd();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(owner->getTooltip().c_str(), "No Such Tip");
    EXPECT_TRUE(window->getLabel()->getText().IsEmpty());
    EXPECT_STREQ(window->getLabel()->getStyle().c_str(), "tooltip_default");
    EXPECT_STREQ(window->getBackground()->getBitmap().c_str(), "tooltip_default");
    EXPECT_EQ(window->getBackground()->getSprite(), &skin.getSprite("tooltip_default"));
    // The check before this one would also hold if both lookups ended at the same fallback sprite,
    // so the sprite must differ from "none" as well.
    EXPECT_NE(window->getBackground()->getSprite(), &skin.getSprite("none")) << "the skin has the background";
    EXPECT_NE(window->getLabel()->paragraphStyle(), &skin.getParagraphStyle("")) << "the skin has the text style";
    ExpectWindowHoldsItsLabelPlusTheMargin(*window);

    // An empty key keeps the window; a widget without one has no key.
    owner->setTooltip("");
    EXPECT_EQ(owner->getTooltipWnd(), window);
    EXPECT_TRUE(Gui::Widget::create()->getTooltip().IsEmpty());
}

TEST_F(Tooltips, AButtonsOwnTextShowsUnwrappedAndEveryCallAssemblesAFreshWindow)
{
    RefPtr<Gui::Button> button = Gui::Button::create();
    // The record id "Fire" would give "Fire": the text stands as given.
    button->setTooltipText(kLongText);
    // The reference keeps the first window alive. Without it the second window could be created at
    // the same address, and comparing the pointers would prove nothing; the label taken from it is
    // also used again further down.
    RefPtr<TooltipWnd> first(button->getTooltipWnd());
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->getLabel()->getText().c_str(), kLongText);
    const Gui::Label& label = *first->getLabel();
    EXPECT_FLOAT_EQ(label.size().x, Measured(label, kLongText).x + Gui::Label::kWidthSlack);
    // The height of a single short word is the height of one line, so equality shows that the long
    // text was not wrapped.
    EXPECT_FLOAT_EQ(label.size().y, Measured(label, "Fire").y);
    ExpectWindowHoldsItsLabelPlusTheMargin(*first);

    button->setTooltipText("Fire");
    TooltipWnd* second = button->getTooltipWnd();
    ASSERT_NE(second, first.Get());
    EXPECT_STREQ(second->getLabel()->getText().c_str(), "Fire");
    EXPECT_FLOAT_EQ(second->getLabel()->size().x, Measured(label, "Fire").x + Gui::Label::kWidthSlack);
    ExpectWindowHoldsItsLabelPlusTheMargin(*second);
}

TEST_F(Tooltips, ARecordsTextWrapsAtTwentyUnitsAndAShortOneKeepsItsWidth)
{
    struct Case {
        const char* id;
        const char* text;
    };
    // The ids are spelled in another case than in the file, so the lookup must ignore case.
    const Case cases[] = {{"fire", "Fire"}, {"FIREALL", kLongText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RefPtr<TooltipWnd> window = TooltipWnd::create();
        window->setText(c.id);
        const Gui::Label& label = *window->getLabel();
        ASSERT_STREQ(label.getText().c_str(), c.text);
        const float2 natural = Measured(label, c.text);
        const float line = Measured(label, "Fire").y;
        // Which branch a text takes depends on its measured width. A text that fits in 20 units
        // with its slack keeps its natural size; a wider one is broken into at least two lines,
        // and its label may be up to 20 units plus the slack.
        if (natural.x + Gui::Label::kWidthSlack <= 20.0f) {
            EXPECT_FLOAT_EQ(label.size().x, natural.x + Gui::Label::kWidthSlack);
            EXPECT_FLOAT_EQ(label.size().y, line);
        } else {
            EXPECT_LE(label.size().x, 20.0f + Gui::Label::kWidthSlack);
            EXPECT_GE(label.size().y, 2 * line) << "wrapped onto more lines";
        }
        ExpectWindowHoldsItsLabelPlusTheMargin(*window);
    }
    RefPtr<TooltipWnd> window = TooltipWnd::create();
    window->setText("FireAll");
    // Makes sure the wrapping branch above was really taken. With a narrower font both texts could
    // fit on one line, and the loop would pass without testing any wrapping.
    ASSERT_GT(Measured(*window->getLabel(), kLongText).x, 20.0f) << "the long text must be wider than the limit";
}

TEST_F(Tooltips, AGivenTextInTheDefaultLookIsNotWrappedAndKeepsTheRecordKey)
{
    RefPtr<TooltipWnd> window = TooltipWnd::create();
    window->setLabelText(kLongText);
    window->setLook("tooltip_default", "tooltip_default");
    const Gui::Label& label = *window->getLabel();
    EXPECT_FLOAT_EQ(label.size().x, Measured(label, kLongText).x + Gui::Label::kWidthSlack);
    EXPECT_FLOAT_EQ(label.size().y, Measured(label, "Fire").y);
    // getText gives the record key, not the text on the screen, so a text set directly leaves it
    // empty.
    EXPECT_TRUE(window->getText().IsEmpty());
    ExpectWindowHoldsItsLabelPlusTheMargin(*window);

    // Given a record afterwards, the window holds one background and one
    // label, sized to the new text.
    window->setText("Fire");
    // A count of two shows that the earlier background and label were taken out and not merely
    // covered by new ones.
    EXPECT_EQ(window->getNumChilds(), 2u);
    ExpectWindowHoldsItsLabelPlusTheMargin(*window);
}

TEST_F(Tooltips, TheBinPlacesItsWindowNearTheCursorAndKeepsItOnTheScreen)
{
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    // Needed for the case at the top of the screen, where the window goes below the pointer image.
    const float pointerHeight = cursor->spriteSize().y;
    ASSERT_GT(pointerHeight, 0.0f);
    ASSERT_FLOAT_EQ(cursor->size().y, pointerHeight) << "the pointer widget covers its image";
    RefPtr<Gui::Bin> bin = PanelBin("Fire");
    TooltipWnd& window = *bin->getTooltipWnd();
    const float2 tip = window.size();

    struct Case {
        const char* what;
        float2 cursor;
        bool fixed;
        float2 expected;
    };
    // By default the window's lower left corner sits at the cursor. With a window 8 wide and the
    // cursor at x = 96, it would reach 104, past the layer's 100, so it moves to the left of the
    // cursor and starts at 88. With the cursor half a window height from the top, it would start
    // above the screen, so it goes below the pointer. A fixed offset gives the middle of the top
    // edge and ignores the cursor.
    const Case cases[] = {
        {"above the cursor", {40.0f, 60.0f}, false, {40.0f, 60.0f - tip.y}},
        {"left of the cursor at the right edge", {100.0f - tip.x * 0.5f, 60.0f}, false,
         {100.0f - tip.x * 1.5f, 60.0f - tip.y}},
        {"below the pointer image at the top", {40.0f, tip.y * 0.5f}, false, {40.0f, tip.y * 0.5f + pointerHeight}},
        {"centred on a fixed place", {40.0f, 60.0f}, true, {50.0f - tip.x * 0.5f, 10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The offset is not taken back by the loop, so the fixed case has to stay last.
        if (c.fixed)
            window.setOffset({50.0f, 10.0f});
        // The window is placed when the enter event arrives, so the cursor must be moved before
        // it.
        cursor->setPosition(c.cursor);
        bin->send(Gui::WidgetEvent::MouseEnter);
        EXPECT_EQ(window.parentContainer(), m_layer.Get());
        EXPECT_EQ(m_layer->findCell(&window)->depth, 10000.0f);
        guitest::ExpectRect(window.windowRect(), {c.expected.x, c.expected.y, c.expected.x + tip.x,
                                                  c.expected.y + tip.y});
        // Leaving takes the window off the layer, but the bin still owns it, so the reference
        // stays valid for the next case.
        bin->send(Gui::WidgetEvent::MouseLeave);
        EXPECT_EQ(window.parentContainer(), nullptr);
    }
}

TEST_F(Tooltips, TheWindowLeavesTheLayerOnAPressAndWhenItsOwnerTakesAFreshOne)
{
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    RefPtr<Gui::Bin> bin = PanelBin("Fire");
    bin->send(Gui::WidgetEvent::MouseEnter);
    ASSERT_EQ(m_layer->getNumChilds(), 1u);
    // A press hides the window without a leave event, and the next enter shows it again.
    bin->send(Gui::WidgetEvent::LButtonPress);
    EXPECT_EQ(m_layer->getNumChilds(), 0u);

    bin->send(Gui::WidgetEvent::MouseEnter);
    ASSERT_EQ(m_layer->getNumChilds(), 1u);
    // The text changes while the old window is on the layer. The old one must be removed at this
    // moment, since the bin no longer refers to it afterwards; the new one waits for the next
    // enter.
    bin->setTooltip("FireAll");
    EXPECT_EQ(m_layer->getNumChilds(), 0u) << "the window replaced is not left on the screen";
    bin->send(Gui::WidgetEvent::MouseEnter);
    ASSERT_EQ(m_layer->getNumChilds(), 1u);
    EXPECT_EQ(m_layer->getChild(0), bin->getTooltipWnd());
}

TEST_F(Tooltips, NothingIsDrawnBeforeTheProfilesDelayHasPassed)
{
    // A delay of 1.5 waits 4 ^ 1.5 = 8 seconds.
    CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions.fTooltipDelay = 1.5f;
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    cursor->setPosition({30.0f, 60.0f});
    RefPtr<Gui::Bin> bin = PanelBin("FireAll");
    // The due time is fixed on entering, so the clock is set first: 100 + 8 = 108.
    m_clock.set(100.0f);
    bin->send(Gui::WidgetEvent::MouseEnter);
    TooltipWnd& window = *bin->getTooltipWnd();
    EXPECT_FLOAT_EQ(window.getDueTime(), 108.0f);

    // Read back: the window's pixels, and whether any of them shows the
    // background's colour.
    const Gui::Rect area = window.globalRect();
    // Pixels for one GUI unit, as the whole screen is 100 units wide.
    const float pixels = float(testsupport::GlDeviceFixture::kDeviceSize) / 100.0f;
    auto drawnAt = [&](float now, bool& anyBackground) {
        m_clock.set(now);
        Begin();
        m_layer->render(*m_pRenderer);
        // Counted before the flush, while the quads are still waiting in the queue.
        const uint32_t queued = m_pRenderer->queuedQuads();
        const dxut::BmpImage shown = FlushAndShow();
        anyBackground = false;
        // One pixel is left out along each edge, so that rounding the window's bounds to whole
        // pixels does not bring in its surroundings.
        for (int y = int(area.top * pixels) + 1; y < int(area.bottom * pixels) - 1; ++y)
            for (int x = int(area.left * pixels) + 1; x < int(area.right * pixels) - 1; ++x)
                anyBackground = anyBackground || shown.PixelRgb(x, y) == 0x282838;
        return queued;
    };
    bool background = true;
    // The two times lie just before the due time and exactly on it, so the window must appear at
    // 108 itself and not a step later.
    EXPECT_EQ(drawnAt(107.9f, background), 0u);
    EXPECT_FALSE(background);
    EXPECT_GT(drawnAt(108.0f, background), 0u);
    EXPECT_TRUE(background) << "the tooltip's background shows from its due time";
}

TEST_F(Tooltips, ClicksPassThroughTheWindowToTheWidgetUnderIt)
{
    // Declared before the widget that writes into it, so that it outlives that widget.
    guitest::EventLog log;
    guitest::CursorStub cursor;
    cursor.position = {20.0f, 20.0f};
    RefPtr<Gui::GenericContainer> screen = Gui::GenericContainer::create();
    auto target = guitest::Recording<Gui::Widget>::create(log, "target");
    target->setSizeRequest(30.0f, 30.0f);
    screen->addChild(target.Get(), {10.0f, 10.0f}, 0.0f, true);
    RefPtr<TooltipWnd> window = TooltipWnd::create();
    window->setText("FireAll");
    screen->addChild(window.Get(), {15.0f, 15.0f}, 10.0f, false);
    // The target spans 10 to 40 and the window starts at 15, so the cursor at 20 is over both.
    // Without this check the press could reach the target simply because the window was too small.
    ASSERT_TRUE(window->globalRect().ptIn(cursor.position));

    EXPECT_FALSE(window->isPickable());
    screen->send(Gui::WidgetEvent::LButtonPress);
    // The log may hold other events of the target too, so the press is searched for instead of
    // comparing the whole list.
    EXPECT_NE(std::find(log.begin(), log.end(), "target.on:LButtonPress"), log.end());
}

} // namespace
