/*
 * Checks the curve graph, its clipboard block and the colour and alpha strips by calling their
 * mouse handlers directly. A test sets a curve, sends moves, presses and releases in client
 * pixels, then reads back the keys, the messages counted by the parent or the shapes painted.
 * Menus go to a handler that keeps the answer callback, so the test picks the command itself.
 * Desktop and clipboard are process-wide instances that the controls share.
 */
#include "EditorFixture.h"

#include "editors/ModifierClipboard.h"
#include "editors/modifierAlphaCtrl.h"
#include "editors/modifierCtrl.h"
#include "editors/modifierRGBCtrl.h"

#include "platform/dialogs/DrawList.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<std::pair<float, float>>;

typedModifier<float> CurveOf(const Keys& keys) {
    typedModifier<float> curve;
    for (const auto& [t, v] : keys)
        curve.AddKey(t, v);
    return curve;
}

Keys KeysOf(const typedModifier<float>& curve) {
    Keys keys;
    for (int i = 0; i < curve.GetCount(); ++i)
        keys.emplace_back(curve.m_keys[i].time, curve.m_keys[i].value);
    return keys;
}

class CurveCtrlTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // 220 x 220: the graph is (10, 10) .. (210, 210).
        graph.CreateWnd(&parent, {0, 0, 220, 220}, 40);
        // Stores the menu instead of answering it, so a command is carried out when the test calls
        // menuAnswer and not before.
        dialogs::Desktop::Instance().SetMenuHandler(
            [this](const std::vector<dialogs::MenuItem>& items, dialogs::Point, dialogs::Desktop::MenuAnswer answer) {
                menu = items;
                menuAnswer = std::move(answer);
            });
    }
    // The item's enabled flag, after a right press away from keys.
    bool PasteOffered(modifierCtrl& ctrl) {
        // The move brings the key under the mouse up to date before the press. x = 200 is time
        // (200 - 10) / 200 = 0.95, near the top edge and away from the keys these tests set.
        ctrl.OnMouseMove({200, 20}, 0);
        ctrl.OnRButtonDown({200, 20});
        EXPECT_EQ(3u, menu.size());
        return menu.size() == 3 && menu[2].enabled;
    }
    void Choose(modifierCtrl& ctrl, int command) {
        ctrl.OnMouseMove({200, 20}, 0);
        ctrl.OnRButtonDown({200, 20});
        // A failed ASSERT leaves this helper but not the calling test; here it keeps an empty
        // std::function from being called, which would throw.
        ASSERT_TRUE(menuAnswer);
        menuAnswer(command);
    }

    modifierCtrl graph;
    std::vector<dialogs::MenuItem> menu;
    dialogs::Desktop::MenuAnswer menuAnswer;
};

TEST_F(CurveCtrlTest, SettingACurveFitsTheRangeAndPlacesKeysInPixels) {
    EXPECT_FLOAT_EQ(10.0f, graph.GetRange());
    // The fit takes the largest absolute value times 1.3, so -2 gives 2.6. Time 0.5 lies at 10 +
    // 0.5 * 200 = 110; the value lies 100 * 2 / 2.6 = 76.9 pixels below the middle row 110, cut
    // down to row 186.
    graph.SetModifier(CurveOf({{0.0f, 1.0f}, {0.5f, -2.0f}, {1.0f, 0.0f}}));
    EXPECT_FLOAT_EQ(2.6f, graph.GetRange());
    EXPECT_EQ((dialogs::Point{110, 186}), graph.KeyToPoint(0.5f, -2.0f));
    EXPECT_EQ((dialogs::Point{10, 110}), graph.KeyToPoint(0.0f, 0.0f));
    float t = 0, v = 0;
    graph.PointToKey({60, 10}, t, v);
    EXPECT_FLOAT_EQ(0.25f, t);
    EXPECT_FLOAT_EQ(2.6f, v);
    // 0.125 * 1.3 is 0.1625, but the fit goes no lower than 0.5, so a flat curve still has a
    // usable scale.
    graph.SetModifier(CurveOf({{0.5f, 0.125f}}));
    EXPECT_FLOAT_EQ(0.5f, graph.GetRange());
    // The key lies at (110, 85); a hit needs less than 6 pixels on both axes.
    EXPECT_EQ(0, graph.HitKey({115, 90}));
    EXPECT_EQ(0, graph.HitKey({105, 80}));
    EXPECT_EQ(-1, graph.HitKey({116, 85}));
    EXPECT_EQ(-1, graph.HitKey({110, 79}));
}

TEST_F(CurveCtrlTest, DraggingAKeyStopsAtItsNeighbours) {
    graph.SetModifier(CurveOf({{0.2f, 0.0f}, {0.5f, 0.0f}, {0.8f, 0.0f}}));
    graph.OnMouseMove({110, 110}, 0);
    graph.OnLButtonDown({112, 107});
    ASSERT_TRUE(graph.IsDragging());
    // The key goes to the mouse itself, without keeping the offset of the press: (150 - 10) / 200
    // = 0.7 and 50 / 100 * 0.5 = 0.25.
    graph.OnMouseMove({150, 60}, dialogs::mk::kLButton);
    EXPECT_EQ((Keys{{0.2f, 0.0f}, {0.7f, 0.25f}, {0.8f, 0.0f}}), KeysOf(graph.GetModifier()));
    // x = 190 is time 0.9, beyond the neighbour at 0.8. The move is refused whole: the time is not
    // clamped to 0.8 and the value does not drop to 0, so the keys stay in order.
    graph.OnMouseMove({190, 110}, dialogs::mk::kLButton);
    EXPECT_EQ((Keys{{0.2f, 0.0f}, {0.7f, 0.25f}, {0.8f, 0.0f}}), KeysOf(graph.GetModifier()));
    EXPECT_EQ(2, parent.Count(modifierCtrl::s_msgDataChanged));
    // A release on a free spot adds a key, but one that ends a drag must not, or there would be a
    // fourth key at 0.9.
    graph.OnLButtonUp({190, 110});
    EXPECT_FALSE(graph.IsDragging());
    EXPECT_EQ(3, graph.GetModifier().GetCount());
    // A press and release on a key without moving adds nothing either.
    graph.OnLButtonDown({150, 60});
    graph.OnLButtonUp({150, 60});
    EXPECT_EQ(3, graph.GetModifier().GetCount());
    // A move without the button ends a drag.
    graph.OnLButtonDown({150, 60});
    graph.OnMouseMove({130, 60}, 0);
    EXPECT_FALSE(graph.IsDragging());
}

TEST_F(CurveCtrlTest, ReleasesAddKeysInTheGraphOnlyAndNotToAFullCurve) {
    graph.SetModifier({});
    // The release alone adds the key, no press is needed. x = 60 gives time 0.25, while 5 and 215
    // lie outside 10 .. 210 and neither add nor notify.
    graph.OnLButtonUp({60, 110});
    graph.OnLButtonUp({5, 110});
    graph.OnLButtonUp({215, 110});
    EXPECT_EQ((Keys{{0.25f, 0.0f}}), KeysOf(graph.GetModifier()));
    EXPECT_EQ(1, parent.Count(modifierCtrl::s_msgDataChanged));
    typedModifier<float> full;
    for (int i = 0; i < typedModifier<float>::kMaxKeys; ++i)
        full.AddKey(static_cast<float>(i) / 100.0f, 0.0f);
    graph.SetModifier(full);
    // This would append time 0.95; a full curve drops it and keeps the key at index 63.
    graph.OnLButtonUp({200, 110});
    EXPECT_EQ(typedModifier<float>::kMaxKeys, graph.GetModifier().GetCount());
    EXPECT_FLOAT_EQ(0.63f, graph.GetModifier().m_keys[63].time);
}

TEST_F(CurveCtrlTest, MiddleDragZoomsWithinLimits) {
    graph.SetModifier(CurveOf({{0.5f, 0.0f}}));
    struct Case {
        float start;
        int dy;
        float expected;
    };
    // One pixel up multiplies the range by 1.01 and one pixel down divides it: 100 up turn 0.5
    // into about 1.352, 100 down into about 0.185. 1000 down would give about 0.000024, so
    // kMinRange takes over.
    const Case cases[] = {{0.5f, 100, 0.5f * std::pow(1.01f, 100.0f)},
                          {0.5f, -100, 0.5f * std::pow(1.01f, -100.0f)},
                          {0.5f, -1000, modifierCtrl::kMinRange}};
    for (const Case& c : cases) {
        graph.SetModifier(CurveOf({{0.5f, c.start / 1.3f}}));
        ASSERT_NEAR(c.start, graph.GetRange(), 1e-6f);
        // A move without buttons sets the row that the next move is measured from; the zoom itself
        // needs just the middle button flag, no press.
        graph.OnMouseMove({100, 150}, 0);
        graph.OnMouseMove({100, 150 - c.dy}, dialogs::mk::kMButton);
        EXPECT_NEAR(c.expected, graph.GetRange(), c.expected * 1e-4f) << c.dy;
    }
    EXPECT_NEAR(2.7048f, std::pow(1.01f, 100.0f), 1e-3f);
    graph.SetModifier(CurveOf({{0.5f, 5e8f}}));
    graph.OnMouseMove({100, 150}, 0);
    graph.OnMouseMove({100, 50}, dialogs::mk::kMButton);
    EXPECT_FLOAT_EQ(modifierCtrl::kMaxRange, graph.GetRange());
}

TEST_F(CurveCtrlTest, RightPressRemovesTheKeyUnderTheMouseOrOffersTheMenu) {
    graph.SetModifier(CurveOf({{0.25f, 0.0f}, {0.75f, 0.0f}}));
    // The key at 0.75 lies at (160, 110), so this spot hits it: the press removes it at once and
    // opens no menu.
    graph.OnMouseMove({161, 112}, 0);
    graph.OnRButtonDown({161, 112});
    EXPECT_EQ((Keys{{0.25f, 0.0f}}), KeysOf(graph.GetModifier()));
    EXPECT_EQ(1, parent.Count(modifierCtrl::s_msgDataChanged));
    EXPECT_TRUE(menu.empty());
    EXPECT_FALSE(PasteOffered(graph));
    EXPECT_EQ("Cut", menu[0].text);
    EXPECT_EQ(modifierCtrl::kCommandCut, menu[0].command);
    EXPECT_EQ("Copy", menu[1].text);
    EXPECT_EQ("Paste", menu[2].text);
}

TEST_F(CurveCtrlTest, CopyThenPasteGivesTheSameKeysAndCutEmpties) {
    const typedModifier<float> source = CurveOf({{0.0f, 1.0f}, {0.4f, -3.0f}, {1.0f, 2.0f}});
    graph.SetModifier(source);
    // Copying sends no message, and the count of zero also shows that SetModifier does not notify.
    Choose(graph, modifierCtrl::kCommandCopy);
    EXPECT_EQ(0, parent.Count(modifierCtrl::s_msgDataChanged));
    modifierCtrl other;
    other.CreateWnd(&parent, {0, 230, 220, 450}, 41);
    EXPECT_TRUE(PasteOffered(other));
    menuAnswer(modifierCtrl::kCommandPaste);
    EXPECT_EQ(KeysOf(source), KeysOf(other.GetModifier()));
    EXPECT_FLOAT_EQ(3.9f, other.GetRange());
    EXPECT_EQ(1, parent.Count(modifierCtrl::s_msgDataChanged));

    Choose(other, modifierCtrl::kCommandCut);
    EXPECT_EQ(0, other.GetModifier().GetCount());
    // Cut leaves the range at 3.9 instead of fitting it to the now empty curve.
    EXPECT_FLOAT_EQ(3.9f, other.GetRange());
    EXPECT_EQ(2, parent.Count(modifierCtrl::s_msgDataChanged));
    // The cut curve is on the clipboard; a dismissed menu does nothing.
    Choose(graph, 0);
    Choose(graph, modifierCtrl::kCommandPaste);
    EXPECT_EQ(KeysOf(source), KeysOf(graph.GetModifier()));
}

// The clipboard is opened under another owner, identified by the address of a local, so the
// control cannot use it. Cut must then keep the keys, since removing them without a stored copy
// would lose them.
TEST_F(CurveCtrlTest, ClipboardHeldElsewhereOffersPasteThatDoesNothing) {
    graph.SetModifier(CurveOf({{0.5f, 1.0f}}));
    int otherOwner = 0;
    ASSERT_TRUE(os::Clipboard::Instance().Open(&otherOwner));
    EXPECT_TRUE(PasteOffered(graph));
    menuAnswer(modifierCtrl::kCommandPaste);
    menuAnswer(modifierCtrl::kCommandCut);
    EXPECT_EQ((Keys{{0.5f, 1.0f}}), KeysOf(graph.GetModifier()));
    EXPECT_EQ(0, parent.Count(modifierCtrl::s_msgDataChanged));
    os::Clipboard::Instance().Close(&otherOwner);
}

TEST_F(CurveCtrlTest, PaintingShowsRangeKeysAndTheKeyUnderTheMouse) {
    constexpr dialogs::ColorRef kRed = dialogs::Rgb(255, 0, 0);
    constexpr dialogs::ColorRef kBlue = dialogs::Rgb(0, 0, 255);
    constexpr dialogs::ColorRef kGrid = dialogs::Rgb(240, 240, 240);
    graph.SetModifier(CurveOf({{0.25f, 1.0f}, {0.75f, -1.0f}}));
    graph.OnMouseMove(graph.KeyToPoint(0.75f, -1.0f), 0);
    // The lambda returns by value, so the shapes are copied out before the list they belong to is
    // destroyed.
    auto paint = [&] {
        dialogs::DrawList list;
        graph.PaintTree(list);
        return list.Shapes();
    };
    auto count = [](const std::vector<dialogs::DrawList::Shape>& shapes, dialogs::DrawList::Kind kind,
                    dialogs::ColorRef color) {
        int n = 0;
        for (const dialogs::DrawList::Shape& s : shapes)
            n += s.kind == kind && s.color == color;
        return n;
    };
    std::vector<dialogs::DrawList::Shape> shapes = paint();
    std::vector<std::string> texts;
    for (const dialogs::DrawList::Shape& s : shapes)
        if (s.kind == dialogs::DrawList::Kind::Text)
            texts.push_back(s.text);
    // The key lies at pixel row 186, which reads back as -0.988.
    EXPECT_EQ((std::vector<std::string>{"1.30", "-1.30", "(0.75;-0.99)"}), texts);
    EXPECT_EQ(2, count(shapes, dialogs::DrawList::Kind::Frame, kRed)) << "a marker per key";
    EXPECT_EQ(1, count(shapes, dialogs::DrawList::Kind::Frame, kBlue)) << "the key under the mouse";
    EXPECT_GT(count(shapes, dialogs::DrawList::Kind::Line, kGrid), 4);
    // A range too wide for a one-pixel step, or a graph without height,
    // draws no value grid and still paints.
    graph.SetModifier(CurveOf({{0.5f, 5e8f}}));
    graph.OnMouseMove({100, 150}, 0);
    graph.OnMouseMove({100, 50}, dialogs::mk::kMButton);
    ASSERT_FLOAT_EQ(modifierCtrl::kMaxRange, graph.GetRange());
    shapes = paint();
    int horizontal = 0;
    for (const dialogs::DrawList::Shape& s : shapes)
        horizontal += s.kind == dialogs::DrawList::Kind::Line && s.color == kGrid && s.area.top == s.area.bottom;
    EXPECT_EQ(0, horizontal);
    graph.MoveWindow({0, 0, 220, 20});
    EXPECT_FALSE(paint().empty());
}

// Fixes the byte layout: a 16-byte header of three floats and the key count at byte 12, then 24
// bytes per key, which makes 64 bytes for two keys.
TEST(ModifierBlockTest, HeaderKeysAndRefusals) {
    const typedModifier<float> curve = CurveOf({{0.25f, 2.0f}, {0.75f, -1.0f}});
    const std::vector<uint8_t> block = WriteModifierBlock(curve);
    ASSERT_EQ(16u + 2 * 24u, block.size());
    float header[3];
    uint32_t count = 0;
    std::memcpy(header, block.data(), sizeof header);
    std::memcpy(&count, block.data() + 12, 4);
    EXPECT_EQ(0.0f, header[0]);
    EXPECT_EQ(0.0f, header[1]);
    EXPECT_EQ(1.0f, header[2]);
    EXPECT_EQ(2u, count);
    float second[6];
    std::memcpy(second, block.data() + 16 + 24, sizeof second);
    EXPECT_EQ(0.75f, second[0]);
    EXPECT_EQ(-1.0f, second[1]);
    // The third and fourth floats hold the step from the key before: 0.75 - 0.25 = 0.5 and -1 - 2
    // = -3.
    EXPECT_EQ(0.5f, second[2]);
    EXPECT_EQ(-3.0f, second[3]);

    typedModifier<float> read;
    ASSERT_TRUE(ReadModifierBlock(block.data(), block.size(), read));
    EXPECT_EQ(KeysOf(curve), KeysOf(read));

    auto withCount = [&](uint32_t n, size_t size) {
        std::vector<uint8_t> b(size, 0);
        std::memcpy(b.data() + 12, &n, 4);
        return b;
    };
    const float nan = std::nanf("");
    std::vector<uint8_t> notANumber = block;
    std::memcpy(notANumber.data() + 16 + 4, &nan, 4);
    // In order: no bytes, a header one byte short, a last key one byte short, three keys claimed
    // with room for two, 65 keys that match the size but exceed the limit, a count that would be
    // -1 if read as signed, and a key value that is not a number.
    const std::vector<std::vector<uint8_t>> refused = {
        {},
        std::vector<uint8_t>(block.begin(), block.begin() + 15),
        std::vector<uint8_t>(block.begin(), block.end() - 1),
        withCount(3, 16 + 2 * 24),
        withCount(65, 16 + 65 * 24),
        withCount(0xFFFFFFFFu, 16),
        notANumber,
    };
    for (const std::vector<uint8_t>& b : refused) {
        // Starting from a filled curve catches a reader that clears or half fills its target
        // before it refuses.
        typedModifier<float> kept = curve;
        EXPECT_FALSE(ReadModifierBlock(b.data(), b.size(), kept)) << b.size();
        EXPECT_EQ(KeysOf(curve), KeysOf(kept));
    }
    // Zero keys is a valid block: reading it succeeds and clears the curve.
    const std::vector<uint8_t> empty = withCount(0, 16);
    typedModifier<float> cleared = curve;
    EXPECT_TRUE(ReadModifierBlock(empty.data(), empty.size(), cleared));
    EXPECT_EQ(0, cleared.GetCount());
}

class CurveStripTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // 208 x 20: the strip is (4, 1) .. (204, 19), 200 pixels across.
        rgb.CreateWnd(&parent, {0, 0, 208, 20}, 50);
        alpha.CreateWnd(&parent, {0, 30, 208, 50}, 51);
        rgb.SetCurves(CurveOf({{0.0f, 1.0f}, {1.0f, 0.0f}}), CurveOf({{0.0f, 0.0f}, {1.0f, 1.0f}}),
                      CurveOf({{0.0f, 0.5f}, {1.0f, 0.5f}}));
        alpha.SetCurve(0, CurveOf({{0.25f, 1.0f}, {0.75f, 0.0f}}));
    }
    static void Click(CurveStripCtrl& strip, int x) {
        strip.OnMouseMove({x, 10}, 0);
        strip.OnLButtonDown({x, 10});
        strip.OnLButtonUp({x, 10});
    }
    // Collects, in paint order, the colours of the frames that start at the strip's top row.
    // Shapes carry screen coordinates, hence the conversion.
    static std::vector<dialogs::ColorRef> OuterFrames(CurveStripCtrl& strip) {
        dialogs::DrawList list;
        strip.PaintTree(list);
        std::vector<dialogs::ColorRef> frames;
        const int top = strip.ClientToScreen({0, strip.StripRect().top}).y;
        for (const dialogs::DrawList::Shape& s : list.Shapes())
            if (s.kind == dialogs::DrawList::Kind::Frame && s.area.top == top)
                frames.push_back(s.color);
        return frames;
    }
    modifierRGBCtrl rgb;
    modifierAlphaCtrl alpha;
};

TEST_F(CurveStripTest, AddingAKeyKeepsTheColoursAndSelectsIt) {
    // Pixel 64 is time (64 - 4) / 200 = 0.3. The click adds a key to all three curves with the
    // value each already has there (0.7, 0.3, 0.5), so the colours stay and one index names the
    // same time in each curve.
    Click(rgb, 64);
    ASSERT_EQ(3, rgb.GetCurve(0).GetCount());
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(0.3f, rgb.GetCurve(c).m_keys[1].time);
        for (float t : {0.1f, 0.3f, 0.6f, 0.9f})
            EXPECT_NEAR(c == 0 ? 1.0f - t : c == 1 ? t : 0.5f, rgb.GetCurve(c).Evaluate(t), 1e-6f);
    }
    EXPECT_EQ(1, rgb.GetSelected());
    EXPECT_EQ(1, parent.Count(modifierRGBCtrl::s_msgDataChanged));
    ASSERT_EQ(1, parent.Count(modifierRGBCtrl::s_msgSelectionChanged));
    EXPECT_EQ(1, parent.received.back().param);
    rgb.SetSelectedColor(0.2f, 0.4f, 0.6f);
    EXPECT_FLOAT_EQ(0.4f, rgb.GetCurve(1).Evaluate(0.3f));
    EXPECT_EQ(2, parent.Count(modifierRGBCtrl::s_msgDataChanged));
}

// The keys lie at x = 4 and x = 204, within reach of the mouse positions used. Blue is an extra
// frame painted after the key's own black one, and it is left out when the key under the mouse is
// the selected one.
TEST_F(CurveStripTest, SelectedKeyIsOrangeAndTheOneUnderTheMouseBlue) {
    constexpr dialogs::ColorRef kBlack = dialogs::Rgb(0, 0, 0);
    constexpr dialogs::ColorRef kOrange = dialogs::Rgb(255, 128, 0);
    constexpr dialogs::ColorRef kBlue = dialogs::Rgb(0, 128, 255);
    rgb.OnMouseMove({6, 10}, 0);
    rgb.OnLButtonDown({6, 10});
    rgb.OnLButtonUp({6, 10});
    EXPECT_EQ(0, rgb.GetSelected());
    EXPECT_EQ((std::vector<dialogs::ColorRef>{kOrange, kBlack}), OuterFrames(rgb));
    rgb.OnMouseMove({202, 10}, 0);
    EXPECT_EQ((std::vector<dialogs::ColorRef>{kOrange, kBlack, kBlue}), OuterFrames(rgb));
    rgb.OnMouseMove({5, 10}, 0);
    EXPECT_EQ((std::vector<dialogs::ColorRef>{kOrange, kBlack}), OuterFrames(rgb));
}

TEST_F(CurveStripTest, DraggingMovesTimesOnlyAndStopsAtNeighbours) {
    alpha.OnMouseMove({55, 10}, 0);
    alpha.OnLButtonDown({55, 10});
    ASSERT_TRUE(alpha.IsDragging());
    alpha.OnMouseMove({84, 3}, dialogs::mk::kLButton);
    EXPECT_FLOAT_EQ(0.4f, alpha.GetCurve(0).m_keys[0].time);
    EXPECT_FLOAT_EQ(1.0f, alpha.GetCurve(0).m_keys[0].value);
    // x = 184 is time 0.9, past the neighbour at 0.75, so the key stays at 0.4 rather than
    // stopping at 0.75.
    alpha.OnMouseMove({184, 3}, dialogs::mk::kLButton);
    EXPECT_FLOAT_EQ(0.4f, alpha.GetCurve(0).m_keys[0].time);
    EXPECT_EQ(2, parent.Count(modifierAlphaCtrl::s_msgDataChanged));
    alpha.OnLButtonUp({184, 3});
    EXPECT_EQ(2, alpha.GetCurve(0).GetCount());
}

TEST_F(CurveStripTest, RightPressRemovesTheKeyUnderTheMouseOnly) {
    Click(alpha, 154);
    ASSERT_EQ(1, alpha.GetSelected());
    parent.received.clear();
    alpha.OnMouseMove({120, 10}, 0);
    alpha.OnRButtonDown({120, 10});
    EXPECT_TRUE(parent.received.empty());
    // Removes the key at 0.25, which lies at x = 54. The selection goes from index 1 to 0 and so
    // still names the key at 0.75.
    alpha.OnMouseMove({56, 10}, 0);
    alpha.OnRButtonDown({56, 10});
    EXPECT_EQ(1, alpha.GetCurve(0).GetCount());
    EXPECT_EQ(1, parent.Count(modifierAlphaCtrl::s_msgDataChanged));
    EXPECT_EQ(0, alpha.GetSelected());
    // The alpha is given on a scale of 0 to 255: 51 / 255 = 0.2.
    alpha.SetSelectedAlpha(51);
    EXPECT_FLOAT_EQ(0.2f, alpha.GetCurve(0).m_keys[0].value);
}

} // namespace
