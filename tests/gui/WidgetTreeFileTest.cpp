#include "GuiTestSupport.h"

#include "LogCapture.h"

#include "edax/RecordField.h"
#include "gui/Bin.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/StretchingContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A record holding one widget tree, as a dialog's layout holds its root.
struct TreeHolder : EdaxStruct {
    RefPtr<Gui::Widget> widget;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, widget, "widget"); }
};

std::string ReadFixture(const char* name)
{
    std::ifstream file(std::string(std::getenv("KORVANE_TEST_DATA")) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(WidgetTreeFile, TreeReadByClassNameIsWrittenBackEqual)
{
    const std::string fixture = ReadFixture("widget_tree.xml");
    ASSERT_FALSE(fixture.empty());
    TreeHolder holder;
    holder.LoadFromString(fixture.c_str());
    ASSERT_TRUE(holder.widget);

    auto* pRoot = dynamic_cast<Gui::GenericContainer*>(holder.widget.Get());
    ASSERT_TRUE(pRoot);
    EXPECT_EQ(pRoot->getPivot(), Gui::_PIVOT::Center);
    ASSERT_EQ(pRoot->getNumChilds(), 2u);
    auto* pBin = dynamic_cast<Gui::Bin*>(pRoot->getChild(0));
    ASSERT_TRUE(pBin);
    EXPECT_EQ(pBin->parentContainer(), pRoot);
    ASSERT_TRUE(pBin->getChildWidget());
    EXPECT_EQ(pBin->getChildWidget()->parentContainer(), pBin);
    EXPECT_EQ(pBin->getChildWidget()->getPivot(), Gui::_PIVOT::BottomRight);
    auto* pLayers = dynamic_cast<Gui::StretchingContainer*>(pRoot->getChild(1));
    ASSERT_TRUE(pLayers);
    EXPECT_FALSE(pLayers->visibleFlag());
    EXPECT_FALSE(pLayers->getChild(0)->isPickable());
    guitest::ExpectRect(pBin->globalRect(), {2, 3, 12, 8});

    EXPECT_EQ(std::string(holder.SaveToString().c_str()), fixture);
}

TEST(WidgetTreeFile, UnknownClassesAndBrokenCellsGivePlainWidgetsOrNothing)
{
    testsupport::LogCapture capture;
    TreeHolder holder;
    holder.LoadFromString("<root><widget><clsid>Gui__GenericContainer</clsid>"
                          "<cell><clsid>Gui__Table__Cell</clsid><widget><clsid>Gui__ComboBox</clsid></widget></cell>"
                          "<cell><clsid>Gui__Box__Cell</clsid></cell>"
                          "<cell><clsid>Gui__GenericContainer__Cell</clsid><widget><left val=\"1\"/></widget></cell>"
                          "</widget></root>");
    ASSERT_TRUE(holder.widget);
    auto* pRoot = dynamic_cast<Gui::Container*>(holder.widget.Get());
    ASSERT_TRUE(pRoot);
    // The combo box is a plain widget; a cell without a widget, or one
    // whose widget names no class, holds nothing and is dropped.
    ASSERT_EQ(pRoot->getNumChilds(), 1u);
    EXPECT_EQ(typeid(*pRoot->getChild(0)), typeid(Gui::Widget));
}

// A drop box makes its parts itself: written to a layout file and read back
// it has them once, and a file written with the parts in it adds none.
TEST(WidgetTreeFile, ADropBoxReadBackHasItsPartsOnce)
{
    TreeHolder written;
    RefPtr<Gui::DropBox> box = Gui::DropBox::create();
    box->setSizeRequest(20.0f, 3.0f);
    written.widget = box;
    const uint32_t parts = box->getNumChilds();
    ASSERT_GT(parts, 0u);
    const StringA text = written.SaveToString();

    TreeHolder read;
    read.LoadFromString(text.c_str());
    auto* pRead = dynamic_cast<Gui::DropBox*>(read.widget.Get());
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->getNumChilds(), parts);
    EXPECT_EQ(pRead->getHeader()->parentContainer(), pRead);
    EXPECT_EQ(std::string(read.SaveToString().c_str()), std::string(text.c_str())) << "and writes the same again";

    // An older layout that listed the parts as cells.
    TreeHolder old;
    old.LoadFromString("<root><widget><clsid>Gui__DropBox</clsid>"
                       "<cell><clsid>Gui__GenericContainer__Cell</clsid><widget><clsid>Gui__GenericContainer</clsid>"
                       "</widget></cell></widget></root>");
    auto* pOld = dynamic_cast<Gui::DropBox*>(old.widget.Get());
    ASSERT_TRUE(pOld);
    EXPECT_EQ(pOld->getNumChilds(), parts);
}
