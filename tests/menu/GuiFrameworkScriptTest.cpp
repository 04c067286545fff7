// Scripts make their widgets through "_hud", reach the framework through
// "getGui" and the cursor through it; what they make the framework keeps
// until they clear it.
#include "gui/AnimatedImage.h"
#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/ComboBox.h"
#include "gui/Cursor.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/ListContainer.h"
#include "gui/ListData.h"
#include "gui/PBar2.h"
#include "gui/ScrollBar.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "gui/StretchingContainer.h"
#include "gui/TabContainer.h"
#include "gui/VideoScreen.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "gui/UpDownBox.h"
#include "gui/Window.h"
#include "menu/Framework.h"
#include "menu/GuiFrameworkScript.h"
#include "script/GuiScriptObjects.h"

#include "PythonTestSupport.h"
#include "TempDir.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace bp = boost::python;
using Gui::Framework;
using scripttest::RunIn;

// Whether an object still exists: told by its end.
class Lifetime {
public:
    // sigc::trackable calls its destroy callbacks as it ends, so the flag turns without the test
    // holding a reference, which would itself keep the object alive.
    explicit Lifetime(const sigc::trackable& object) { object.add_destroy_notify_callback(this, &Lifetime::Ended); }
    bool alive() const { return !m_bEnded; }

private:
    // Has the signature sigc++ asks of a destroy callback; pData is the Lifetime that registered
    // itself in the constructor.
    static void* Ended(void* pData) {
        static_cast<Lifetime*>(pData)->m_bEnded = true;
        return nullptr;
    }
    bool m_bEnded = false;
};

// Gives each test a running interpreter, a script namespace with the GUI names imported, and the
// framework that collects what the scripts make. Tests drive the script side through RunIn and
// check the engine side through Made and the framework's getters.
class GuiFrameworkScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The static initialiser registers the module for the first test only; later tests skip
        // it. The comma expression merely supplies a value for the flag. The registration stands
        // before StartPython, so "_hud" is known by the time the import below runs.
        static const bool s_bAdded = (AddPythonModule("_hud", &RegisterGuiFrameworkScript), true);
        (void)s_bAdded;
        scripttest::StartPython();
        m_ns = scripttest::ScriptNamespace();
        RunIn(m_ns, "import _hud\n"
                    "from _hud import getGui, CurAppearance\n"
                    "from _common import float2\n");
        m_pFramework = &Framework::getInstance();
    }
    // The script names go first, then the collector takes the cycles among them, and only then is
    // the framework destroyed. Script objects hold references to widgets, so they are dropped
    // while the framework still exists.
    void TearDown() override {
        m_ns.attr("clear")();
        PyGC_Collect();
        Framework::destroy();
    }
    // The engine object behind the i-th object scripts made.
    template <class T>
    T* Made(size_t index) const {
        // Objects are listed in creation order, so the index counts the creation calls since the
        // list was last empty. An index past the end or an object of another kind gives null,
        // which the tests check before use.
        const auto& objects = m_pFramework->guiObjects();
        return index < objects.size() ? dynamic_cast<T*>(objects[index].Get()) : nullptr;
    }

    bp::object m_ns;
    Framework* m_pFramework = nullptr;
};

// Runs each creation function by name and checks the framework's list after each call. The order
// of the table matters: the checks at the end find the colour image and the bar by their row.
TEST_F(GuiFrameworkScript, EveryCreationFunctionListsOneNewObjectOfItsKind) {
    // Each row pairs a script function with a cast that recognises its product. The cast accepts
    // derived classes too, so createImg and createImgColor can share the same check.
    const struct {
        const char* function;
        std::function<bool(RefClass<0>*)> isKind;
    } cases[] = {
        {"createGC", [](RefClass<0>* p) { return dynamic_cast<Gui::GenericContainer*>(p) != nullptr; }},
        {"createSC", [](RefClass<0>* p) { return dynamic_cast<Gui::StretchingContainer*>(p) != nullptr; }},
        {"createHBox", [](RefClass<0>* p) { return dynamic_cast<Gui::HBox*>(p) != nullptr; }},
        {"createVBox", [](RefClass<0>* p) { return dynamic_cast<Gui::VBox*>(p) != nullptr; }},
        {"createImg", [](RefClass<0>* p) { return dynamic_cast<Gui::Image*>(p) != nullptr; }},
        {"createAniImg", [](RefClass<0>* p) { return dynamic_cast<Gui::AnimatedImage*>(p) != nullptr; }},
        {"createImgColor", [](RefClass<0>* p) { return dynamic_cast<Gui::Image*>(p) != nullptr; }},
        {"createLbl", [](RefClass<0>* p) { return dynamic_cast<Gui::Label*>(p) != nullptr; }},
        {"createButton", [](RefClass<0>* p) { return dynamic_cast<Gui::Button*>(p) != nullptr; }},
        {"createTButton", [](RefClass<0>* p) { return dynamic_cast<Gui::ToggleButton*>(p) != nullptr; }},
        {"createHScroll", [](RefClass<0>* p) { return dynamic_cast<Gui::HScrollBar*>(p) != nullptr; }},
        {"createVScroll", [](RefClass<0>* p) { return dynamic_cast<Gui::VScrollBar*>(p) != nullptr; }},
        {"createCheckbox", [](RefClass<0>* p) { return dynamic_cast<Gui::Checkbox*>(p) != nullptr; }},
        {"createListData", [](RefClass<0>* p) { return dynamic_cast<Gui::WidgetListData*>(p) != nullptr; }},
        {"createListBox", [](RefClass<0>* p) { return dynamic_cast<Gui::ListBox*>(p) != nullptr; }},
        {"createComboBox", [](RefClass<0>* p) { return dynamic_cast<Gui::ComboBox*>(p) != nullptr; }},
        {"createWin", [](RefClass<0>* p) { return dynamic_cast<Gui::Window*>(p) != nullptr; }},
        {"createTab", [](RefClass<0>* p) { return dynamic_cast<Gui::TabContainer*>(p) != nullptr; }},
        {"createLBox2", [](RefClass<0>* p) { return dynamic_cast<Gui::ListContainer*>(p) != nullptr; }},
        {"createDrop", [](RefClass<0>* p) { return dynamic_cast<Gui::DropBox*>(p) != nullptr; }},
        {"createUpDown", [](RefClass<0>* p) { return dynamic_cast<Gui::UpDownBox*>(p) != nullptr; }},
        {"createEdit", [](RefClass<0>* p) { return dynamic_cast<Gui::EditBox*>(p) != nullptr; }},
        {"createTable", [](RefClass<0>* p) { return dynamic_cast<Gui::TableBox*>(p) != nullptr; }},
        {"createPBar", [](RefClass<0>* p) { return dynamic_cast<Gui::PBar2*>(p) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // The size is taken anew in each round, so the test asks for exactly one more entry
        // whatever the earlier rows left in the list.
        const size_t before = m_pFramework->guiObjects().size();
        // The list class may not be bound yet: the list is made and listed
        // all the same.
        RunIn(m_ns, std::string("try:\n    made = _hud.") + c.function +
                        "()\nexcept TypeError:\n    made = 'unbound'\n"
                        "assert made is not None\n");
        // An ASSERT, since the next line takes back() as the new object; without a new entry that
        // would be the product of the row before.
        ASSERT_EQ(m_pFramework->guiObjects().size(), before + 1) << "listed once";
        RefClass<0>* pMade = m_pFramework->guiObjects().back().Get();
        EXPECT_TRUE(c.isKind(pMade));
        // The script name "made" still holds the object here, which is one reference, and the list
        // has the other. A third would mean that the creation function kept one for itself. List
        // data is not a widget and skips this count.
        if (dynamic_cast<Gui::Widget*>(pMade))
            EXPECT_EQ(pMade->GetRefCount(), 2) << "held by the list and the script object alone";
    }
    RunIn(m_ns, "a, b = _hud.createLbl(), _hud.createLbl()\n"
                "assert isinstance(a, _hud.Widget) and a.parent() is None\n");
    const size_t count = m_pFramework->guiObjects().size();
    // The table has 24 rows, so the two labels are entries 24 and 25 of a list of 26.
    EXPECT_NE(Made<Gui::Label>(count - 1), Made<Gui::Label>(count - 2)) << "two calls, two labels";

    // The colour image draws its own copy of the green sprite with the
    // colour effect; the bar is green over white, of no size.
    auto* pColour = Made<Gui::Image>(6);
    // Row 6 of the table, counted from 0, is createImgColor, and row 23 below is createPBar. The
    // indices hold because the loop has shown that each call adds one entry; a row inserted
    // earlier in the table shifts them.
    ASSERT_NE(pColour, nullptr);
    ASSERT_NE(pColour->getSprite(), nullptr);
    // Compares addresses: setting a colour on the skin's shared sprite would reach whatever else
    // draws with it, so the image must have a sprite object of its own.
    EXPECT_NE(pColour->getSprite(), &Gui::Skin::getInstance().getSprite("GreenSprite"));
    auto* pBar = Made<Gui::PBar2>(23);
    ASSERT_NE(pBar, nullptr);
    ASSERT_NE(pBar->getBackImage(), nullptr);
    EXPECT_EQ(pBar->getBackImage()->getColor(), 0xFF00FF00u);
    EXPECT_EQ(pBar->getFrontImage()->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(pBar->getSizeRequest(), (float2{0.0f, 0.0f}));
}

// Four widgets end in different ways: "screen" is the current screen, "held" is its child, and
// "loose" and "gone" have nothing but the list and their own handlers. Clearing must free the last
// two and leave the first two as they were.
TEST_F(GuiFrameworkScript, ClearingKeepsOnlyWhatAContainerOrTheScreenHolds) {
    RunIn(m_ns, "held, loose = _hud.createLbl(), _hud.createLbl()\n"
                "screen = _hud.createGC()\n"
                "gone = _hud.createGC()\n"
                "getGui().setupMenuScreen(screen)\n");
    ASSERT_EQ(m_pFramework->guiObjects().size(), 4u);
    Gui::Label* pHeld = Made<Gui::Label>(0);
    Gui::Label* pLoose = Made<Gui::Label>(1);
    auto* pScreen = Made<Gui::GenericContainer>(2);
    auto* pGone = Made<Gui::GenericContainer>(3);
    ASSERT_TRUE(pHeld && pLoose && pScreen && pGone);
    // Made the screen's child from C++, so after the clear the label lives through its container
    // and not through the list or a script name.
    pScreen->addChild(pHeld, {1.0f, 1.0f}, 0.0f, true);
    // The raw pointers above stay usable only while something holds the widgets. After the clear,
    // pLoose and pGone must not be touched, and the Lifetime flags answer for them.
    const Lifetime held(*pHeld), loose(*pLoose), screen(*pScreen), gone(*pGone);

    // A handler that refers to its own widget: the widget holds the handler,
    // the handler the widget's script object, and that the widget.
    RunIn(m_ns, "def tie(w):\n"
                "    w.signalShow.connect(lambda: w.hide())\n"
                "tie(loose)\n"
                "tie(gone)\n"
                "tie(held)\n"
                "tie(screen)\n"
                "del held, loose, screen, gone\n");
    // With the script names deleted, a collection here shows that the list by itself is enough to
    // keep the widgets. Their handler cycles run through C++ references as well as Python ones.
    PyGC_Collect();
    // Counted after tie() has connected its lambda, so the later comparison would notice if the
    // clear emptied the signals of a widget on the screen.
    const size_t heldHandlers = pHeld->signalShow.size();
    EXPECT_TRUE(loose.alive() && gone.alive()) << "the list still holds them";
    // Dropping the list's references alone would not free "loose" and "gone", as their handlers
    // still lead back to them. The expectations below therefore need the clear to break those
    // cycles too.
    RunIn(m_ns, "getGui().clearGuiObjects()\n");
    PyGC_Collect();
    EXPECT_TRUE(m_pFramework->guiObjects().empty());
    EXPECT_FALSE(loose.alive()) << "its own handler no longer keeps it";
    EXPECT_FALSE(gone.alive());
    ASSERT_TRUE(screen.alive() && held.alive()) << "the screen and what it holds stay";
    EXPECT_EQ(pHeld->signalShow.size(), heldHandlers) << "a tree on screen keeps its handlers";
    // A second clear has nothing to let go of.
    RunIn(m_ns, "getGui().clearGuiObjects()\n");
    EXPECT_TRUE(screen.alive());
    // Once the screen goes, its handlers are what still tie it; cleared in
    // C++ here, as a script would before it leaves the page.
    pScreen->clearSignals();
    // The child's signals are cleared as well as the screen's, since its own lambda would
    // otherwise hold it after the screen let it go.
    pHeld->clearSignals();
    // Takes away the framework's hold on the screen. With the handlers gone nothing else refers to
    // it, and the label goes with its parent.
    m_pFramework->showScreen(nullptr);
    PyGC_Collect();
    EXPECT_FALSE(screen.alive());
    EXPECT_FALSE(held.alive());
}

// A dialog the script keeps answers its button after the list is cleared;
// trees that only their own handlers keep (through a button's click or a
// drop box's selection as through the widget signals) go.
TEST_F(GuiFrameworkScript, ClearingKeepsTheHandlersOfWhatAScriptHoldsAndLetsHandlerCyclesGo) {
    // The bound method onOk holds the Dialog, which holds the panel and the button, so the kept
    // dialog is a cycle just as the loose trees are. What sets it apart is the name "kept" in the
    // script namespace. In loose() the names are locals that end with the call: there the button's
    // handler holds the panel, the panel holds the button, and the drop box is held by its own
    // lambda.
    RunIn(m_ns, "clicks = []\n"
                "class Dialog:\n"
                "    def __init__(self):\n"
                "        self.panel = _hud.createGC()\n"
                "        self.ok = _hud.createButton()\n"
                "        self.panel.addChild(self.ok, float2(0, 0), 0.0, False)\n"
                "        self.connection = self.ok.signalClick.connect(self.onOk)\n"
                "        self.shown = self.panel.signalShow.connect(self.onOk)\n"
                "    def onOk(self):\n"
                "        clicks.append(self.panel)\n"
                "kept = Dialog()\n"
                "def loose():\n"
                "    panel, ok = _hud.createGC(), _hud.createButton()\n"
                "    panel.addChild(ok, float2(0, 0), 0.0, False)\n"
                "    ok.signalClick.connect(lambda: panel.hide())\n"
                "    drop = _hud.createDrop()\n"
                "    drop.signalSelectEntry.connect(lambda: drop.hide())\n"
                "loose()\n");
    // The list order is the kept panel and button, then the loose panel, its button and the drop
    // box, which gives the indices 0 to 4 below.
    ASSERT_EQ(m_pFramework->guiObjects().size(), 5u);
    auto* pKept = Made<Gui::GenericContainer>(0);
    auto* pOk = Made<Gui::Button>(1);
    auto* pLoose = Made<Gui::GenericContainer>(2);
    auto* pLooseOk = Made<Gui::Button>(3);
    auto* pDrop = Made<Gui::DropBox>(4);
    ASSERT_TRUE(pKept && pOk && pLoose && pLooseOk && pDrop);
    const Lifetime kept(*pKept), loose(*pLoose), looseOk(*pLooseOk), drop(*pDrop);
    // One call has to tell the two cases apart: it must cut the handlers of the trees that nothing
    // else holds and leave those of the dialog connected.
    RunIn(m_ns, "getGui().clearGuiObjects()\n");
    PyGC_Collect();
    EXPECT_TRUE(m_pFramework->guiObjects().empty());
    EXPECT_FALSE(loose.alive()) << "its button's click no longer keeps it";
    EXPECT_FALSE(looseOk.alive());
    EXPECT_FALSE(drop.alive()) << "its selection no longer keeps it";
    ASSERT_TRUE(kept.alive());
    // One emit on the button and one on the panel each run onOk once, hence two entries.
    // Disconnecting afterwards opens the cycle from signal to bound method to dialog, so clearing
    // the namespace in the teardown can free it.
    RunIn(m_ns, "kept.ok.signalClick.emit()\n"
                "kept.panel.signalShow.emit()\n"
                "assert len(clicks) == 2, 'the kept dialog still answers'\n"
                "kept.connection.disconnect()\n"
                "kept.shown.disconnect()\n");
}

// The widget that is pushed and the layer returned for it are different objects: the widget gains
// a parent, and the script ends the modal by hiding the returned layer.
TEST_F(GuiFrameworkScript, AFadeModalListsTheWidgetOnceAndEndsWhenItsLayerHides) {
    RunIn(m_ns, "dialog = _hud.createGC()\n"
                "layer = getGui().pushFadeModal(dialog)\n"
                "assert layer is not None and dialog.parent() is not None\n"
);
    EXPECT_EQ(m_pFramework->guiObjects().size(), 1u) << "made by createGC, not listed again";
    ASSERT_EQ(m_pFramework->modalLayers().size(), 1u);
    // The clear empties the list of both the dialog and "plain", so the single entry found
    // afterwards can come only from the push. The first layer outlives the clear, which makes two
    // layers.
    RunIn(m_ns, "plain = _hud.createLbl()\n"
                "getGui().clearGuiObjects()\n"
                "assert _hud.getGui().pushFadeModal(plain) is not None\n");
    EXPECT_EQ(m_pFramework->guiObjects().size(), 1u) << "a widget pushed is listed";
    EXPECT_EQ(m_pFramework->modalLayers().size(), 2u);
    // After the hide, None and a number are refused with TypeError. The count of one below also
    // shows that neither refused call left a layer behind.
    RunIn(m_ns, "layer.hide()\n"
                "assert raises(TypeError, lambda: getGui().pushFadeModal(None))\n"
                "assert raises(TypeError, lambda: getGui().pushFadeModal(3))\n");
    EXPECT_EQ(m_pFramework->modalLayers().size(), 1u) << "hiding the returned container ends its layer";
}

// Walks the framework through its screens in one script, asking after each change what the root is
// and whether the pointer shows. The steps build on one another: the refused label, for instance,
// must leave "page" as the root.
TEST_F(GuiFrameworkScript, TheScreenIsSetAndAskedThroughTheFramework) {
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    m_pFramework->setCursor(cursor.Get());
    // Calling type(gui) raises RuntimeError, so scripts can get the framework only from getGui and
    // cannot construct another. With no screen the root is None, and isRoot(None) is true for just
    // that state.
    RunIn(m_ns, "gui = getGui()\n"
                "assert type(gui).__name__ == 'GuiFramework' and raises(RuntimeError, type(gui))\n"
                "gui.setupNothing()\n"
                "assert gui.isRoot(None) and gui.getRoot() is None\n"
                "assert not gui.getCursor().visible(), 'no screen, no pointer'\n"
                "page = _hud.createGC()\n"
                "gui.setupMenuScreen(page)\n"
                "assert gui.isRoot(page) and not gui.isRoot(None) and not gui.isRoot(_hud.createGC())\n"
                "assert gui.getCursor().visible(), 'a screen shows the pointer'\n"
                "assert gui.getRoot() is not None and gui.isRoot(gui.getRoot())\n"
                "assert raises(TypeError, lambda: gui.setupMenuScreen(_hud.createLbl())), 'screens are containers'\n"
                "assert gui.isRoot(page)\n"
                "assert gui.getIngame() is None, 'no in-game screen yet'\n"
                "gui.setupMenuScreen(None)\n"
                "assert gui.isRoot(None)\n"
                "gui.setupLoadingScreen()\n"
                "gui.setupLoadingScreen('any name')\n"
                "assert gui.isRoot(None) and not gui.getCursor().visible()\n"
                "gui.setupIngameScreen()\n"
                "gui.setupIngameScreen('named')\n"
                "gui.setupCampainsMenu(False)\n"
                "assert raises(TypeError, lambda: gui.setupIngameScreen(1))\n"
                "assert raises(TypeError, gui.setupCampainsMenu)\n");
    // The in-game and campaign calls at the end of the script ran with no in-game screen present,
    // and the root is still null after them.
    EXPECT_EQ(m_pFramework->getRoot(), nullptr);
    RunIn(m_ns, "gui = getGui()\n"
                "gui.setupIntro()\n"
                "assert not gui.isRoot(None) and not gui.getCursor().visible()\n");
    EXPECT_EQ(m_pFramework->getRoot(), static_cast<Gui::Widget*>(m_pFramework->getVideoScreen())) << "the intro's video screen";
    // Takes the intro's video screen off again, so the teardown starts with no screen set.
    m_pFramework->setupNothing();
}

TEST_F(GuiFrameworkScript, TheCursorShowsItsLooksCarriesItsBuddyAndReportsItsButtons) {
    // Before setCursor the script gets None and not an empty cursor object, so scripts must be
    // ready for that.
    RunIn(m_ns, "assert getGui().getCursor() is None\n");
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    m_pFramework->setCursor(cursor.Get());
    int nDoubleClicks = 0;
    // A C++ slot on the same signal the script connects to below. A single emit must reach both,
    // which shows that the script's attribute is the widget's signal and not one of its own.
    cursor->signalDoubleClick.connect([&nDoubleClicks] { ++nDoubleClicks; });
    // A plain 8 is refused although looks convert to int, because an enum argument takes only
    // values of the enum. The position with a NaN is refused with ValueError, and the position
    // check further down shows that (30, 40) stayed in force.
    RunIn(m_ns, "c = getGui().getCursor()\n"
                "assert type(c) is _hud.Cursor and isinstance(c, _hud.Widget)\n"
                "assert c.getAppearance() == CurAppearance.Arrow\n"
                "c.setAppearance(CurAppearance.Hand)\n"
                "assert c.getAppearance() == CurAppearance.Hand\n"
                "assert raises(TypeError, lambda: c.setAppearance(8)), 'looks only'\n"
                "assert [int(v) for v in (CurAppearance.Arrow, CurAppearance.NavpDel, CurAppearance.KeepHand)] == [0, 6, 9]\n"
                "c.setPosition(float2(30, 40))\n"
                "assert raises(ValueError, lambda: c.setPosition(float2(float('nan'), 0)))\n"
                "hint = _hud.createLbl()\n"
                "c.setBuddy(hint)\n"
                "assert c.getBuddy() is not None\n"
                "clicks = []\n"
                "c.signalClick.connect(lambda: clicks.append('click'))\n"
                "c.signalDoubleClick.connect(lambda: clicks.append('double'))\n"
                "assert not (c.isLMousePressed() or c.isRMousePressed() or c.isMMousePressed())\n");
    EXPECT_EQ(cursor->spriteName(), "Cursor.IHand");
    // The look before the Hand was Arrow. The refused setAppearance(8) came after the Hand, so had
    // it counted as a change, the previous look would now be the Hand.
    EXPECT_EQ(cursor->getPreviousAppearance(), Gui::Cursor::Arrow);
    EXPECT_EQ(cursor->position(), (float2{30.0f, 40.0f}));
    Gui::Widget* pHint = cursor->getBuddy();
    ASSERT_NE(pHint, nullptr);
    // The hint is the first object the script created, so the buddy must be that very label and
    // not a copy.
    EXPECT_EQ(pHint, Made<Gui::Label>(0));
    // Only the right button is pressed, so the script can check that the button queries do not
    // answer for one another.
    cursor->onRButtonPress();
    cursor->signalClick.emit();
    cursor->signalDoubleClick.emit();
    RunIn(m_ns, "assert c.isRMousePressed() and not c.isLMousePressed()\n"
                "assert clicks == ['click', 'double'], clicks\n"
                "c.setBuddy(None)\n"
                "assert c.getBuddy() is None\n"
                "for look in (CurAppearance.AttackGun, CurAppearance.NavpAdd, CurAppearance.KeepHand):\n"
                "    c.setAppearance(look)\n"
                "    assert c.getAppearance() == look\n");
    EXPECT_EQ(nDoubleClicks, 1) << "the widget's own double-click signal";
    EXPECT_EQ(cursor->spriteName(), "Cursor.IKeepHand");
    // The loop sets AttackGun, NavpAdd and KeepHand in turn, so the previous look is the one just
    // before the last.
    EXPECT_EQ(cursor->getPreviousAppearance(), Gui::Cursor::NavpAdd);
    m_ns.attr("clear")();
    PyGC_Collect();
    // The script's lambdas and the slot that counts into nDoubleClicks refer to things that end
    // with this test, so the signals are emptied while those still exist.
    cursor->clearSignals();
    cursor->signalClick.clear();
}

} // namespace

namespace {

// The engine's line for a page: "import routines" and execGui by file name.
TEST_F(GuiFrameworkScript, APageScriptRunsByItsBareNameFromTheScriptFolders) {
    // The folder lives as long as this test, and the script adds it to sys.path only for the calls
    // that need it.
    testsupport::TempDir pages;
    pages.write("page_made.py", "import _hud\n"
                                "made = _hud.createLbl()\n"
                                "here = __name__\n");
    pages.write("page_fails.py", "raise KeyError('page fails')\n");
    m_ns["pages"] = pages.str();
    // The finally clause takes the folder off sys.path even if the page fails, so neither later
    // steps nor other tests find it by accident. execGui returns the page's namespace, in which
    // __name__ is the file name without its ".py".
    RunIn(m_ns, "import sys, routines\n"
                "sys.path.append(pages)\n"
                "try:\n"
                "    page = routines.execGui('page_made.py')\n"
                "finally:\n"
                "    sys.path.remove(pages)\n"
                "assert page['here'] == 'page_made' and page['made'] is not None\n"
                "assert 'page' not in page and 'routines' not in page, 'a namespace of its own'\n");
    // The page ran in a namespace apart from the test's, yet its label is in the same framework
    // list, at index 0 as the first object made.
    EXPECT_NE(Made<Gui::Label>(0), nullptr) << "the page's label is listed";
    // The name must be a bare file name: a separator of either kind, "..", an empty string, an
    // embedded null character or a value that is no string gives ValueError. One of the refused
    // names is the full path of a page that does exist, so it is the form that is refused and not
    // a missing file. The last line asks for a page that ran before, now with its folder off
    // sys.path, and gets IOError, so an earlier run does not make a page available later.
    RunIn(m_ns, "sys.path.append(pages)\n"
                "try:\n"
                "    assert raises(KeyError, lambda: routines.execGui('page_fails.py')), 'its error reaches the caller'\n"
                "    for name in ['../' + 'page_made.py', pages + '/page_made.py', 'a\\\\page_made.py', '', '..',\n"
                "                 'page\\x00made.py', 5, None]:\n"
                "        assert raises(ValueError, lambda: routines.execGui(name)), name\n"
                "    assert raises(IOError, lambda: routines.execGui('no_such_page.py'))\n"
                "finally:\n"
                "    sys.path.remove(pages)\n"
                "assert raises(IOError, lambda: routines.execGui('page_made.py')), 'only the script folders'\n");
}

} // namespace
