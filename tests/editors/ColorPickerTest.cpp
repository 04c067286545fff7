/*
 * Checks the colour conversions first and then the picker's controls that draw and choose with
 * them. The control tests call mouse handlers directly, and the fixture's parent records the
 * messages the controls send, so a test can count them and look at sender and parameter. The
 * cursor, its confinement and the keyboard focus belong to the one Desktop instance, which the
 * controls and the tests share. A press confines the cursor in the hue and lightness fields, drags
 * are read within that area, and the release frees it again.
 */
#include "EditorFixture.h"

#include "editors/CColorBox.h"
#include "editors/CColorBoxGroup.h"
#include "editors/CColorButton.h"
#include "editors/CColorCtrl.h"
#include "editors/CHls.h"
#include "editors/CHueSatChooser.h"
#include "editors/CLumChooser.h"
#include "editors/ColorHls.h"

namespace {

using dialogs::Rgb;

class ColorPickerTest : public EditorTest {
protected:
    // A press where the cursor is, as the layer delivers it.
    template <class Chooser>
    void PressAt(Chooser& chooser, dialogs::Point client) {
        // Moved first, so that the desktop's cursor and the point given to the handler agree when
        // the press is handled.
        dialogs::Desktop::Instance().MoveCursor(chooser.ClientToScreen(client));
        chooser.OnLButtonDown(client);
    }
};

TEST(HlsTest, ToRgbTruncatesEachChannel) {
    struct Case {
        double h, l, s;
        dialogs::ColorRef rgb;
    };
    const Case cases[] = {
        {0.0, 0.5, 1.0, Rgb(255, 0, 0)},       {1.0 / 3.0, 0.5, 1.0, Rgb(0, 255, 0)},
        {2.0 / 3.0, 0.5, 1.0, Rgb(0, 0, 255)}, {0.3, 0.5, 0.0, Rgb(127, 127, 127)},
        {0.8, 0.5, 0.0, Rgb(127, 127, 127)},   {1.0, 0.5, 1.0, Rgb(255, 0, 0)},
        {-0.01, 0.5, 1.0, Rgb(255, 0, 15)},    {1.01, 0.5, 1.0, Rgb(255, 15, 0)},
        {0.0, 0.75, 1.0, Rgb(255, 127, 127)},  {0.0, 0.0, 1.0, Rgb(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rgb, CHls(c.h, c.l, c.s).ToRGB()) << c.h << " " << c.l << " " << c.s;
    EXPECT_EQ(Rgb(0, 0, 0), CHls().ToRGB());
}

// Hue, lightness and saturation run from 0 to 240 here, not from 0 to 1: blue, two thirds round
// the circle, has hue 160, and a pure colour has lightness 120.
TEST(HlsTest, IntegerConversionsOnTheScaleOf240) {
    struct Case {
        dialogs::ColorRef rgb;
        int h, l, s;
    };
    const Case cases[] = {
        {Rgb(255, 0, 0), 0, 120, 240},   {Rgb(0, 0, 255), 160, 120, 240}, {Rgb(0, 255, 0), 80, 120, 240},
        {Rgb(255, 0, 128), 220, 120, 240}, {Rgb(128, 128, 128), 0, 120, 0}, {Rgb(255, 255, 255), 0, 240, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that all three results are written, even those expected to be 0.
        int h = -1, l = -1, s = -1;
        ColorRGBToHLS(c.rgb, h, l, s);
        EXPECT_EQ(c.h, h) << std::hex << c.rgb;
        EXPECT_EQ(c.l, l) << std::hex << c.rgb;
        EXPECT_EQ(c.s, s) << std::hex << c.rgb;
        // Mid grey is left out because it does not survive the way back: 128 becomes lightness
        // 120, and 120 * 255 / 240 = 127.5 gives 127. White returns exactly.
        if (c.s != 0 || c.rgb == Rgb(255, 255, 255))
            EXPECT_EQ(c.rgb, ColorHLSToRGB(c.h, c.l, c.s)) << std::hex << c.rgb;
    }
    // Without saturation the hue of 50 has no effect.
    EXPECT_EQ(Rgb(127, 127, 127), ColorHLSToRGB(50, 120, 0));
}

TEST_F(ColorPickerTest, HueSatFieldIsDrawnPixelByPixel) {
    CHueSatChooser field;
    field.CreateWnd(&parent, {10, 10, 110, 92}, 20);
    // The size is pinned because the loop divides by 98 and 70 as literals.
    ASSERT_EQ(98, field.FieldWidth());
    ASSERT_EQ(70, field.FieldHeight());
    const dialogs::Image& image = field.BackBuffer();
    for (const auto& [x, y] : {std::pair{0, 0}, {49, 35}, {97, 69}, {20, 10}}) {
        // Hue grows to the right and saturation falls downwards at a fixed lightness of 0.5; x 49,
        // y 35 gives 0.5 for both.
        const CHls hls(static_cast<double>(x) / 98, 0.5, 1.0 - static_cast<double>(y) / 70);
        EXPECT_EQ(hls.ToRGB(), image.GetPixel(CHueSatChooser::kFieldX + x, CHueSatChooser::kFieldY + y)) << x << "," << y;
    }
}

TEST_F(ColorPickerTest, HueSatFieldMapsClicksAndDragsWithinTheConfinedCursor) {
    CHueSatChooser field;
    field.CreateWnd(&parent, {10, 10, 110, 92}, 20);
    const int w = field.FieldWidth(), h = field.FieldHeight();
    // The right-most column: a click gives (W - 1) / W, a drag onto it 1.
    PressAt(field, {CHueSatChooser::kFieldX + w - 1, CHueSatChooser::kFieldY});
    // 97 / 98 for this width. A click divides by the width, whereas a drag reaches the full 1 in
    // the same column.
    EXPECT_DOUBLE_EQ(static_cast<double>(w - 1) / w, field.GetHue());
    EXPECT_DOUBLE_EQ(1.0, field.GetSat());
    ASSERT_EQ(1, parent.Count(dialogs::kWmNotify));
    EXPECT_EQ(&field, parent.received[0].sender);
    EXPECT_EQ(&field, dialogs::Desktop::Instance().GetFocus());
    ASSERT_TRUE(dialogs::Desktop::Instance().CursorClip().has_value());
    // The cursor cannot leave the field: hue and saturation stay in 0..1.
    const dialogs::Point far = dialogs::Desktop::Instance().MoveCursor(field.ClientToScreen({500, 500}));
    field.OnMouseMove(field.ScreenToClient(far), dialogs::mk::kLButton);
    EXPECT_DOUBLE_EQ(1.0, field.GetHue());
    EXPECT_DOUBLE_EQ(0.0, field.GetSat());
    EXPECT_EQ(field.ClientToScreen({CHueSatChooser::kFieldX + w - 1, CHueSatChooser::kFieldY + h - 1}), far);
    field.OnLButtonUp({0, 0});
    EXPECT_FALSE(dialogs::Desktop::Instance().CursorClip().has_value());
    // Counted after the release, so that the move without a button is judged alone: it must add no
    // message.
    const int notified = parent.Count(dialogs::kWmNotify);
    field.OnMouseMove({5, 20}, 0);
    EXPECT_EQ(notified, parent.Count(dialogs::kWmNotify));
}

TEST_F(ColorPickerTest, LumBarMapsRowsToLightnessAndFollowsHueSat) {
    CLumChooser bar;
    bar.CreateWnd(&parent, {120, 10, 150, 152}, 21);
    // The bar starts at y 6, so this press is one row above it: the marker goes to 5 - 6 = -1 and
    // the lightness stops at 1.
    PressAt(bar, {20, 5});
    EXPECT_DOUBLE_EQ(1.0, bar.GetLum());
    EXPECT_EQ(-1, bar.MarkerY());
    bar.OnMouseMove({20, 135}, dialogs::mk::kLButton);
    // 135 - 6 = 129 is the last row. A drag there gives exactly 0, although the same row is
    // painted with 1 - 129 / 130, slightly above black.
    EXPECT_DOUBLE_EQ(0.0, bar.GetLum());
    EXPECT_EQ(129, bar.MarkerY());
    EXPECT_EQ(2, parent.Count(dialogs::kWmNotify));
    bar.OnLButtonUp({20, 135});
    EXPECT_FALSE(dialogs::Desktop::Instance().CursorClip().has_value());

    bar.SetHueSat(2.0 / 3.0, 1.0);
    const dialogs::Image& image = bar.BackBuffer();
    // Row y of the bar at y + 6 has lightness 1 - y / 130.
    EXPECT_EQ(CHls(2.0 / 3.0, 1.0 - 65.0 / 130.0, 1.0).ToRGB(), image.GetPixel(1, 65 + 6));
    EXPECT_EQ(CHls(2.0 / 3.0, 1.0, 1.0).ToRGB(), image.GetPixel(CLumChooser::kBarWidth, 6));
    EXPECT_EQ(CHls(2.0 / 3.0, 1.0 - 129.0 / 130.0, 1.0).ToRGB(), image.GetPixel(5, 129 + 6));
}

TEST_F(ColorPickerTest, SecondBoxOfAGroupDeselectsTheFirst) {
    CColorBoxGroup group;
    // The third box has no group, so nothing but the loss of focus deselects it.
    CColorBox first(&group), second(&group), alone;
    first.CreateWnd(&parent, {0, 0, 30, 30}, 1);
    second.CreateWnd(&parent, {30, 0, 60, 30}, 2);
    alone.CreateWnd(&parent, {60, 0, 90, 30}, 3);
    first.OnLButtonDown({10, 10});
    EXPECT_TRUE(first.IsSelected());
    second.OnLButtonDown({1, 1}); // outside the swatch: nothing
    EXPECT_TRUE(first.IsSelected());
    second.OnLButtonDown({10, 10});
    EXPECT_FALSE(first.IsSelected());
    EXPECT_TRUE(second.IsSelected());
    EXPECT_EQ(&second, group.GetSelected());
    // One message for each box selected; the press outside the swatch sent none.
    EXPECT_EQ(2, parent.Count(dialogs::kWmNotify));
    alone.OnLButtonDown({10, 10});
    EXPECT_TRUE(alone.IsSelected());
    dialogs::Desktop::Instance().SetFocus(nullptr);
    EXPECT_FALSE(alone.IsSelected());
}

TEST_F(ColorPickerTest, ColorRowAnnouncesItsScaleAndReportsBlack) {
    CColorCtrl row;
    row.CreateWnd(&parent, {0, 0, 200, 200}, 30);
    EXPECT_EQ("1.000", row.ScaleEdit().GetWindowText());
    EXPECT_EQ((dialogs::Rect{56, 174, 194, 194}), row.ScaleEdit().GetWindowRect());
    // Pressing and releasing the spin arrow changes the scale once. The row passes that on as one
    // message in its own name, so the parent need not know the edit inside.
    row.ScaleEdit().Spin().OnLButtonDown({2, 2});
    row.ScaleEdit().Spin().OnLButtonUp({2, 2});
    EXPECT_EQ(1, parent.Count(CColorCtrl::s_msgDataChanged));
    EXPECT_EQ(&row, parent.received.back().sender);
    // The ones show that all three are written. The row starts black, and black stays 0 at
    // whatever scale.
    float r = 1, g = 1, b = 1;
    row.GetScaledColor(r, g, b);
    EXPECT_EQ(0.0f, r + g + b);
    EXPECT_EQ(0u, row.GetColorWord());
}

TEST_F(ColorPickerTest, ColorButtonTakesTheDialogsChoice) {
    dialogs::ColorRef offered = 1;
    dialogs::Desktop::ColorAnswer answer;
    // The answer is stored instead of called, which lets the test reply later, even after the
    // button has gone.
    dialogs::Desktop::Instance().SetColorHandler([&](dialogs::ColorRef initial, dialogs::Desktop::ColorAnswer onOk) {
        offered = initial;
        answer = std::move(onOk);
    });
    {
        CColorButton button;
        button.CreateWnd(&parent, {0, 0, 40, 20}, 31);
        button.SetColor(Rgb(10, 20, 30));
        button.OnLButtonUp({5, 5});
        EXPECT_EQ(Rgb(10, 20, 30), offered);
        // Calling an empty function would throw, so the test stops here if no dialog was asked
        // for.
        ASSERT_TRUE(answer);
        answer(Rgb(200, 100, 50));
        EXPECT_EQ(Rgb(200, 100, 50), button.GetColor());
        ASSERT_EQ(1, parent.Count(CColorButton::m_uMsgDataChanged));
        EXPECT_EQ(static_cast<intptr_t>(Rgb(200, 100, 50)), parent.received.back().param);
        // Asks again and leaves this second answer open while the block ends and destroys the
        // button.
        button.OnLButtonUp({5, 5});
    }
    // The button is gone when the dialog answers: nothing happens.
    answer(Rgb(1, 2, 3));
    EXPECT_EQ(1, parent.Count(CColorButton::m_uMsgDataChanged));
}

} // namespace
