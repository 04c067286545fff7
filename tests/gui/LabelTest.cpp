// Labels measured and drawn by the renderer on the real graphics API: their
// sizes follow their texts, bound texts and styles, and a wrapped label
// reads back on two lines.
#include "GuiDeviceFixture.h"

#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

namespace {

using guitest::GuiDeviceFixture;

// Counts how often the label recalculates its desired size, so a test can tell a skipped layout
// from one that gave the same result. The base still does the measuring.
class CountingLabel : public Gui::Label {
public:
    float2 recalcDesiredSize() override
    {
        ++recalcs;
        return Label::recalcDesiredSize();
    }
    int recalcs = 0;
};

class LabelSizes : public GuiDeviceFixture {
protected:
    // Measures with the label's own paragraph style, so expected sizes come from the renderer and
    // not from fixed numbers that would break with another font.
    float2 Measure(const Gui::Label& label, const char* text, float width = Gui::Renderer::kUnlimitedWidth)
    {
        return m_pRenderer->measureText(*label.paragraphStyle(), text, width);
    }
};

TEST_F(LabelSizes, ANewTextResizesTheLabelAtOnceOrWhenItIsNextShown)
{
    RefPtr<CountingLabel> label = Gui::adoptNew(new CountingLabel);
    label->setText("Hello");
    const float narrow = label->size().x;
    EXPECT_FLOAT_EQ(narrow, Measure(*label, "Hello").x + Gui::Label::kWidthSlack);
    // Earlier calls have already been counted, so the test compares with this value and not with
    // zero.
    const int recalcs = label->recalcs;
    label->setText("Hello");
    EXPECT_EQ(label->recalcs, recalcs) << "the same text lays nothing out again";

    label->setText("Hello world");
    EXPECT_GT(label->size().x, narrow);
    EXPECT_GT(label->getMinWidth(), 0.0f);
    // While hidden, the label keeps the width of "Hello world" although its text is already
    // "Hello"; show() then brings the size up to date.
    label->hide();
    label->setText("Hello");
    EXPECT_GT(label->size().x, narrow) << "a hidden label keeps its size";
    label->show();
    EXPECT_FLOAT_EQ(label->size().x, narrow);
}

TEST_F(LabelSizes, ABoundLabelShowsItsOwnersTextAndIgnoresSetText)
{
    // Declared before the label, so it is destroyed after it: the label goes on reading the string
    // through the pointer.
    StringA owned("Bound");
    RefPtr<Gui::Label> label = Gui::Label::createWithText(&owned);
    label->setText("Other");
    EXPECT_STREQ(label->shownText().c_str(), "Bound");
    EXPECT_TRUE(label->getText().IsEmpty());
    const float before = label->size().x;
    owned = "A much longer bound text";
    // The string is changed behind the label's back, so the test asks for the new layout itself.
    label->relayout();
    EXPECT_GT(label->size().x, before);
}

TEST_F(LabelSizes, AWidthRequestWrapsTheTextAndTheHeightGrows)
{
    RefPtr<Gui::Label> label = Gui::Label::create();
    label->setText("word word word word");
    const float line = Measure(*label, "word").y;
    EXPECT_FLOAT_EQ(label->getDesiredSize().y, line) << "without a request the text never wraps";
    const float word = Measure(*label, "word").x;
    // One and a half word widths hold one word but not two, so four words take four lines. The
    // desired width is then that of the longest line plus the slack, not the width requested.
    label->setSizeRequest(word * 1.5f, -1.0f);
    EXPECT_FLOAT_EQ(label->getDesiredSize().y, 4 * line);
    EXPECT_FLOAT_EQ(label->getDesiredSize().x, word + Gui::Label::kWidthSlack);

    RefPtr<Gui::Label> empty = Gui::Label::create();
    EXPECT_FLOAT_EQ(empty->getDesiredSize().x, Gui::Label::kWidthSlack);
    Begin();
    empty->render(*m_pRenderer);
    // The queue is read between the drawing and the flush, while quads of this label would still
    // be in it.
    EXPECT_EQ(m_pRenderer->queuedQuads(), 0u);
    FlushAndShow();
}

TEST_F(LabelSizes, AStyleNameFallsBackComponentByComponent)
{
    const Gui::Skin& skin = Gui::Skin::getInstance();
    RefPtr<Gui::Label> label = Gui::Label::create();
    EXPECT_EQ(label->paragraphStyle(), &skin.getParagraphStyle(""));
    // Leading components are dropped until a known style is left: "Hud.Panel.Centered" ends at
    // "Centered". The label still reports the full name it was given, and a name with no known
    // ending gets the default style.
    label->setStyle("Hud.Panel.Centered");
    EXPECT_EQ(label->paragraphStyle(), &skin.getParagraphStyle("Centered"));
    EXPECT_STREQ(label->getStyle().c_str(), "Hud.Panel.Centered");
    label->setStyle("No.Such.Style");
    EXPECT_EQ(label->paragraphStyle(), &skin.getParagraphStyle(""));
}

TEST_F(LabelSizes, ALabelFromALayoutFileTakesItsStyleAndText)
{
    RefPtr<Gui::Widget> widget = Gui::createWidgetByClass("Gui__Label");
    auto* pLabel = dynamic_cast<Gui::Label*>(widget.Get());
    ASSERT_NE(pLabel, nullptr);
    pLabel->LoadFromString("<root><right val=\"30\"/><bottom val=\"5\"/><text>Two words</text>"
                           "<style>Title</style></root>");
    EXPECT_STREQ(pLabel->getText().c_str(), "Two words");
    EXPECT_EQ(pLabel->paragraphStyle(), &Gui::Skin::getInstance().getParagraphStyle("Title"));
    EXPECT_FLOAT_EQ(pLabel->getMinWidth(), m_pRenderer->minTextWidth(*pLabel->paragraphStyle(), "Two words"));
    EXPECT_FLOAT_EQ(pLabel->size().x, Measure(*pLabel, "Two words").x + Gui::Label::kWidthSlack);
}

TEST_F(LabelSizes, AWrappedLabelReadsBackOnTwoLines)
{
    RefPtr<Gui::Label> label = Gui::Label::create();
    label->setText("WW WW");
    const float word = Measure(*label, "WW").x;
    const float line = Measure(*label, "WW").y;
    // Room for one "WW" and a fifth of another, so the break falls between the two words and gives
    // two lines.
    label->setSizeRequest(word * 1.2f, -1.0f);
    ASSERT_FLOAT_EQ(label->size().y, 2 * line);
    Begin();
    label->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    // Tells whether any pixel between two heights is not black. Heights run from 0 to 100 over the
    // 64 rows of the image, hence the factor 0.64: a height of 50 is row 32.
    auto litRows = [&](float top, float bottom) {
        for (int y = int(top * 0.64f); y < int(bottom * 0.64f) && y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (shown.PixelRgb(x, y) != 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(litRows(0, line));
    EXPECT_TRUE(litRows(line, 2 * line));
    // The search starts two units, a little over one pixel row, below the second line, so that
    // rounding at its edge does not count as a third line.
    EXPECT_FALSE(litRows(2 * line + 2, 100));
}

} // namespace
