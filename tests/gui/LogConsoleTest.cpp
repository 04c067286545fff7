// The log console: pages asked for by name through handles, the caption of
// the page shown, the bound text of a page, and the console drawn on the
// real path with the game's skin.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"
#include "LevelLog.h"

#include "gui/Box.h"
#include "gui/Debugger.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Label.h"
#include "gui/LogDump.h"
#include "gui/LogIface.h"
#include "gui/Renderer.h"
#include "gui/StretchingContainer.h"
#include "gui/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A debug layer that the GUI's query answers with, as the framework's does.
class AnsweredLayer {
public:
    // The slot captures this and hands out the raw layer pointer, so the object must stay at one
    // address while it is connected; that is why copying is deleted below.
    AnsweredLayer() : layer(Gui::DebugLayer::create())
    {
        m_connection = Gui::debugLayerQuery().connect([this] { return layer.Get(); });
    }
    // A sigc connection does not end by itself when its handle goes. Disconnecting here, before
    // the members are destroyed, keeps a later query from reaching a released layer, since several
    // tests in one process make their own.
    ~AnsweredLayer() { m_connection.disconnect(); }
    AnsweredLayer(const AnsweredLayer&) = delete;
    AnsweredLayer& operator=(const AnsweredLayer&) = delete;

    Gui::Debugger& console() const { return *layer->getDebugger(); }

    RefPtr<Gui::DebugLayer> layer;

private:
    sigc::connection m_connection;
};

// Copies the text, so the result outlives later writes to the page. A null page gives a readable
// marker that fails the comparison instead of a crash.
std::string Text(const Gui::LogDump* pPage)
{
    return pPage ? std::string(pPage->text().View()) : "<no page>";
}

TEST(LogIface, WithoutADebugLayerAHandleHasNoPageAndWritingDoesNothing)
{
    RefPtr<Gui::LogIface> handle = Gui::LogIface::create("python stdout");
    EXPECT_EQ(handle->page(), nullptr);
    handle->write("dropped");

    // A handle made before the console existed stays without a page.
    AnsweredLayer debug;
    // The layer answers by now, yet writing must not look the page up again. If it did, the page
    // would exist and both checks below would fail.
    handle->write("still dropped");
    EXPECT_EQ(handle->page(), nullptr);
    EXPECT_EQ(debug.console().findPage("python stdout"), nullptr);
}

TEST(LogIface, HandlesOfOneNameShareThePageAndTheFirstPageIsShown)
{
    AnsweredLayer debug;
    Gui::Debugger& console = debug.console();
    EXPECT_EQ(console.currentPage(), nullptr);

    RefPtr<Gui::LogIface> first = Gui::LogIface::create("python stdout");
    ASSERT_NE(first->page(), nullptr);
    EXPECT_EQ(console.currentPage(), first->page());
    EXPECT_STREQ(console.captionLabel()->getText().c_str(), "Context: python stdout")
        << "without a translation the key itself";
    EXPECT_EQ(console.pageArea()->getNumChilds(), 1u);

    RefPtr<Gui::LogIface> second = Gui::LogIface::create("python stdout");
    // Compares addresses: one name leads to one page object, so the writes through the two handles
    // land in order in the same text, "a" then "b" giving "ab".
    EXPECT_EQ(second->page(), first->page());
    first->write("a");
    second->write("b");
    EXPECT_EQ(Text(first->page()), "ab");
    first->page()->clear();
    EXPECT_EQ(Text(first->page()), "");

    // Another page is made but the first stays on screen until asked.
    RefPtr<Gui::LogIface> other = Gui::LogIface::create("engine");
    ASSERT_NE(other->page(), nullptr);
    EXPECT_NE(other->page(), first->page());
    EXPECT_EQ(console.currentPage(), first->page());
    EXPECT_STREQ(console.captionLabel()->getText().c_str(), "Context: python stdout");

    console.showPage("engine");
    EXPECT_EQ(console.currentPage(), other->page());
    EXPECT_STREQ(console.captionLabel()->getText().c_str(), "Context: engine");
    EXPECT_EQ(console.pageArea()->getNumChilds(), 1u) << "the page shown before has left the area";
    EXPECT_EQ(first->page()->parentContainer(), nullptr);

    console.showPage("nowhere");
    EXPECT_EQ(console.currentPage(), other->page());
    EXPECT_STREQ(console.captionLabel()->getText().c_str(), "Context: engine");
}

TEST(LogDump, KeepsTheNewestTextCutAtALineStart)
{
    RefPtr<Gui::LogDump> page = Gui::LogDump::create();
    // With the leading digit and the newline each line takes 1001 bytes, so the loop appends
    // 100100 in all, and the last line, i = 99, starts with 9.
    const std::string block(999, 'x');
    for (int i = 0; i < 100; ++i)
        page->append(StringA((std::to_string(i % 10) + block + "\n").c_str()));
    const std::string_view kept = page->text().View();
    EXPECT_LE(kept.size(), Gui::LogDump::kKeptBytes);
    // Cutting at a line start may drop more than the limit asks for, but less than one further
    // line of 1001 bytes; a larger loss would mean a line dropped needlessly.
    EXPECT_GT(kept.size(), Gui::LogDump::kKeptBytes - 1001);
    EXPECT_EQ(kept.size() % 1001, 0u) << "whole lines only";
    EXPECT_TRUE(kept.ends_with("9" + block + "\n"));

    // A line longer than the page keeps: its end.
    page->append(StringA((std::string(Gui::LogDump::kKeptBytes, 'y') + "tail").c_str()));
    // This line has no newline to cut after and is four bytes too long. The earlier lines and its
    // first four y go, leaving exactly the limit with tail at the end.
    EXPECT_EQ(page->text().GetLength(), Gui::LogDump::kKeptBytes);
    EXPECT_TRUE(page->text().View().ends_with("yytail"));
    // On C strings EXPECT_EQ compares addresses, not characters, so this passes only if the label
    // uses the same buffer as the page and holds no second copy of a long text.
    EXPECT_EQ(page->textLabel()->shownText().c_str(), page->text().c_str()) << "the label shows the page's text";
}

TEST(DebugLayer, CreatesTheConsoleAtItsPlace)
{
    RefPtr<Gui::DebugLayer> layer = Gui::DebugLayer::create();
    ASSERT_TRUE(layer->getDebugger());
    guitest::ExpectRect(layer->getDebugger()->windowRect(), {1, 5, 96, 45});
    EXPECT_EQ(layer->getDebugger()->parentContainer(), layer.Get());
}

// The game's skin on a 64 x 64 back buffer.
class LogConsolePixels : public guitest::GuiDeviceFixture {
protected:
    // Layout units run from 0 to 100 across the 64 pixels, so one pixel is 1.5625 units. ToPixel
    // truncates: 50 gives 32, while 100 gives 64, one past the last pixel.
    static constexpr float kPixel = 100.0f / 64.0f;
    static int ToPixel(float units) { return int(units / kPixel); }
    static float2 Middle(const Gui::Rect& r) { return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f}; }
    uint32_t At(const dxut::BmpImage& shown, float2 point) { return shown.PixelRgb(ToPixel(point.x), ToPixel(point.y)); }
    // A threshold on each channel accepts off-white pixels such as 0xB0B0B0, and the caption
    // strip's 0x103060 fails on all three. Red is not masked, so the top byte of the value has to
    // be zero.
    static bool Bright(uint32_t rgb) { return (rgb & 0xFF) > 0xA0 && (rgb >> 8 & 0xFF) > 0xA0 && (rgb >> 16) > 0xA0; }
};

TEST_F(LogConsolePixels, TheConsoleShowsItsFrameCaptionRulerAndThePagesText)
{
    // The looks of GUI/debugger.dds (RGB).
    constexpr uint32_t kCaptionStrip = 0x103060;
    AnsweredLayer debug;
    RefPtr<Gui::LogIface> handle = Gui::LogIface::create("python stdout");
    Gui::LogDump& page = *handle->page();
    handle->write("torpedo away\nWWWWWWWWWWWW\n");
    EXPECT_FLOAT_EQ(page.textLabel()->size().y, 0.0f) << "appending lays nothing out";

    Begin();
    debug.layer->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    ASSERT_GT(page.textLabel()->size().y, 0.0f) << "drawing laid the text out";

    Gui::Debugger& console = debug.console();
    const Gui::Rect outer = console.globalRect();
    // The frame and the ruler are thinner than a pixel here: their places.
    EXPECT_GT(console.leftBorderWidth(), 0.0f);
    // The cast is unchecked: it relies on the console's child being a box that holds the caption
    // strip first and the ruler second.
    auto* pColumn = static_cast<Gui::Box*>(console.getChildWidget());
    const Gui::Rect strip = pColumn->getChild(0)->globalRect();
    const Gui::Rect ruler = pColumn->getChild(1)->globalRect();
    const Gui::Rect area = console.pageArea()->globalRect();
    EXPECT_FLOAT_EQ(strip.top, outer.top + console.topBorderWidth());
    EXPECT_FLOAT_EQ(ruler.top, strip.bottom);
    EXPECT_GT(ruler.height(), 0.0f);
    EXPECT_FLOAT_EQ(area.top, ruler.bottom);
    EXPECT_FLOAT_EQ(area.bottom, outer.bottom - console.bottomBorderWidth()) << "the page takes the rest";
    EXPECT_EQ(At(shown, {strip.right - 2.0f * kPixel, Middle(strip).y}), kCaptionStrip) << "right of the caption";
    EXPECT_NE(At(shown, {strip.left + 2.0f * kPixel, area.top + 2.0f * kPixel}), kCaptionStrip) << "the page";

    // Some pixel of the text's rectangle shows the text's white.
    const Gui::Rect text = page.textLabel()->globalRect();
    bool bTextSeen = false;
    // Where glyphs land depends on the font, so the whole rectangle is searched, and both loops
    // stop at the first bright pixel.
    for (int y = ToPixel(text.top); y <= ToPixel(text.bottom) && !bTextSeen; ++y)
        for (int x = ToPixel(text.left); x <= ToPixel(text.right) && !bTextSeen; ++x)
            bTextSeen = Bright(shown.PixelRgb(x, y));
    EXPECT_TRUE(bTextSeen);
}

// A page holding tens of thousands of characters, far more glyphs than a
// frame holds quads, draws its visible lines alone: the frame is not
// overrun, and the console's other parts and the text still show.
TEST_F(LogConsolePixels, AFullPageDrawsItsVisibleLinesAndTheRestOfTheConsole)
{
    constexpr uint32_t kCaptionStrip = 0x103060;
    AnsweredLayer debug;
    RefPtr<Gui::LogIface> handle = Gui::LogIface::create("python stdout");
    Gui::LogDump& page = *handle->page();
    const std::string line(69, 'W');
    std::string text;
    while (text.size() < 70000)
        text += line + "\n";
    handle->write(text.c_str());
    // Each line is 70 bytes, so 1000 of them were written. The check reads the page's length and
    // not the string's, because the page may have cut its oldest lines.
    ASSERT_GT(page.text().GetLength(), 3u * Gui::Renderer::kMaxQuads) << "more glyphs than a frame holds";

    testsupport::LevelLog log;
    Begin();
    debug.layer->render(*m_pRenderer);
    // Read between render and flush, while the frame's quads are still queued. The comparison is
    // strict, so a frame filled exactly to the limit fails too.
    EXPECT_LT(m_pRenderer->queuedQuads(), Gui::Renderer::kMaxQuads);
    const dxut::BmpImage shown = FlushAndShow();
    EXPECT_EQ(log.LevelOf("Too many gui sprites. Gui render overflow"), -1);

    Gui::Debugger& console = debug.console();
    auto* pColumn = static_cast<Gui::Box*>(console.getChildWidget());
    const Gui::Rect strip = pColumn->getChild(0)->globalRect();
    EXPECT_EQ(At(shown, {strip.right - 2.0f * kPixel, Middle(strip).y}), kCaptionStrip) << "the caption";
    const Gui::Rect area = console.pageArea()->globalRect();
    bool bTextSeen = false;
    // The search covers the page area and not the label's rectangle as in the test above, so it
    // stays inside the picture however tall the text is.
    for (int y = ToPixel(area.top); y <= ToPixel(area.bottom) && !bTextSeen; ++y)
        for (int x = ToPixel(area.left); x <= ToPixel(area.right) && !bTextSeen; ++x)
            bTextSeen = Bright(shown.PixelRgb(x, y));
    EXPECT_TRUE(bTextSeen) << "the page's visible lines";
}

} // namespace
