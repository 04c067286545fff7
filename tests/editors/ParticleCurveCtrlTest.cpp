// The particle editor's curve controls and curve pages: the scalar graph's
// own zoom limit and messages with the shared clipboard, and the integer
// colour and alpha strips.
#include "EditorFixture.h"

#include "editors/CPEModifier3Dlg.h"
#include "editors/CPEModifierAlphaCtrl.h"
#include "editors/CPEModifierCtrl.h"
#include "editors/CPEModifierDlg.h"
#include "editors/CPEModifierRGBCtrl.h"
#include "editors/modifierCtrl.h"

#include "platform/dialogs/DrawList.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using PEKeys = std::vector<std::pair<float, float>>;

// Builds the curve through AddKey, unlike RgbOf and AlphaOf below, which write the key array
// themselves and so have to call Prepare afterwards.
typedModifier<float> PECurveOf(const PEKeys& keys)
{
    typedModifier<float> curve;
    for (const auto& [t, v] : keys)
        curve.AddKey(t, v);
    return curve;
}

// Flattens a curve into time and value pairs, so that two curves can be compared with one
// EXPECT_EQ. That comparison is exact and allows no rounding.
PEKeys PEKeysOf(const typedModifier<float>& curve)
{
    PEKeys keys;
    for (int i = 0; i < curve.GetCount(); ++i)
        keys.emplace_back(curve.m_keys[i].time, curve.m_keys[i].value);
    return keys;
}

RGBModifier RgbOf(std::initializer_list<RGBModifier::Key> keys)
{
    RGBModifier curve;
    // The keys go straight into the array. Nothing here sorts them or checks the array's size, so
    // the caller lists them in time order and keeps them within it.
    for (const RGBModifier::Key& key : keys)
        curve.m_keys[curve.m_nCount++] = key;
    // Prepare runs after the last key is written, so that it sees the complete curve.
    curve.Prepare();
    return curve;
}

AlphaModifier AlphaOf(std::initializer_list<std::pair<float, int32_t>> keys)
{
    AlphaModifier curve;
    for (const auto& [t, v] : keys)
        curve.m_keys[curve.m_nCount++] = AlphaModifier::Key{t, v};
    curve.Prepare();
    return curve;
}

class ParticleCurveCtrlTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // 220 x 220: the graph is (10, 10) .. (210, 210).
        graph.CreateWnd(&parent, {0, 0, 220, 220}, 104);
        // The handler keeps the items and the answer callback instead of replying, so a test can
        // look at an open menu first and choose from it later.
        dialogs::Desktop::Instance().SetMenuHandler(
            [this](const std::vector<dialogs::MenuItem>& items, dialogs::Point, dialogs::Desktop::MenuAnswer answer) {
                menu = items;
                menuAnswer = std::move(answer);
            });
    }
    // Opens the control's menu with a right click in the upper right of the graph and answers it
    // with the command. The handler from SetUp must have run by the time OnRButtonDown returns. A
    // failed ASSERT_TRUE leaves this helper, not the test that called it.
    void Choose(modifierCtrl& ctrl, int command)
    {
        ctrl.OnMouseMove({200, 20}, 0);
        ctrl.OnRButtonDown({200, 20});
        ASSERT_TRUE(menuAnswer);
        menuAnswer(command);
        // Dropping the used answer makes the next call fail if its click opens no menu, rather
        // than repeat the command on the earlier one.
        menuAnswer = nullptr;
    }

    CPEModifierCtrl graph;
    std::vector<dialogs::MenuItem> menu;
    dialogs::Desktop::MenuAnswer menuAnswer;
};

TEST_F(ParticleCurveCtrlTest, ZoomStopsAtTenThousandBothWays)
{
    graph.SetModifier(PECurveOf({{0.5f, 0.05f}}));
    EXPECT_FLOAT_EQ(0.5f, graph.GetRange()) << "values within 0.1 show the half-range 0.5";
    // The move without a button sets the point the drag is measured from. From y 150 to y 50 is
    // 100 pixels up, so the half-range grows by 1.01 to the power 100, about 2.70: 0.5 becomes
    // about 1.35.
    graph.OnMouseMove({100, 150}, 0);
    graph.OnMouseMove({100, 50}, dialogs::mk::kMButton);
    EXPECT_NEAR(0.5f * std::pow(1.01f, 100.0f), graph.GetRange(), 1e-3f);
    // A curve opens at 1.3 times its largest absolute value, as the 3.9 and 2.6 checked in later
    // tests show. 7000 therefore starts near 9100, and the same 100 pixel drag would take it to
    // about 24600 if nothing stopped it.
    graph.SetModifier(PECurveOf({{0.5f, 7000.0f}}));
    graph.OnMouseMove({100, 150}, 0);
    graph.OnMouseMove({100, 50}, dialogs::mk::kMButton);
    EXPECT_FLOAT_EQ(CPEModifierCtrl::kMaxRange, graph.GetRange());
    // 2000 pixels down in a single move overshoots the lower stop by far, so the result has to be
    // exactly the minimum.
    graph.OnMouseMove({100, 2050}, dialogs::mk::kMButton);
    EXPECT_FLOAT_EQ(modifierCtrl::kMinRange, graph.GetRange());
    // The property editors' graph keeps its own, wider limit.
    modifierCtrl general;
    general.CreateWnd(&parent, {0, 230, 220, 450}, 41);
    general.SetModifier(PECurveOf({{0.5f, 7000.0f}}));
    general.OnMouseMove({100, 150}, 0);
    general.OnMouseMove({100, 50}, dialogs::mk::kMButton);
    EXPECT_GT(general.GetRange(), CPEModifierCtrl::kMaxRange);
}

TEST_F(ParticleCurveCtrlTest, EditsAnnounceTheParticleMessageOnly)
{
    graph.SetModifier(PECurveOf({{0.25f, 0.0f}, {0.75f, 0.0f}}));
    // A press on a key and a release without moving adds nothing.
    const dialogs::Point key = graph.KeyToPoint(0.25f, 0.0f);
    graph.OnMouseMove(key, 0);
    graph.OnLButtonDown(key);
    graph.OnLButtonUp(key);
    EXPECT_EQ(2, graph.GetModifier().GetCount());
    // Dragged past its neighbour, the key stays where it was last accepted.
    graph.OnLButtonDown(key);
    graph.OnMouseMove({60, 110}, dialogs::mk::kLButton);
    // x 190 stands for time 0.9, beyond the neighbour at 0.75. The move is refused as a whole: the
    // key is not pushed up against the neighbour but keeps 0.25.
    graph.OnMouseMove({190, 110}, dialogs::mk::kLButton);
    graph.OnLButtonUp({190, 110});
    EXPECT_FLOAT_EQ(0.25f, graph.GetModifier().m_keys[0].time);
    // Empty graph space takes a key.
    graph.OnMouseMove({110, 60}, 0);
    graph.OnLButtonUp({110, 60});
    EXPECT_EQ(3, graph.GetModifier().GetCount());
    // Three releases, three messages: the plain click, the refused drag and the added key. The
    // general graph's message must stay at zero, since a parent tells the two kinds of graph apart
    // by it.
    EXPECT_EQ(3, parent.Count(CPEModifierCtrl::s_msgDataChanged));
    EXPECT_EQ(0, parent.Count(modifierCtrl::s_msgDataChanged));
    EXPECT_NE(CPEModifierCtrl::s_msgDataChanged, modifierCtrl::s_msgDataChanged);
}

TEST_F(ParticleCurveCtrlTest, CurvesMoveThroughTheSharedClipboardBothWays)
{
    const typedModifier<float> source = PECurveOf({{0.0f, 1.0f}, {0.4f, -3.0f}, {1.0f, 2.0f}});
    modifierCtrl general;
    general.CreateWnd(&parent, {0, 230, 220, 450}, 41);
    general.SetModifier(source);
    Choose(general, modifierCtrl::kCommandCopy);
    Choose(graph, modifierCtrl::kCommandPaste);
    // Equal without tolerance: the key values have to pass through the clipboard unrounded.
    EXPECT_EQ(PEKeysOf(source), PEKeysOf(graph.GetModifier()));
    // The paste also refits the graph: the largest absolute value is 3, and 3 x 1.3 is 3.9.
    EXPECT_FLOAT_EQ(3.9f, graph.GetRange());
    EXPECT_EQ(1, parent.Count(CPEModifierCtrl::s_msgDataChanged));

    // SetModifier sends no message, so the count of 1 from the paste rises to 2 through the cut
    // alone.
    graph.SetModifier(PECurveOf({{0.5f, 8.0f}}));
    Choose(graph, modifierCtrl::kCommandCut);
    EXPECT_EQ(0, graph.GetModifier().GetCount());
    EXPECT_EQ(2, parent.Count(CPEModifierCtrl::s_msgDataChanged)) << "Cut announces once";
    // The cut curve has to be on the clipboard for this to work, and it replaces the general
    // graph's three keys instead of joining them.
    Choose(general, modifierCtrl::kCommandPaste);
    EXPECT_EQ((PEKeys{{0.5f, 8.0f}}), PEKeysOf(general.GetModifier()));

    // Other data on the clipboard: Paste is offered disabled.
    int otherOwner = 0;
    ASSERT_TRUE(os::Clipboard::Instance().Open(&otherOwner));
    os::Clipboard::Instance().Empty(&otherOwner);
    os::Clipboard::Instance().SetData(&otherOwner, 1, {1, 2, 3});
    os::Clipboard::Instance().Close(&otherOwner);
    // The click is made by hand because Choose would answer the menu, and here the items are what
    // is looked at. Paste is the third of the three.
    graph.OnMouseMove({200, 20}, 0);
    graph.OnRButtonDown({200, 20});
    ASSERT_EQ(3u, menu.size());
    EXPECT_FALSE(menu[2].enabled);
}

TEST_F(ParticleCurveCtrlTest, CurvePagesPassChangesOnAndLoadComponentsInOrder)
{
    CPEModifierDlg single;
    ASSERT_TRUE(single.Create(&parent));
    ASSERT_EQ(&single.Ctrl(), single.GetDlgItem(CPEModifierDlg::kCurveId));
    EXPECT_EQ((dialogs::Rect{20, 30, 260, 220}), single.Ctrl().GetWindowRect());
    single.SetModifier(PECurveOf({{0.0f, 1.0f}, {0.5f, -2.0f}, {1.0f, 0.0f}}));
    EXPECT_FLOAT_EQ(2.6f, single.Ctrl().GetRange());
    // The point is away from the three keys, so the release adds one and the control reports to
    // its page.
    single.Ctrl().OnMouseMove({130, 60}, 0);
    single.Ctrl().OnLButtonUp({130, 60});
    EXPECT_EQ(1, parent.Count(CPEModifierDlg::s_msgDataChanged));
    // The page passes the change on under its own message and as its own sender, so the parent
    // sees the page and not the control inside it.
    EXPECT_EQ(&single, parent.received.back().sender);

    CPEModifier3Dlg three;
    ASSERT_TRUE(three.Create(&parent));
    modifier3 curve;
    curve.x = PECurveOf({{0.1f, 1.0f}});
    curve.y = PECurveOf({{0.2f, 2.0f}});
    curve.z = PECurveOf({{0.3f, 3.0f}});
    three.SetModifier(curve);
    const int ids[3] = {CPEModifier3Dlg::kXId, CPEModifier3Dlg::kYId, CPEModifier3Dlg::kZId};
    // Each component has its own first key time, 0.1, 0.2 and 0.3, so a swapped order would show.
    // The graphs are stacked 225 pixels apart, with tops at 30, 255 and 480.
    for (int i = 0; i < 3; ++i) {
        auto* pCtrl = dynamic_cast<CPEModifierCtrl*>(three.GetDlgItem(ids[i]));
        ASSERT_NE(pCtrl, nullptr);
        EXPECT_FLOAT_EQ(0.1f * float(i + 1), pCtrl->GetModifier().m_keys[0].time);
        EXPECT_EQ(30 + 225 * i, pCtrl->GetWindowRect().top);
    }
    three.Ctrl(2).OnMouseMove({130, 60}, 0);
    three.Ctrl(2).OnLButtonUp({130, 60});
    // The single page has already sent its message to this parent, so a count of 1 also shows that
    // the two pages use different messages.
    EXPECT_EQ(1, parent.Count(CPEModifier3Dlg::s_msgDataChanged));
    modifier3 back;
    three.GetModifier(back);
    EXPECT_EQ(PEKeysOf(curve.x), PEKeysOf(back.x));
    EXPECT_EQ(PEKeysOf(curve.y), PEKeysOf(back.y));
    // The edit went to the third graph, so z has its loaded key and the new one while x and y come
    // back unchanged.
    EXPECT_EQ(2, back.z.GetCount());
}

class ParticleStripTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // 208 x 20: the strip is (4, 1) .. (204, 19), 200 pixels across.
        rgb.CreateWnd(&parent, {0, 0, 208, 20}, 109);
        alpha.CreateWnd(&parent, {0, 30, 208, 50}, 111);
        // Red 300 is more than a byte holds on purpose: the curve keeps whole integers, and the
        // drawing test relies on that.
        rgb.SetModifier(RgbOf({{0.0f, 300, 0, 40}, {1.0f, 0, 255, 40}}));
        alpha.SetModifier(AlphaOf({{0.25f, 200}, {0.75f, 0}}));
    }
    // A full left click at strip position x, which stands for time (x - 4) / 200. On a key it
    // selects that key; on free space it adds one.
    static void Click(CPEStripCtrl& strip, int x)
    {
        strip.OnMouseMove({x, 10}, 0);
        strip.OnLButtonDown({x, 10});
        strip.OnLButtonUp({x, 10});
    }
    // The fill colour of the strip's pixel column at x.
    static dialogs::ColorRef ColumnColor(CPEStripCtrl& strip, int x)
    {
        dialogs::DrawList list;
        strip.PaintTree(list);
        const dialogs::Point at = strip.ClientToScreen({x, 5});
        // Columns are recognised as fills exactly one pixel wide, in screen coordinates. The first
        // match is returned, so anything painted over it later is not seen. The value returned
        // without a match equals none of the colours expected here.
        for (const dialogs::DrawList::Shape& s : list.Shapes())
            if (s.kind == dialogs::DrawList::Kind::Fill && s.area.left == at.x && s.area.right == at.x + 1)
                return s.color;
        return 0xFFFFFFFFu;
    }

    CPEModifierRGBCtrl rgb;
    CPEModifierAlphaCtrl alpha;
};

TEST_F(ParticleStripTest, ChannelsAreDrawnByTheirLowEightBits)
{
    EXPECT_EQ(dialogs::Rgb(44, 0, 40), ColumnColor(rgb, 4)) << "red 300 is drawn as 44";
    // Halfway along, red is 150 and green is 127.5, cut to 127. Interpolation works on the full
    // 300; had it been reduced to 44 first, red would be 22 here.
    EXPECT_EQ(dialogs::Rgb(150, 127, 40), ColumnColor(rgb, 104));
    // 273 less 256 leaves 17, and a single key holds its value across the whole strip.
    alpha.SetModifier(AlphaOf({{0.0f, 256 + 17}}));
    EXPECT_EQ(dialogs::Rgb(17, 17, 17), ColumnColor(alpha, 100));
}

TEST_F(ParticleStripTest, AddedKeysTakeTheCurvesValueThere)
{
    // A copy taken before the click, since the curve inside the control is about to change.
    const RGBModifier before = rgb.GetModifier();
    Click(rgb, 104);
    ASSERT_EQ(3, rgb.GetModifier().GetCount());
    EXPECT_FLOAT_EQ(0.5f, rgb.GetModifier().m_keys[1].time);
    for (float t : {0.1f, 0.5f, 0.9f}) {
        int32_t r0, g0, b0, r1, g1, b1;
        before.Evaluate(t, r0, g0, b0);
        rgb.GetModifier().Evaluate(t, r1, g1, b1);
        // One step of tolerance is needed because key values are integers: green at time 0.5 is
        // 127.5, and the new key can't store the half.
        EXPECT_NEAR(r0, r1, 1) << t;
        EXPECT_NEAR(g0, g1, 1) << t;
        EXPECT_NEAR(b0, b1, 1) << t;
    }
    EXPECT_EQ(1, rgb.GetSelected());
    EXPECT_EQ(1, parent.Count(CPEModifierRGBCtrl::s_msgDataChanged));
    EXPECT_EQ(1, parent.Count(CPEModifierRGBCtrl::s_msgSelectionChanged));

    Click(alpha, 104);
    ASSERT_EQ(3, alpha.GetModifier().GetCount());
    EXPECT_EQ(100, alpha.GetModifier().m_keys[1].value) << "halfway from 200 to 0";
    EXPECT_EQ(1, alpha.GetSelected());
}

TEST_F(ParticleStripTest, SelectedKeysTakeColoursAndLevels)
{
    rgb.SetSelectedColor(0x123456);
    EXPECT_EQ(0, parent.Count(CPEModifierRGBCtrl::s_msgDataChanged)) << "nothing without a selection";
    // The key at time 1 lies at x 204, the strip's right edge, so the click goes one pixel inside
    // and still picks it.
    Click(rgb, 203);
    ASSERT_EQ(1, rgb.GetSelected());
    rgb.SetSelectedColor(0x123456);
    const RGBModifier::Key& key = rgb.GetModifier().m_keys[1];
    // Red is the lowest byte of the colour and blue the highest, so 0x123456 gives red 0x56. The
    // single message counted next comes from the colouring; selecting the key sent none of this
    // kind.
    EXPECT_EQ((std::vector<int32_t>{0x56, 0x34, 0x12}), (std::vector<int32_t>{key.red, key.green, key.blue}));
    EXPECT_EQ(1, parent.Count(CPEModifierRGBCtrl::s_msgDataChanged));

    // Nothing is selected in the alpha strip yet, so the level is ignored and the first key keeps
    // 200.
    alpha.SetSelectedAlpha(99);
    EXPECT_EQ(200, alpha.GetModifier().m_keys[0].value);
    Click(alpha, 54);
    // Levels are cut to their low eight bits when stored: 355 less 256 is 99.
    alpha.SetSelectedAlpha(256 + 99);
    EXPECT_EQ(99, alpha.GetModifier().m_keys[0].value);
}

TEST_F(ParticleStripTest, RemovingKeysMovesTheSelectionBack)
{
    struct Case {
        int selectAt;
        int removeAt;
        int selected;
    };
    // The keys lie at x 54 and 154. Removing the selected first key leaves no selection, and
    // removing the selected second falls back to the first. In the third row the selected key
    // stays but its index drops from 1 to 0; in the fourth it isn't affected.
    const Case cases[] = {{54, 54, -1}, {154, 154, 0}, {154, 54, 0}, {54, 154, 0}};
    for (const Case& c : cases) {
        alpha.SetModifier(AlphaOf({{0.25f, 200}, {0.75f, 0}}));
        alpha.OnMouseMove({c.selectAt, 10}, 0);
        alpha.OnLButtonDown({c.selectAt, 10});
        alpha.OnLButtonUp({c.selectAt, 10});
        // Cleared after the selecting click, so that the message counted below can come only from
        // the removal.
        parent.received.clear();
        alpha.OnMouseMove({c.removeAt, 10}, 0);
        alpha.OnRButtonDown({c.removeAt, 10});
        EXPECT_EQ(1, alpha.GetModifier().GetCount()) << c.removeAt;
        EXPECT_EQ(c.selected, alpha.GetSelected()) << c.selectAt << " " << c.removeAt;
        EXPECT_EQ(1, parent.Count(CPEModifierAlphaCtrl::s_msgDataChanged));
    }
    // Away from keys nothing goes and nothing is said.
    parent.received.clear();
    alpha.OnMouseMove({120, 10}, 0);
    alpha.OnRButtonDown({120, 10});
    EXPECT_TRUE(parent.received.empty());
}

TEST_F(ParticleStripTest, DraggingStopsAtNeighboursAndFullCurvesTakeNoKey)
{
    alpha.OnMouseMove({54, 10}, 0);
    alpha.OnLButtonDown({54, 10});
    // x 84 is time 0.4, still short of the neighbour at 0.75. The change in height has no effect
    // on the key's value, which is checked below.
    alpha.OnMouseMove({84, 3}, dialogs::mk::kLButton);
    EXPECT_FLOAT_EQ(0.4f, alpha.GetModifier().m_keys[0].time);
    // x 184 would be time 0.9, past the neighbour, so the key stays at the last accepted 0.4.
    alpha.OnMouseMove({184, 3}, dialogs::mk::kLButton);
    EXPECT_FLOAT_EQ(0.4f, alpha.GetModifier().m_keys[0].time);
    EXPECT_EQ(200, alpha.GetModifier().m_keys[0].value);
    alpha.OnLButtonUp({184, 3});

    AlphaModifier full;
    // Times rise by 0.01 per key, so they stay within 0 to 1 only while kMaxKeys is at most 101.
    for (int i = 0; i < AlphaModifier::kMaxKeys; ++i)
        full.m_keys[full.m_nCount++] = AlphaModifier::Key{float(i) / 100.0f, i};
    full.Prepare();
    alpha.SetModifier(full);
    Click(alpha, 190);
    EXPECT_EQ(AlphaModifier::kMaxKeys, alpha.GetModifier().GetCount());
}

} // namespace
