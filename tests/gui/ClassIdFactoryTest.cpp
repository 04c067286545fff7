// The class-id registry that layout files create their records through:
// every id of the table, the ids it refuses, ownership of what it hands
// out, the GUI classes' factories, and an id it does not know surviving a
// round trip through a file.
#include "GuiTestSupport.h"

#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "gui/AnimatedImage.h"
#include "gui/Bin.h"
#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/PBar2.h"
#include "gui/ScrollBar.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

namespace classid_factory {

// Takes over what the registry hands out: a widget's one reference, or the
// cell record itself.
struct Created {
    explicit Created(EdaxStruct* p) : pRecord(p) {}
    ~Created() { ReleaseObject(pRecord); }
    Created(const Created&) = delete;
    Created& operator=(const Created&) = delete;
    Gui::Widget* widget() const { return dynamic_cast<Gui::Widget*>(pRecord); }
    EdaxStruct* pRecord;
};

struct TreeHolder : EdaxStruct {
    RefPtr<Gui::Widget> widget;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, widget, "widget"); }
};

TEST(ClassIdFactory, EveryIdOfTheTableMakesItsClass)
{
    struct Row {
        const char* id;
        std::type_index type;
        bool cell;
    };
    const Row rows[] = {
        {"Gui__Widget", typeid(Gui::Widget), false},
        {"Gui__GenericContainer", typeid(Gui::GenericContainer), false},
        {"Gui__GenericContainer__Cell", typeid(Gui::GenericContainer::Cell), true},
        {"Gui__Label", typeid(Gui::Label), false},
        {"Gui__Bin", typeid(Gui::Bin), false},
        {"Gui__AnimatedImage", typeid(Gui::AnimatedImage), false},
        {"Gui__Box__Cell", typeid(Gui::Box::Cell), true},
        {"Gui__Table__Cell", typeid(Gui::Table::Cell), true},
        {"Gui__StretchingContainer", typeid(Gui::StretchingContainer), false},
        {"Gui__StretchingContainer__Cell", typeid(Gui::StretchingContainer::Cell), true},
        {"Gui__Image", typeid(Gui::Image), false},
        {"Gui__Button", typeid(Gui::Button), false},
        {"Gui__ToggleButton", typeid(Gui::ToggleButton), false},
        // The sight mark belongs to the in-game screens above this library:
        // here the id gives a plain widget.
        {"Gui__ObjectTargetHighlight", typeid(Gui::Widget), false},
        {"Gui__PBar2", typeid(Gui::PBar2), false},
        {"Gui__DropBox", typeid(Gui::DropBox), false},
        {"Gui__ListContainer", typeid(Gui::ListContainer), false},
        {"Gui__VScrollBar", typeid(Gui::VScrollBar), false},
        {"Gui__HScrollBar", typeid(Gui::HScrollBar), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Created created(Gui::CreateByClassId(row.id));
        ASSERT_TRUE(created.pRecord);
        EXPECT_EQ(std::type_index(typeid(*created.pRecord)), row.type);
        if (row.cell) {
            EXPECT_FALSE(created.widget()) << "a cell record carries no reference count";
            EXPECT_TRUE(dynamic_cast<Gui::Container::CellBase*>(created.pRecord));
        } else {
            ASSERT_TRUE(created.widget());
            EXPECT_EQ(created.widget()->GetRefCount(), 1);
        }
    }
}

TEST(ClassIdFactory, IdsOutsideTheTableMakePlainWidgets)
{
    // Compared exactly: other letter case, colons, an empty id, classes
    // made only by code, and the name of a base class are all unknown.
    for (const char* id : {"gui__label", "Gui::Label", "", "Gui__Label ", "Gui__ComboBox", "Gui__HtmlPanel",
                           "Gui__ProgressBar", "Gui__HProgressBar", "Gui__CommonBox", "Gui__Container__CellBase"}) {
        SCOPED_TRACE(id);
        Created created(Gui::CreateByClassId(id));
        ASSERT_TRUE(created.widget());
        EXPECT_EQ(typeid(*created.widget()), typeid(Gui::Widget));
        EXPECT_EQ(created.widget()->GetRefCount(), 1);
    }
}

TEST(ClassIdFactory, AWidgetComesInitialisedHoldingTheCallersOneReference)
{
    Created created(Gui::CreateByClassId("Gui__PBar2"));
    auto* pBar = dynamic_cast<Gui::PBar2*>(created.pRecord);
    ASSERT_TRUE(pBar);
    EXPECT_EQ(pBar->GetRefCount(), 1);
    // init built the two images, green under white, at 0 x 0.
    ASSERT_TRUE(pBar->getBackImage());
    ASSERT_TRUE(pBar->getFrontImage());
    EXPECT_EQ(pBar->getBackImage()->getColor(), 0xFF00FF00u);
    EXPECT_EQ(pBar->getFrontImage()->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(pBar->getNumChilds(), 2u);
    EXPECT_FLOAT_EQ(pBar->size().x, 0.0f);
    EXPECT_FLOAT_EQ(pBar->size().y, 0.0f);

    // A plain widget's init ran too: the size request says "none".
    Created plain(Gui::CreateByClassId("no such class"));
    EXPECT_FLOAT_EQ(plain.widget()->getSizeRequest().x, -1.0f);
    EXPECT_TRUE(plain.widget()->visibleFlag());
}

TEST(ClassIdFactory, EveryGuiClassCreatesItsRecordsThroughTheRegistry)
{
    RefPtr<Gui::Label> label = Gui::Label::create();
    {
        Created created(label->CreateItem("Gui__PBar2"));
        EXPECT_TRUE(dynamic_cast<Gui::PBar2*>(created.pRecord));
    }
    Gui::GenericContainer::Cell cell;
    {
        Created created(cell.CreateItem("Gui__Label"));
        EXPECT_TRUE(dynamic_cast<Gui::Label*>(created.pRecord));
    }
    // Under a container only cells are read: a cell id gives that cell,
    // anything else the container's own kind.
    RefPtr<Gui::StretchingContainer> layers = Gui::StretchingContainer::create();
    Gui::Container& container = *layers;
    {
        Created created(container.CreateItem("Gui__Box__Cell"));
        EXPECT_EQ(typeid(*created.pRecord), typeid(Gui::Box::Cell));
    }
    for (const char* id : {"Gui__Label", "", "Gui__Compass"}) {
        SCOPED_TRACE(id);
        Created created(container.CreateItem(id));
        EXPECT_EQ(typeid(*created.pRecord), typeid(Gui::StretchingContainer::Cell));
    }
}

TEST(ClassIdFactory, AnUnknownIdIsWrittenBackAsItWasRead)
{
    TreeHolder holder;
    holder.LoadFromString("<root><widget><clsid>Gui__GenericContainer</clsid><right val=\"30\"/>"
                          "<cell><clsid>Gui__GenericContainer__Cell</clsid><widget><clsid>Gui__Compass</clsid>"
                          "<left val=\"4\"/><right val=\"9\"/></widget></cell>"
                          "<cell><clsid>Gui__GenericContainer__Cell</clsid><widget><clsid>Gui__Label</clsid>"
                          "</widget></cell></widget></root>");
    ASSERT_TRUE(holder.widget);
    auto* pRoot = dynamic_cast<Gui::GenericContainer*>(holder.widget.Get());
    ASSERT_TRUE(pRoot);
    ASSERT_EQ(pRoot->getNumChilds(), 2u);
    EXPECT_EQ(typeid(*pRoot->getChild(0)), typeid(Gui::Widget));
    EXPECT_FLOAT_EQ(pRoot->getChild(0)->windowRect().left, 4.0f);

    const std::string saved = holder.SaveToString().c_str();
    EXPECT_NE(saved.find("<clsid>Gui__Compass</clsid>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<clsid>Gui__Label</clsid>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("<clsid>Gui__Widget</clsid>"), std::string::npos) << saved;

    // Read again, the file says the same.
    TreeHolder again;
    again.LoadFromString(saved.c_str());
    EXPECT_EQ(std::string(again.SaveToString().c_str()), saved);

    // A widget made by code is written under its own class name.
    TreeHolder made;
    made.widget = Gui::Widget::create();
    EXPECT_NE(std::string(made.SaveToString().c_str()).find("<clsid>Gui__Widget</clsid>"), std::string::npos);
}

TEST(ClassIdFactory, TheGameDataLayoutMakesItsBarsByClassId)
{
    RefPtr<Gui::GenericContainer> panel = Gui::GenericContainer::create();
    {
        XmlDocument doc("/GUI/status_bars.xml", false);
        ASSERT_TRUE(doc.IsOpen());
        panel->LoadXml(doc);
    }
    ASSERT_EQ(panel->getNumChilds(), 4u);
    const float scalers[] = {0.75f, 0.3f};
    for (uint32_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto* pLabel = dynamic_cast<Gui::Label*>(panel->getChild(2 * row));
        auto* pBar = dynamic_cast<Gui::PBar2*>(panel->getChild(2 * row + 1));
        ASSERT_TRUE(pLabel);
        ASSERT_TRUE(pBar);
        EXPECT_EQ(std::string(pLabel->getText().c_str()), row == 0 ? "Hull" : "Fuel");
        EXPECT_FLOAT_EQ(pBar->getScaler(), scalers[row]);
        EXPECT_FLOAT_EQ(pBar->getBackImage()->size().x, 26.0f);
        EXPECT_FLOAT_EQ(pBar->getFrontImage()->size().x, 26.0f * scalers[row]);
        EXPECT_FLOAT_EQ(pBar->getFrontImage()->size().y, 3.0f);
        EXPECT_EQ(pBar->getBackImage()->getColor(), Gui::PBar2::kDataBackColor);
    }
    const std::string saved = panel->SaveToString().c_str();
    EXPECT_NE(saved.find("<clsid>Gui__PBar2</clsid>"), std::string::npos) << saved;
}

TEST(ClassIdFactory, ACellIdInAWidgetFieldIsRefused)
{
    TreeHolder holder;
    holder.LoadFromString("<root><widget><clsid>Gui__Box__Cell</clsid></widget></root>");
    EXPECT_FALSE(holder.widget);
}

} // namespace classid_factory
