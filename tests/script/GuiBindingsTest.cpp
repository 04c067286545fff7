// The GUI part of "_hud" from scripts: the rectangle, the anchors and the
// widget base with its signals, and who keeps a widget alive.
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/Widget.h"
#include "script/GuiScriptObjects.h"

#include "GuiScriptFixture.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

namespace bp = boost::python;
using scripttest::ExpectScript;
using scripttest::RunIn;

// Runs Python snippets against live C++ widgets and checks the result from both languages. Where a
// test needs a widget, C++ creates it in a RefPtr, Give puts it into the script namespace under a
// name, and RunIn executes assertions there. Snippets of one test share m_ns, so a name bound in
// one run, such as seen or hidden, is still there in the next. The Python asserts cover what a
// script sees, while the EXPECT and ASSERT lines check pointer identity, signal counts and fields
// on the engine side.
class GuiBindingsTest : public scripttest::GuiScriptFixture {};

// The two ways to build a rectangle differ. Four floats are stored as given, so Rect(3, 4, 1, 2)
// has width 1 - 3 = -2, while two corner points are sorted on each axis into (1, 2, 3, 4).
TEST_F(GuiBindingsTest, RectanglesKeepTheirFloatsAndNormaliseOnlyCorners) {
    // rectIn answers with a code, not a truth value: 1 for the partial overlap with (5, 5, 20,
    // 20), 4 for the rectangle itself, 2 for one that shares only the edge x = 10. ptIn counts the
    // far edge as inside. intersected takes the larger minimum and the smaller maximum, so
    // disjoint rectangles give an inverted (20, 20, 10, 10). toGlobal adds the top-left corner,
    // which is why (1, 1) in b becomes (6, 7), and toLocal subtracts it again.
    RunIn(m_ns, "assert rect(Rect()) == (0, 0, 0, 0)\n"
                "assert rect(Rect(3, 4, 1, 2)) == (3, 4, 1, 2), 'four floats stay as given'\n"
                "assert Rect(3, 4, 1, 2).width() == -2 and Rect(3, 4, 1, 2).height() == -2\n"
                "assert rect(Rect(float2(3, 4), float2(1, 2))) == (1, 2, 3, 4), 'corners are ordered'\n"
                "r = Rect(0, 0, 10, 20)\n"
                "points = [(r.topLeft, Pivot.TopLeft, (0, 0)), (r.topCenter, Pivot.TopCenter, (5, 0)),\n"
                "          (r.topRight, Pivot.TopRight, (10, 0)), (r.middleLeft, Pivot.MiddleLeft, (0, 10)),\n"
                "          (r.middleRight, Pivot.MiddleRight, (10, 10)), (r.bottomLeft, Pivot.BottomLeft, (0, 20)),\n"
                "          (r.bottomCenter, Pivot.BottomCenter, (5, 20)),\n"
                "          (r.bottomRight, Pivot.BottomRight, (10, 20)), (r.center, Pivot.Center, (5, 10))]\n"
                "for method, pivot, want in points:\n"
                "    assert pair(method()) == want and pair(r.basicPoint(pivot)) == want, (pivot, want)\n"
                "assert [int(p) for p in (Pivot.Center, Pivot.TopLeft, Pivot.MiddleRight, Pivot.BottomRight)] == [0, 1, 5, 8]\n"
                "assert pair(r.basicPoint(Pivot(9))) == (0, 0), 'no tenth anchor'\n"
                "assert raises(ValueError, lambda: Pivot(2 ** 40))\n"
                "assert raises(TypeError, lambda: r.basicPoint(3)), 'only anchors'\n"
                "a = Rect(0, 0, 10, 10)\n"
                "assert a.rectIn(Rect(5, 5, 20, 20)) == 1 and a.rectIn(a) == 4 and a.rectIn(Rect(10, 0, 20, 10)) == 2\n"
                "assert a.ptIn(float2(10, 10)) and not a.ptIn(float2(10.01, 5))\n"
                "assert rect(a.intersected(Rect(20, 20, 30, 30))) == (20, 20, 10, 10), 'not normalised'\n"
                "assert rect(a.toGlobal(Rect(1, 2, 3, 4))) == (1, 2, 3, 4)\n"
                "b = Rect(5, 6, 7, 8)\n"
                "assert pair(b.toGlobal(float2(1, 1))) == (6, 7) and pair(b.toLocal(float2(6, 7))) == (1, 1)\n"
                "assert rect(b.toGlobal(Rect(0, 0, 1, 1))) == (5, 6, 6, 7) and rect(b.toLocal(b)) == (0, 0, 2, 2)\n"
                "assert raises(TypeError, lambda: Rect(1, 2, 3)) and raises(TypeError, lambda: Rect('a', 1, 2, 3))\n");
}

TEST_F(GuiBindingsTest, ExpandGrowsInPlaceWhereExpandedCopies) {
    // With a point the two calls differ in more than copying. expanded spans only the corner (0,
    // 0) and (20, -5), so the old bottom of 10 is lost, while expand keeps the whole rectangle and
    // gets (0, -5, 20, 10). With a rectangle both form the union: left min(0, -5) = -5, top min(0,
    // 2) = 0, right max(10, 3) = 10, bottom max(10, 30) = 30.
    RunIn(m_ns, "a = Rect(0, 0, 10, 10)\n"
                "spanned = a.expanded(float2(20, -5))\n"
                "assert rect(a) == (0, 0, 10, 10), 'expanded leaves the rectangle alone'\n"
                "assert rect(spanned) == (0, -5, 20, 0), 'spanned by the top-left corner and the point'\n"
                "assert a.expand(float2(20, -5)) is None\n"
                "assert rect(a) == (0, -5, 20, 10), 'expand grows the rectangle itself'\n"
                "b = Rect(0, 0, 10, 10)\n"
                "grown = b.expanded(Rect(-5, 2, 3, 30))\n"
                "assert rect(b) == (0, 0, 10, 10) and rect(grown) == (-5, 0, 10, 30)\n"
                "b.expand(Rect(-5, 2, 3, 30))\n"
                "assert rect(b) == rect(grown)\n");
}

TEST_F(GuiBindingsTest, WidgetsHaveNoScriptConstructorAndRefersIntoTheirFields) {
    RefPtr<Gui::Widget> pWidget = Gui::Widget::create();
    pWidget->setRect({10.0f, 10.0f, 20.0f, 30.0f});
    int nSizeChanges = 0;
    // Connected after setRect, so the starting rectangle cannot add to the count.
    pWidget->signalSizeChange.connect([&nSizeChanges] { ++nSizeChanges; });
    Give("w", pWidget.Get());
    // position() is the pivot's point, not a fixed corner: with Center on (10, 10, 20, 30) it
    // reads (15, 20) while the rectangle stays put. windowRect() and sizeRequest() hand out
    // references into the widget, so expand and the assignment to x change the widget, and
    // CheckPointIn already sees the new edge at 50.
    RunIn(m_ns, "assert raises(RuntimeError, Widget)\n"
                "assert type(w) is Widget and w.parent() is None\n"
                "assert rect(w.windowRect()) == (10, 10, 20, 30) and rect(w.globalRect()) == (10, 10, 20, 30)\n"
                "assert pair(w.position()) == (10, 10) and pair(w.size()) == (10, 20)\n"
                "w.setPivot(Pivot.Center)\n"
                "assert w.pivot() == Pivot.Center and pair(w.position()) == (15, 20)\n"
                "w.windowRect().expand(float2(50, 50))\n"
                "w.sizeRequest().x = 30\n"
                "assert w.getTooltip() == ''\n"
                "w.createTooltip()\n"
                "assert w.getTooltip() == ''\n"
                "assert w.CheckPointIn(float2(50, 50)) and not w.CheckPointIn(float2(51, 50))\n"
                "w.switchPickable(False)\n"
                "assert not w.isPickable()\n"
                "assert w.optimalWidth(5) == 0 and w.optimalHeight(5) == 0\n"
                "assert raises(ValueError, lambda: w.setSizeRequest(float('nan'), 1))\n"
                "assert raises(ValueError, lambda: w.optimalHeight(float('inf')))\n");
    EXPECT_EQ(pWidget->windowRect(), (Gui::Rect{10.0f, 10.0f, 50.0f, 50.0f})) << "the script changed the field itself";
    EXPECT_EQ(pWidget->getSizeRequest().x, 30.0f);
    EXPECT_EQ(nSizeChanges, 0) << "writing through the fields tells nobody";
    // getTooltip reads the same before and after createTooltip, so only this pointer shows that
    // the tooltip window was made.
    EXPECT_NE(pWidget->getTooltipWnd(), nullptr);
    // The request keeps its -1, but the desired height comes out as 0, and the widget takes that
    // size.
    RunIn(m_ns, "w.setSizeRequest(float2(12, -1))\n"
                "assert pair(w.sizeRequest()) == (12, -1) and pair(w.recalcDesiredSize()) == (12, 0)\n"
                "assert pair(w.size()) == (12, 0)\n");
    // The setter does emit, unlike the field writes above. Width goes from 40 to 12 and height
    // from 40 to 0 in one call, and that counts as a single change.
    EXPECT_EQ(nSizeChanges, 1);
}

TEST_F(GuiBindingsTest, ShowAndHideEmitOnlyOnAChange) {
    RefPtr<Gui::Widget> pWidget = Gui::Widget::create();
    Give("w", pWidget.Get());
    // The widget starts visible, so both first show calls are silent. hide then emits once, and
    // show(False) and the second hide find it hidden already. The next three calls each flip the
    // state, which gives four entries in all, and after clearSignals another flip adds none.
    RunIn(m_ns, "seen = []\n"
                "w.signalShow.connect(lambda: seen.append('show'))\n"
                "w.signalHide.connect(lambda: seen.append('hide'))\n"
                "assert w.visible()\n"
                "w.show(True)\n"
                "w.show()\n"
                "assert seen == [], 'a visible widget is not shown again'\n"
                "w.hide()\n"
                "w.show(False)\n"
                "w.hide()\n"
                "assert seen == ['hide'] and not w.visible()\n"
                "w.show(True)\n"
                "w.show(False)\n"
                "w.show()\n"
                "assert seen == ['hide', 'show', 'hide', 'show'], seen\n"
                "w.clearSignals()\n"
                "w.hide()\n"
                "assert len(seen) == 4, 'no slot is left'\n");
}

TEST_F(GuiBindingsTest, BlinkingTwiceKeepsOneOverlay) {
    RefPtr<Gui::Widget> pWidget = Gui::Widget::create();
    pWidget->setRect({10.0f, 10.0f, 20.0f, 20.0f});
    std::vector<Gui::Widget*> overlays;
    // Records each overlay the widget asks to have placed, in call order, so the pointers can be
    // compared across calls.
    sigc::connection placed = Gui::overlayRequest().connect(
        [&overlays](Gui::Widget* pOverlay, float2) { overlays.push_back(pOverlay); });
    Give("w", pWidget.Get());
    RunIn(m_ns, "w.startBlinking()\n"
                "w.startBlinking('OtherImage')\n"
                "w.startBlinking('OtherImage', 2.5)\n");
    // Each startBlinking call asks for placement again, even while an overlay exists, so three
    // calls give three requests for one and the same image.
    ASSERT_EQ(overlays.size(), 3u);
    EXPECT_EQ(overlays[0], overlays[1]);
    EXPECT_EQ(overlays[0], overlays[2]);
    auto* pImage = dynamic_cast<Gui::Image*>(overlays[0]);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->getBitmap(), StringA("BlinkImage")) << "the first call names the sprite";
    // The second stopBlinking finds nothing left to stop and must not raise.
    RunIn(m_ns, "w.stopBlinking()\n"
                "w.stopBlinking()\n"
                "w.startBlinking('OtherImage', 1.0)\n");
    // The three earlier requests plus the one made after stopping.
    ASSERT_EQ(overlays.size(), 4u);
    // The address of a destroyed overlay could be used again, so the sprite name tells the new
    // overlay from the old one, not the pointer.
    auto* pSecond = dynamic_cast<Gui::Image*>(overlays[3]);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->getBitmap(), StringA("OtherImage")) << "a stopped overlay is made anew";
    // The slot holds a reference to the local vector, so it must be gone from the signal before
    // the vector is.
    placed.disconnect();
}

TEST_F(GuiBindingsTest, AParentlessWidgetOwnsItselfAndAChildReachesItsTop) {
    RefPtr<Gui::GenericContainer> pTop = Gui::GenericContainer::create();
    RefPtr<Gui::GenericContainer> pMiddle = Gui::GenericContainer::create();
    RefPtr<Gui::Widget> pLeaf = Gui::Widget::create();
    // Builds the chain top, middle, leaf, deep enough that the leaf's parent and its owner are
    // different widgets.
    pTop->addChild(pMiddle.Get(), {0.0f, 0.0f}, 0.0f, false);
    pMiddle->addChild(pLeaf.Get(), {0.0f, 0.0f}, 0.0f, false);
    RefPtr<Gui::Widget> pAlone = Gui::Widget::create();
    Give("alone", pAlone.Get());
    Give("leaf", pLeaf.Get());
    bp::object owner = bp::eval("alone.owner()", m_ns, m_ns);
    ASSERT_FALSE(owner.is_none());
    // Extracting a reference gives the engine object behind the script object, so equal addresses
    // prove that no copy was made.
    EXPECT_EQ(&bp::extract<Gui::Widget&>(owner)(), pAlone.Get());
    EXPECT_TRUE(bp::extract<bool>(bp::eval("type(alone.owner()) is Widget", m_ns, m_ns))());
    // owner() climbs past the middle container to the top, while parent() stops one level up.
    EXPECT_EQ(&bp::extract<Gui::Widget&>(bp::eval("leaf.owner()", m_ns, m_ns))(), pTop.Get());
    EXPECT_EQ(&bp::extract<Gui::Widget&>(bp::eval("leaf.parent()", m_ns, m_ns))(), pMiddle.Get());
    RunIn(m_ns, "leaf.unparent()\n"
                "assert leaf.parent() is None\n");
    EXPECT_EQ(pMiddle->getNumChilds(), 0u);
}

// A widget class of its own, bound on the widget base as every later widget
// binding is.
class ProbeWidget : public Gui::Widget {};

TEST_F(GuiBindingsTest, AWidgetComesAsItsMostDerivedScriptClass) {
    // A static initialiser runs once per process, so running the test again does not register the
    // class twice.
    static const bool s_bRegistered = [] {
        // While this scope object lives, new classes become attributes of _hud, which is how the
        // script finds _hud.ProbeWidget.
        bp::scope hud(bp::import("_hud"));
        GuiWidgetClass<ProbeWidget, Gui::Widget>("ProbeWidget", bp::no_init);
        return true;
    }();
    ASSERT_TRUE(s_bRegistered);
    RefPtr<ProbeWidget> pProbe(new ProbeWidget);
    // The tooltip layer is a container kind that scripts have no class for.
    RefPtr<Gui::TooltipGenCont> pPlain = Gui::TooltipGenCont::create();
    Give("probe", pProbe.Get());
    Give("plain", pPlain.Get());
    // A null widget pointer must reach scripts as None, not as an empty Widget.
    m_ns["none"] = GuiWidgetScriptObject(nullptr);
    RunIn(m_ns, "assert type(probe) is _hud.ProbeWidget and isinstance(probe, Widget)\n"
                "probe.setPivot(Pivot.BottomRight)\n"
                "assert probe.pivot() == Pivot.BottomRight\n"
                "assert type(plain) is Widget, 'a class without its own binding comes as Widget'\n"
                "assert none is None\n");
}

TEST_F(GuiBindingsTest, KeyAndMouseSignalsDeliverTheirValues) {
    RefPtr<Gui::Widget> pWidget = Gui::Widget::create();
    Give("w", pWidget.Get());
    // Extra arguments given to connect follow the signal's own values, so the release slot
    // receives the code and then 'x'. A connectOnce slot fires for the first emission only.
    RunIn(m_ns, "seen = []\n"
                "w.signalKeyPress.connect(lambda code: seen.append(('press', code)))\n"
                "w.signalKeyRelease.connect(lambda code, extra: seen.append(('release', code, extra)), 'x')\n"
                "w.signalVirtualKeyPress.connectOnce(lambda code: seen.append(('virtual', code)))\n"
                "w.signalMouseMove.connect(lambda point: seen.append(('move', point.x, point.y)))\n"
                "w.signalWheelScroll.connect(lambda steps: seen.append(('wheel', steps)))\n"
                "kinds = {type(w.signalKeyPress), type(w.signalKeyRelease), type(w.signalVirtualKeyPress)}\n"
                "assert len(kinds) == 1 and type(w.signalMouseMove).__name__ == 'Signalvoid'\n");
    pWidget->sendKeyPress(65);
    // The largest unsigned code has to arrive as 4294967295, not as -1.
    pWidget->sendKeyRelease(0xFFFFFFFFu);
    pWidget->sendVirtualKeyPress(13);
    // The one-time slot has already run for 13, so 14 must not appear in seen.
    pWidget->sendVirtualKeyPress(14);
    // The engine sends two floats, and the script slot gets them as one float2. Both values are
    // exact in binary, so the script can compare them with ==.
    pWidget->sendMouseMove(1.5f, -2.25f);
    pWidget->sendWheel(-3);
    // Emitting from a script takes the same single float2 that slots receive, so two separate
    // numbers are refused. A key code is unsigned, so -1 is refused during conversion.
    RunIn(m_ns, "assert seen == [('press', 65), ('release', 4294967295, 'x'), ('virtual', 13),\n"
                "                ('move', 1.5, -2.25), ('wheel', -3)], seen\n"
                "del seen[:]\n"
                "w.signalMouseMove.emit(float2(7, 8))\n"
                "w.signalKeyPress.emit(66)\n"
                "assert seen == [('move', 7.0, 8.0), ('press', 66)], seen\n"
                "assert raises(TypeError, lambda: w.signalMouseMove.emit(7, 8))\n"
                "assert raises((TypeError, OverflowError), lambda: w.signalKeyPress.emit(-1))\n"
                "assert raises(AttributeError, lambda: setattr(w, 'signalShow', None)), 'read-only'\n");
    std::vector<float2> moves;
    // A C++ slot still takes two floats, so a float2 emitted by the script has to be split again
    // on its way here.
    pWidget->signalMouseMove.connect([&moves](float x, float y) { moves.push_back({x, y}); });
    RunIn(m_ns, "w.signalMouseMove.emit(float2(3, 4))\n");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, 3.0f);
    EXPECT_EQ(moves[0].y, 4.0f);
}

// A script's hold keeps the widget whole after its container, and then its
// last engine holder, let go of it; the signal object it handed out keeps
// the widget too.
TEST_F(GuiBindingsTest, AWidgetDroppedByItsContainerStaysWholeForTheScript) {
    RefPtr<Gui::GenericContainer> pContainer = Gui::GenericContainer::create();
    {
        // This RefPtr ends with the block, leaving the container and the script as the child's
        // holders.
        RefPtr<Gui::Widget> pChild = Gui::Widget::create();
        pContainer->addChild(pChild.Get(), {5.0f, 5.0f}, 0.0f, false);
        Give("child", pChild.Get());
    }
    RunIn(m_ns, "hidden = child.signalHide\n"
                "seen = []\n"
                "hidden.connect(lambda: seen.append('hide'))\n"
                "assert child.parent() is not None\n");
    // Clearing cuts the child's link to its parent before the container itself is released, so
    // parent() answers None afterwards.
    pContainer->clear();
    pContainer.Reset();
    // The calls on child touch its signals, overlay and rectangle while only the script holds it.
    // After del child, the signal object alone must keep the widget alive for hidden.emit() to
    // reach the slot a second time.
    RunIn(m_ns, "assert child.parent() is None and child.owner() is not None\n"
                "child.hide()\n"
                "child.startBlinking()\n"
                "child.windowRect().expand(float2(1, 1))\n"
                "assert seen == ['hide']\n"
                "del child\n"
                "hidden.emit()\n"
                "assert seen == ['hide', 'hide'], 'the signal keeps its widget'\n"
                "del hidden\n");
}

} // namespace
