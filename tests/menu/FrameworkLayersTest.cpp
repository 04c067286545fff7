// Pages, modal and popup layers and the widgets made by scripts.
#include "menu/Framework.h"

#include "gui/Button.h"
#include "gui/ComboBox.h"
#include "gui/Cursor.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Gui::Framework;

// This fixture sets only a cursor and shows no screen, so the layer lists start empty and a test
// that needs a page shows one itself.
class FrameworkLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        framework = &Framework::getInstance();
        cursor = Gui::Cursor::create();
        framework->setCursor(cursor.Get());
    }
    void TearDown() override { Framework::destroy(); }

    Framework* framework = nullptr;
    RefPtr<Gui::Cursor> cursor;
};

TEST_F(FrameworkLayers, ADialogPushedTwiceHasTwoLayersAndOneHideRemovesBoth)
{
    RefPtr<Gui::Widget> screen = Gui::Widget::create();
    framework->showScreen(screen.Get());
    RefPtr<Gui::Widget> dialog = Gui::Widget::create();
    framework->pushModal(dialog.Get(), false);
    // The second push moves the dialog into a new layer. The first layer stays in the list without
    // it.
    framework->pushModal(dialog.Get(), false);
    ASSERT_EQ(framework->modalLayers().size(), 2u);
    EXPECT_EQ(framework->getInputRoot(), framework->modalLayers().back().Get());
    EXPECT_EQ(dialog->parentContainer(), framework->modalLayers().back().Get()) << "the last push holds it";
    // Both layers were pushed for this dialog, so its one hide must remove both; a layer left
    // behind would remain the input root and keep input from the screen.
    dialog->hide();
    EXPECT_TRUE(framework->modalLayers().empty());
    EXPECT_EQ(framework->getInputRoot(), screen.Get());
    framework->pushModal(nullptr, true);
    EXPECT_TRUE(framework->modalLayers().empty()) << "a null widget pushes nothing";
}

TEST_F(FrameworkLayers, AModalRequestPopsTheWidgetUpAndItsHideTakesItOffTheLayer)
{
    RefPtr<Gui::Widget> dialog = Gui::Widget::create();
    dialog->hide();
    // The test makes no call to the framework here: the dialog's own request brings it to a layer.
    dialog->showModal();
    ASSERT_EQ(framework->modalLayers().size(), 1u);
    // The rectangle is a copy, and the layer covers the full 100 by 100 area. With a centre pivot
    // at 50, 50 the dialog therefore stands in the middle.
    const Gui::Rect layer = framework->modalLayers()[0]->windowRect();
    EXPECT_EQ(layer.width(), 100.0f);
    EXPECT_EQ(layer.height(), 100.0f);
    EXPECT_EQ(dialog->getPivot(), Gui::_PIVOT::Center);
    EXPECT_EQ(dialog->position(), (float2{50.0f, 50.0f}));
    dialog->hide();
    EXPECT_TRUE(framework->modalLayers().empty());
    EXPECT_EQ(dialog->parentContainer(), nullptr) << "unparented on hide";
}

TEST_F(FrameworkLayers, AFadeModalLaysTheBackgroundUnderTheWidget)
{
    RefPtr<Gui::Widget> dialog = Gui::Widget::create();
    dialog->setSizeRequest(20.0f, 10.0f);
    // Two containers are involved: the outer one is the entry in the modal list, and the returned
    // inner one holds the background and the dialog.
    RefPtr<Gui::GenericContainer> layer = framework->pushFadeModal(dialog.Get());
    ASSERT_TRUE(layer);
    ASSERT_EQ(framework->modalLayers().size(), 1u);
    Gui::Container* pOuter = framework->modalLayers()[0].Get();
    EXPECT_EQ(layer->parentContainer(), pOuter);
    EXPECT_EQ(dialog->parentContainer(), layer.Get());
    const Gui::GenericContainer::Cell* pCell = layer->findCell(dialog.Get());
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(pCell->depth, 1.0f) << "above the fade";
    EXPECT_EQ(dialog->position(), (float2{50.0f, 50.0f}));
    EXPECT_EQ(layer->windowRect().width(), 100.0f);
    // With pushModal the widget's own hide removes the layer. Here it does not: the caller has to
    // keep the returned container and hide that one to end the modal state.
    dialog->hide();
    EXPECT_EQ(framework->modalLayers().size(), 1u) << "the fade layer goes when its own container hides";
    layer->hide();
    EXPECT_TRUE(framework->modalLayers().empty());
}

TEST_F(FrameworkLayers, PopupsStandAtTheirPointAndLeaveWhenHidden)
{
    RefPtr<Gui::Widget> tip = Gui::Widget::create();
    RefPtr<Gui::Widget> other = Gui::Widget::create();
    framework->pushPopup(tip.Get(), {30.0f, 40.0f});
    // The second popup comes through the process-wide signal instead of a call, and must land in
    // the same list with its position kept.
    Gui::overlayRequest().emit(other.Get(), float2{10.0f, 20.0f});
    ASSERT_EQ(framework->popupLayers().size(), 2u);
    EXPECT_EQ(tip->position(), (float2{30.0f, 40.0f}));
    EXPECT_EQ(other->position(), (float2{10.0f, 20.0f}));
    // Only the layer of the hidden widget goes. The other one moves from index 1 to index 0.
    tip->hide();
    ASSERT_EQ(framework->popupLayers().size(), 1u);
    EXPECT_EQ(other->parentContainer(), framework->popupLayers()[0].Get()) << "the rest keep their order";
    framework->removePopup(nullptr);
    EXPECT_EQ(framework->popupLayers().size(), 1u);
    EXPECT_NE(Gui::tooltipLayerQuery().emit(), nullptr) << "tooltips have a layer of their own";
}

TEST_F(FrameworkLayers, AScriptWidgetRegisteredTwiceIsHeldOnce)
{
    RefPtr<Gui::Widget> widget = Gui::Widget::create();
    // The checks compare with this count, so they do not depend on how many references the widget
    // has at the start.
    const int32_t before = widget->GetRefCount();
    framework->registerGuiObject(widget.Get());
    // A second registration must not add a reference, or one clearGuiObjects would leave the
    // widget held. The null that follows adds no entry.
    framework->registerGuiObject(widget.Get());
    framework->registerGuiObject(nullptr);
    EXPECT_EQ(widget->GetRefCount(), before + 1);
    EXPECT_EQ(framework->guiObjects().size(), 1u);
    framework->clearGuiObjects();
    EXPECT_EQ(widget->GetRefCount(), before);
    framework->registerGuiObject(widget.Get());
    Framework::destroy();
    EXPECT_EQ(widget->GetRefCount(), before) << "the framework's end lets go too";
    // The fixture's pointer refers to the framework just destroyed. A new instance makes it valid
    // again and gives TearDown one to destroy.
    framework = &Framework::getInstance();
}

TEST_F(FrameworkLayers, ShowingNoScreenShowsTheCursorAndSetupNothingHidesIt)
{
    // The cursor starts hidden, so that finding it visible later shows the work of showScreen.
    cursor->hide();
    RefPtr<Gui::Widget> dialog = Gui::Widget::create();
    framework->pushModal(dialog.Get(), false);
    framework->showScreen(nullptr);
    EXPECT_EQ(framework->getRoot(), nullptr);
    EXPECT_TRUE(framework->modalLayers().empty());
    EXPECT_TRUE(cursor->visibleFlag());
    // Both calls leave no root; the difference is the cursor, which showScreen with null shows and
    // setupNothing hides.
    framework->setupNothing();
    EXPECT_EQ(framework->getRoot(), nullptr);
    EXPECT_FALSE(cursor->visibleFlag());
}

TEST_F(FrameworkLayers, ANewScreenHearsAMoveAtTheCursor)
{
    cursor->setPosition({25.0f, 75.0f});
    RefPtr<Gui::Widget> screen = Gui::Widget::create();
    std::vector<float2> moves;
    // The slot must be connected before showScreen, because the move is sent during that call. It
    // lets a new page learn where the cursor stands before the mouse moves.
    screen->signalMouseMove.connect([&moves](float x, float y) { moves.push_back({x, y}); });
    framework->showScreen(screen.Get());
    EXPECT_TRUE(framework->isRoot(screen.Get()));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (float2{25.0f, 75.0f}));
}

// A drop box or combo box shows its list's holder modal at every opening;
// what each opening connects to the holder goes with that opening's layer.
TEST_F(FrameworkLayers, AListBoxOpenedAThousandTimesKeepsTheSlotsOfOneOpening)
{
    RefPtr<Gui::DropBox> drop = Gui::DropBox::create();
    RefPtr<Gui::ComboBox> combo = Gui::ComboBox::create();
    // The two widgets open in different ways, one by a press on its button and one by a direct
    // call, so each case brings its own toggle.
    struct Case {
        const char* name;
        Gui::GenericContainer* pHolder;
        std::function<void()> toggle;
    };
    const Case cases[] = {
        {"drop box", drop->getListHolder(), [&] { drop->getDropButton()->signalLButtonPress.emit(); }},
        {"combo box", combo->getListHolder(), [&] { combo->toggleDropDown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.pHolder, nullptr);
        // The slots present while closed belong to the widget itself. They are the baseline that
        // each close must return to.
        const size_t closed = c.pHolder->signalHide.size();
        c.toggle();
        ASSERT_EQ(framework->modalLayers().size(), 1u);
        const size_t open = c.pHolder->signalHide.size();
        c.toggle();
        // Each round opens and closes once, so the list is closed again after the loop.
        for (int i = 0; i < 1000; ++i) {
            c.toggle();
            c.toggle();
        }
        EXPECT_TRUE(framework->modalLayers().empty());
        EXPECT_EQ(c.pHolder->parentContainer(), nullptr) << "unparented at every close";
        // The list has been opened 1001 times by now, so a single slot left behind by each opening
        // would show here as 1001 too many.
        EXPECT_EQ(c.pHolder->signalHide.size(), closed);
        // One more opening must bring back the count of the first, which shows that closing
        // removes no slot a later opening needs.
        c.toggle();
        EXPECT_EQ(c.pHolder->signalHide.size(), open);
        // The list is closed again because the next case expects exactly one modal layer after its
        // first toggle.
        c.toggle();
    }
}

} // namespace
