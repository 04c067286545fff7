#include "menu/Framework.h"

#include "gui/GuiSignals.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

namespace {

// The framework answers the widgets' focus queries while it lives and
// leaves the process-wide signals unconnected after it is destroyed.
TEST(FrameworkLife, AnswersWidgetSignalsWhileItLives)
{
    ASSERT_FALSE(Gui::Framework::exists());
    Gui::Framework& framework = Gui::Framework::getInstance();
    EXPECT_TRUE(Gui::Framework::exists());
    EXPECT_EQ(&framework, &Gui::Framework::getInstance());

    RefPtr<Gui::Widget> widget = Gui::Widget::create();
    Gui::focusRequest().emit(widget.Get());
    EXPECT_TRUE(widget->inFocus());

    Gui::Framework::destroy();
    EXPECT_FALSE(Gui::Framework::exists());
    EXPECT_FALSE(widget->inFocus());
    Gui::focusRequest().emit(widget.Get());
    EXPECT_FALSE(widget->inFocus());
}

} // namespace
