// The yes/no box on the game's own skin: its buttons sit left and right of
// the middle of its lower part, each plays its own click, YES hides the box
// before the question's answer runs, and the picture shows its background
// and buttons.
#include "menu/MessageBox.h"

#include "ButtonTestSupport.h"
#include "GuiDeviceFixture.h"

#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Gui::MessageBox;

// The looks as the skin tool paints them.
constexpr uint32_t kBigButtonFace = 0x204070;
constexpr uint32_t kListEntry = 0x323246;

// Each test gets a freshly built box under the mouse script's root, so scripted clicks and drawing
// both go through that root. Positions are in screen units, 0 to 100 on each axis.
class MessageBoxTest : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base's own SetUp; this wrapper ends
        // this one too, so no box is built without a device.
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        // Released before the build, so the box does not take its looks from a skin left by an
        // earlier test.
        Gui::Skin::release();
        m_parts = MessageBox::build();
        // Centred on the screen, as the framework shows it.
        m_mouse.root->addChildAnchored(m_parts.box.Get(), Gui::_PIVOT::Center, 0.0f, false);
    }
    void TearDown() override
    {
        // Assigning an empty box drops the fixture's references to the parts while the skin and
        // the device still exist.
        m_parts = MessageBox();
        Gui::Skin::release();
        GuiDeviceFixture::TearDown();
    }

    // The centre of a widget on the screen.
    static float2 Middle(const Gui::Widget& widget)
    {
        const Gui::Rect rect = widget.globalRect();
        return {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
    }
    void Click(const Gui::Widget& widget)
    {
        // The script finds its point by name, so the position has to be stored before the run.
        m_mouse.points["target"] = Middle(widget);
        m_mouse.run("target press release", [] { return ' '; });
    }
    static uint32_t At(const dxut::BmpImage& shown, float2 point)
    {
        const float scale = float(kDeviceSize) / 100.0f;
        return shown.PixelRgb(int(point.x * scale), int(point.y * scale));
    }

    buttontest::MouseScript m_mouse;
    MessageBox m_parts;
};

TEST_F(MessageBoxTest, ButtonsSitEitherSideOfTheMiddleOfTheLowerPart)
{
    const Gui::Rect box = m_parts.box->globalRect();
    EXPECT_FLOAT_EQ(box.width(), 50.0f);
    EXPECT_FLOAT_EQ(box.height(), 20.0f);
    const struct {
        const char* name;
        Gui::Button* button;
        float side;
    } buttons[] = {{"YES", m_parts.yes.Get(), -1.0f}, {"NO", m_parts.no.Get(), 1.0f}};
    for (const auto& b : buttons) {
        const float w = b.button->size().x;
        // With a width of 0 both buttons would be expected at the same spot and the check on their
        // sides would prove nothing.
        ASSERT_GT(w, 0.0f) << b.name << " takes its label's size";
        const float2 middle = Middle(*b.button);
        // 25 is half the box's width. For a button 10 wide the centres lie 6.5 either side of the
        // middle, which leaves a gap of 3 between the two.
        EXPECT_NEAR(middle.x, box.left + 25.0f + b.side * 0.65f * w, 1e-3f) << b.name;
        EXPECT_NEAR(middle.y, box.top + 15.0f, 1e-3f) << b.name;
        // The label is the first child of the container inside the button. Only the outer cast is
        // checked: it gives null for another kind of widget.
        auto* pLabel = dynamic_cast<Gui::Label*>(
            static_cast<Gui::GenericContainer*>(b.button->getChild())->getChild(0));
        ASSERT_NE(pLabel, nullptr) << b.name;
        EXPECT_EQ(std::string(pLabel->getText().c_str()), b.name);
    }
    // The two never overlap.
    EXPECT_LT(m_parts.yes->globalRect().right, m_parts.no->globalRect().left);
}

TEST_F(MessageBoxTest, YesHidesTheBoxThenAnswersAndEachButtonClicksItsOwnSound)
{
    buttontest::ClickSounds sounds;
    std::vector<std::string> answers;
    m_parts.ask("Restart mission?", [&] { answers.push_back("restart"); });
    // Asked while the first question is still unanswered, so it must replace both the text and the
    // answer. The answer records the box's visibility at the moment it runs, which shows whether
    // hiding came first.
    m_parts.ask("Exit?", [&] {
        answers.push_back(m_parts.box->visibleFlag() ? "exit, box shown" : "exit, box hidden");
    });
    EXPECT_EQ(std::string(m_parts.text->getText().c_str()), "Exit?");
    // NO goes first because YES hides the box; the later click on YES also needs NO to have left
    // it shown.
    Click(*m_parts.no);
    EXPECT_TRUE(answers.empty()) << "NO answers nothing here";
    Click(*m_parts.yes);
    EXPECT_EQ(answers, std::vector<std::string>{"exit, box hidden"}) << "only the last question's answer";
    EXPECT_EQ(sounds.samples, (std::vector<int>{MessageBox::kNoSound, MessageBox::kYesSound}));
}

TEST_F(MessageBoxTest, ThePictureShowsTheBoxAndBothBigButtonsOfTheSkin)
{
    m_parts.ask("Leave mission?", [] {});
    Begin();
    m_mouse.root->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    // Counts the pixels of a colour whose centres lie inside a rectangle.
    const auto count = [&shown](const Gui::Rect& rect, uint32_t rgb) {
        // Units per pixel. On a screen 200 pixels wide this would be 0.5, and the centre of pixel
        // 0 would lie at 0.25.
        const float unit = 100.0f / float(kDeviceSize);
        int n = 0;
        for (int y = 0; y < int(kDeviceSize); ++y)
            for (int x = 0; x < int(kDeviceSize); ++x) {
                const float gx = (float(x) + 0.5f) * unit, gy = (float(y) + 0.5f) * unit;
                if (gx > rect.left && gx < rect.right && gy > rect.top && gy < rect.bottom)
                    n += shown.PixelRgb(x, y) == rgb;
            }
        return n;
    };
    const Gui::Rect box = m_parts.box->globalRect();
    // The strip above the buttons; the threshold leaves room for the pixels the question's text
    // covers.
    EXPECT_GT(count({box.left, box.top, box.right, box.top + MessageBox::kTextHeight}, kListEntry), 100)
        << "the box's background";
    EXPECT_EQ(count({0, 0, 100, box.top}, kListEntry), 0) << "and nothing above it";
    for (const Gui::Button* pButton : {m_parts.yes.Get(), m_parts.no.Get()})
        EXPECT_GT(count(pButton->globalRect(), kBigButtonFace), 0) << "each big button's face";
    // The button faces stay out of the text's strip, apart from its lowest 2 units, which are not
    // counted.
    EXPECT_EQ(count({box.left, box.top, box.right, box.top + MessageBox::kTextHeight - 2.0f}, kBigButtonFace), 0);
}

} // namespace
