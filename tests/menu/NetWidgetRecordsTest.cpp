// The network pages' widget records as their page scripts fill them: every
// member takes a widget of its class or None and nothing else, the members a
// page left empty are named, and a member never outlives its widget, also
// when the framework's list lets its widgets go.
#include "menu/Framework.h"
#include "menu/NetMenuWidgets.h"
#include "menu/NetRespawnWidgets.h"

#include "NetPageSupport.h"
#include "TempDir.h"

#include "../script/PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;
using Gui::NetMenuWidgets;
using Gui::NetRespawnWidgets;
using scripttest::RunIn;

// The widget a record's member holds, found by its script name.
template <class Record>
Gui::Widget* MemberWidget(const Record& record, const std::string& sName)
{
    Gui::Widget* pFound = nullptr;
    // Tells a member that is empty from a name the record does not have. Both give null, but the
    // unknown name also fails the test.
    bool bKnown = false;
    // The members hold different widget classes, so the lambda is generic and turns whatever the
    // matching one holds into the common base pointer.
    Record::forEachMember([&](const char* pszName, auto member) {
        if (sName == pszName) {
            pFound = (record.*member).get();
            bKnown = true;
        }
    });
    EXPECT_TRUE(bKnown) << sName;
    return pFound;
}

// Gives the names in the order forEachMember visits them. Other tests take this as the expected
// order, both for the list of unset members and for what scripts see.
template <class Record>
std::vector<std::string> MemberNames()
{
    std::vector<std::string> names;
    Record::forEachMember([&](const char* pszName, auto) { names.emplace_back(pszName); });
    return names;
}

// Makes strings of the names, since comparing the char pointers themselves would compare addresses
// and not text.
std::vector<std::string> Names(const std::vector<const char*>& names)
{
    return {names.begin(), names.end()};
}

// In every test "menu" and "respawn" name the two records in the script's namespace. The records
// are single objects for the whole process, so TearDown empties them for the next test.
class NetWidgetRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripttest::StartPython();
        m_ns = scripttest::ScriptNamespace();
        netpages::PreparePageNamespace(m_ns);
        RunIn(m_ns, "import _hud\n"
                    "menu = _hud.getNetMenuWidgets()\n"
                    "respawn = _hud.getNetRespawnWidgets()\n");
    }
    // The script's references go first and the framework's list with its widgets after them. The
    // records hold no references of their own and are cleared last.
    void TearDown() override
    {
        DropScriptObjects();
        Gui::Framework::destroy();
        NetMenuWidgets::instance().clear();
        NetRespawnWidgets::instance().clear();
    }
    // Only the framework's list and the widgets' parents hold them then.
    void DropScriptObjects()
    {
        m_ns.attr("clear")();
        // Emptying the namespace does not free objects that refer to each other in a circle. The
        // collector does, so no widget is kept alive by a leftover script object.
        PyGC_Collect();
    }
    // Runs a page script with the test's namespace as both globals and locals, so what it defines
    // stays visible to later script lines. The environment must name the data folder. A Python
    // error is reported with its text and the path, and the test goes on.
    void RunPage(const char* pszFile)
    {
        const std::string path = std::string(std::getenv("KORVANE_TEST_DATA")) + "/" + pszFile;
        try {
            // The text is handed over whole: the library's file runner reads
            // the path through a name it has already freed.
            bp::exec(bp::str(testsupport::readFile(path)), m_ns, m_ns);
        } catch (const bp::error_already_set&) {
            ADD_FAILURE() << FetchPythonErrorText().c_str() << "\n" << path;
        }
    }
    void RunBothPages()
    {
        RunPage("netmenu_page.py");
        RunPage("netrespawn_page.py");
    }

    bp::object m_ns;
};

TEST_F(NetWidgetRecords, PagesFillEveryMemberAndMembersEmptyWhenTheListLetsTheirWidgetsGo)
{
    RunBothPages();
    EXPECT_TRUE(NetMenuWidgets::instance().checkComplete());
    EXPECT_TRUE(NetRespawnWidgets::instance().checkComplete());
    // 85 in all: 68 for the menu page's record and 17 for the respawn page's.
    EXPECT_EQ(Gui::Framework::getInstance().guiObjects().size(), 68u + 17u) << "one listed widget per member";
    // The records hold no reference: the list alone keeps the widgets.
    EXPECT_EQ(Gui::Framework::getInstance().guiObjects().front()->GetRefCount(), 1) << "the list's own";
    // From here on no script variable holds a widget. That the records are still full on the next
    // line shows that the framework's list is the owner.
    DropScriptObjects();
    EXPECT_TRUE(NetMenuWidgets::instance().unsetMembers().empty()) << "the list keeps them after the script";

    // Made before checkComplete() runs below, so that it catches the error that call logs.
    testsupport::LevelLog log;
    // Drops the last reference to each widget. The members must then become empty by themselves,
    // with nobody assigning None to them.
    Gui::Framework::getInstance().clearGuiObjects();
    EXPECT_EQ(NetMenuWidgets::instance().unsetMembers().size(), 68u);
    EXPECT_EQ(Names(NetRespawnWidgets::instance().unsetMembers()), MemberNames<NetRespawnWidgets>());
    EXPECT_FALSE(NetMenuWidgets::instance().checkComplete());
    // The expected text stops after the second name, as the message goes on with the other 66.
    EXPECT_EQ(log.LevelOf("NetMenuWidgets: 68 widget(s) left unset by the page script: root, mainTab,"),
              Logger::Error);
}

TEST_F(NetWidgetRecords, WidgetsAScreenHoldsStayInTheirMembersThroughTheClear)
{
    RunBothPages();
    NetMenuWidgets& menu = NetMenuWidgets::instance();
    // Plain pointers that own nothing, kept to compare the members with after the clear.
    Gui::GenericContainer* pRoot = menu.root.get();
    Gui::Button* pButton = menu.errBBt.get();
    // Gives the button an owner besides the framework's list. The root gets its own from
    // showScreen() on the next line.
    pRoot->addChild(pButton, {10.0f, 10.0f}, 0.0f, false);
    Gui::Framework::getInstance().showScreen(pRoot);
    DropScriptObjects();
    Gui::Framework::getInstance().clearGuiObjects();

    EXPECT_EQ(menu.root.get(), pRoot) << "the current screen holds it";
    EXPECT_EQ(menu.errBBt.get(), pButton) << "its container holds it";
    // 68 less the root and the button. errBLbl, checked below, stands for the widgets that only
    // the list was holding.
    EXPECT_EQ(menu.unsetMembers().size(), 66u);
    EXPECT_FALSE(menu.errBLbl);
    // With the list already cleared, the screen was the last owner of the root, and the root of
    // the button, so both go in this one call.
    Gui::Framework::getInstance().showScreen(nullptr);
    EXPECT_FALSE(menu.root) << "gone with the screen, and its child with it";
    EXPECT_FALSE(menu.errBBt);
}

TEST_F(NetWidgetRecords, MembersTakeAWidgetOfTheirClassOrNoneAndRefuseAnythingElse)
{
    struct Row {
        const char* record;
        const char* member;
        const char* before; // a widget the member takes, set first
        const char* value;  // script expression assigned next
        bool accepted;
    };
    // A widget of a derived class is accepted: a toggle button where a Button is wanted, a drop or
    // list box where a container is. It does not work the other way round, so ftPassProtected
    // refuses a plain button.
    const Row rows[] = {
        {"menu", "errBBt", "createButton()", "createLbl()", false},
        {"menu", "errBBt", "createButton()", "createTButton()", true},
        {"menu", "errBBt", "createButton()", "None", true},
        {"menu", "errBBt", "createButton()", "5", false},
        {"menu", "errBBt", "createButton()", "'createButton'", false},
        {"menu", "errBBt", "createButton()", "respawn", false},
        {"menu", "root", "createGC()", "createDrop()", true},
        {"menu", "root", "createGC()", "createLBox2()", true},
        {"menu", "root", "createGC()", "createButton()", false},
        {"menu", "mainTab", "createTab()", "createGC()", false},
        {"menu", "scMiImg", "createImg()", "createButton()", false},
        {"menu", "ftPassProtected", "createTButton()", "createButton()", false},
        {"menu", "slTableCont", "createTable()", "createTable()", true},
        {"respawn", "sideDrop", "createDrop()", "createLBox2()", false},
        {"respawn", "players", "createTable()", "createEdit()", false},
        {"respawn", "playerNameEB", "createEdit()", "createEdit()", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.record) + "." + row.member + " = " + row.value);
        const std::string target = std::string(row.record) + "." + row.member;
        // The value is made outside assign(), so a TypeError caught there can only come from the
        // assignment itself. "before" and "now" keep what the member gave when read on either side
        // of it.
        RunIn(m_ns, target + " = " + row.before + "\n"
                        "before = " + target + "\n"
                        "value = " + row.value + "\n"
                        "def assign():\n"
                        "    " + target + " = value\n"
                        "refused = raises(TypeError, assign)\n"
                        "now = " + target + "\n");
        EXPECT_EQ(!bp::extract<bool>(m_ns["refused"])(), row.accepted);
        const bool bMenu = std::string(row.record) == "menu";
        Gui::Widget* pHeld = bMenu ? MemberWidget(NetMenuWidgets::instance(), row.member)
                                   : MemberWidget(NetRespawnWidgets::instance(), row.member);
        // A refused assignment must not empty the member: it still holds the widget set first.
        const char* pszExpected = row.accepted ? "value" : "before";
        // None converts to a null pointer here and passes the check, so the row that assigns None
        // expects an empty member by the same path as the others.
        bp::extract<Gui::Widget*> expected(m_ns[pszExpected]);
        ASSERT_TRUE(expected.check());
        EXPECT_EQ(pHeld, expected()) << "the member holds " << pszExpected;
        EXPECT_EQ(bp::extract<Gui::Widget*>(m_ns["now"])(), pHeld) << "reading gives the widget held";
    }
    // The message names the class the script sees the value as.
    RunIn(m_ns, "label = createLbl()\n"
                "try:\n"
                "    menu.errBBt = label\n"
                "except TypeError as error:\n"
                "    message = str(error)\n"
                "assert message == 'NetMenuWidgets.errBBt takes a Button or None, not ' + type(label).__name__, message\n");
}

TEST_F(NetWidgetRecords, PagesLeavingMembersUnsetAreToldWhich)
{
    RunBothPages();
    // Set to None in a different order from the one expected below: the report follows the
    // record's order, root first, and not the order of the assignments.
    RunIn(m_ns, "menu.errBBt = None\n"
                "menu.ftFull = None\n"
                "menu.root = None\n"
                "respawn.etmCancelBt = None\n");
    testsupport::LevelLog log;
    EXPECT_EQ(Names(NetMenuWidgets::instance().unsetMembers()),
              (std::vector<std::string>{"root", "ftFull", "errBBt"}));
    EXPECT_FALSE(NetMenuWidgets::instance().checkComplete());
    EXPECT_FALSE(NetRespawnWidgets::instance().checkComplete());
    EXPECT_EQ(log.LevelOf("NetMenuWidgets: 3 widget(s) left unset by the page script: root, ftFull, errBBt"),
              Logger::Error);
    // Each record writes its own line with its own name and count, so one page's gaps are not
    // mixed with the other's.
    EXPECT_EQ(log.LevelOf("NetRespawnWidgets: 1 widget(s) left unset by the page script: etmCancelBt"),
              Logger::Error);
}

TEST_F(NetWidgetRecords, ScriptsSeeOneRecordEachWithItsMembersInOrder)
{
    // vars() lists a class's attributes in the order they were added, so the names can be compared
    // with the C++ side as they come. Calling either class must raise an error: scripts get the
    // one record from its getter and cannot make another.
    RunIn(m_ns, "menu_names = [k for k in vars(_hud.NetMenuWidgets) if not k.startswith('_')]\n"
                "respawn_names = [k for k in vars(_hud.NetRespawnWidgets) if not k.startswith('_')]\n"
                "assert menu_names.index('ftPassProtected') + 1 == menu_names.index('ftFull')\n"
                "names = list(vars(_hud))\n"
                "order = [names.index(n) for n in ('getNetMenuWidgets', 'getNetRespawnWidgets',\n"
                "                                  'NetMenuWidgets', 'NetRespawnWidgets')]\n"
                "assert order == sorted(order), order\n"
                "assert 'GuiFramework' not in names or names.index('GuiFramework') < order[0]\n"
                "assert raises(RuntimeError, _hud.NetMenuWidgets) and raises(RuntimeError, _hud.NetRespawnWidgets)\n"
                "assert menu.errBBt is None and respawn.root is None, 'empty at start'\n"
                "_hud.getNetMenuWidgets().errBBt = createButton()\n"
                "assert menu.errBBt is not None, 'every call reaches the one record'\n");
    std::vector<std::string> menuSeen, respawnSeen;
    // Copies the Python list into C++ strings, so a failed comparison prints both lists in full.
    for (bp::ssize_t i = 0; i < bp::len(m_ns["menu_names"]); ++i)
        menuSeen.push_back(bp::extract<std::string>(m_ns["menu_names"][i]));
    for (bp::ssize_t i = 0; i < bp::len(m_ns["respawn_names"]); ++i)
        respawnSeen.push_back(bp::extract<std::string>(m_ns["respawn_names"][i]));
    // Checks the order as well as the names, which a comparison of the counts alone would not.
    EXPECT_EQ(menuSeen, MemberNames<NetMenuWidgets>());
    EXPECT_EQ(menuSeen.size(), 68u);
    EXPECT_EQ(respawnSeen, MemberNames<NetRespawnWidgets>());
    EXPECT_EQ(respawnSeen.size(), 17u);
}

} // namespace
