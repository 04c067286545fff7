/*
 * Puts a group manager under test between hand-made neighbours: an AI factory for the vessels, a
 * framework that supplies the screen state and cursor, and a script client that logs calls. SetUp
 * installs all three, and the helpers then add vessels, hand them to the manager or click their
 * buttons. Tests read the outcome from the manager, the client's call list or the message log.
 * Teardown runs in a fixed order: the manager is cleared while the vessels still exist, and the
 * services are unregistered last.
 */
#pragma once
// The player's units in the third-person HUD over the screen fixture: real
// naval AI on test vessels in the fixture's root, the framework with the
// in-game screen current and the test's cursor, and a client that records
// what the manager hands the mission script.
#include "Hud3pFixture.h"

#include "ai/CNavalAI.h"
#include "gui/UnitButton.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"
#include "screens/Map.h"
#include "screens/MapCommandSignals.h"
#include "screens/ThinkingObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screenstest {


using Units = Gui::GroupManager::Units;

struct RealAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

// The framework with the in-game screen current and the test's cursor.
class GroupsFramework : public screenstest::TestFrameworkSide {
public:
    bool isIngameScreenCurrent() const override { return current; }
    Gui::Cursor* cursor() const override { return pCursor; }
    bool current = true;
    Gui::Cursor* pCursor = nullptr;
};

// What the manager hands the mission script, in order.
class ScriptClient : public screenstest::TestClientSide {
public:
    // Answers true without running anything, so the manager carries on as after a successful
    // script call.
    bool runInMissionNamespace(const StringA& text) override
    {
        calls.push_back("run " + std::string(text.c_str()));
        return true;
    }
    void setMissionVariable(const StringA& name, CAbstract3DObject* pObject) override
    {
        // A null object is logged as "None", so clearing a variable x reads "set x None".
        calls.push_back("set " + std::string(name.c_str()) + " " + (pObject ? pObject->GetName().c_str() : "None"));
    }
    void addPendingCode(const StringA& text) override { calls.push_back("queue " + std::string(text.c_str())); }
    bool isQuitRequested() const override { return quit; }
    // All three kinds of call share this list, told apart by prefix, so a test can check their
    // order relative to each other.
    std::vector<std::string> calls;
    bool quit = false;
};

// Lives outside the fixture because ControlHeld takes no argument to reach one. SetUp resets it so
// a held key does not carry over into the next test.
inline bool s_control = false;
inline bool ControlHeld()
{
    return s_control;
}

class GroupManagerTest : public screenstest::Hud3pFixture {
protected:
    void SetUp() override
    {
        // Registered before the base SetUp, so whatever that builds already finds the AI factory.
        NavalServices::Register(&m_services);
        ASSERT_NO_FATAL_FAILURE(Hud3pFixture::SetUp());
        m_groupsFramework.screen = m_screen.Get();
        m_groupsFramework.pCursor = m_cursor.Get();
        Gui::ScreensHost::setFramework(&m_groupsFramework);
        m_script.root = m_pRoot;
        Gui::ScreensHost::setClient(&m_script);
        Gui::GroupManager::setControlHeldQuery(&ControlHeld);
        s_control = false;
        m_cursor->show();
        CurrentFrame().bInLogic = true;
        m_pPanel = m_panel->m_pGroupsPanel.Get();
        ASSERT_TRUE(m_pPanel);
        ASSERT_EQ(Gui::FindGroupsPanel(), m_pPanel);
    }
    void TearDown() override
    {
        // The panel owns the way to the manager, so this has to precede the base TearDown.
        manager().clear(true);
        for (CNavalObject* p : m_vessels)
            if (p)
                p->Release();
        m_vessels.clear();
        CurrentFrame().bInLogic = false;
        Gui::GroupManager::setControlHeldQuery(nullptr);
        Hud3pFixture::TearDown();
        NavalServices::Register(nullptr);
    }

    Gui::GroupManager& manager() { return m_pPanel->manager(); }
    CNavalObject* Vessel(const char* pszName, int32_t nType = 9, int32_t nRelation = RELATION_FRIEND)
    {
        return screenstest::AddVessel(*m_pRoot, m_vessels, pszName, nType, nRelation);
    }
    // Braced initialisers are evaluated left to right, so the vessels are created in the order a,
    // b, c as well as listed in it.
    Units Three()
    {
        Units units{Vessel("a"), Vessel("b"), Vessel("c")};
        manager().setUnits(units);
        return units;
    }
    // Loses the vessel as its release does.
    void Lose(CNavalObject* p)
    {
        // The reference writes through to the vector. The entry becomes null instead of being
        // erased, and TearDown skips it, so the vessel is not released twice.
        for (CNavalObject*& q : m_vessels)
            if (q == p)
                q = nullptr;
        p->Release();
    }
    // Looks at direct children of the root only; each match adds one.
    size_t Thinkers() const
    {
        size_t n = 0;
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
            n += m_pRoot->GetChild(i)->IsKindOf(Gui::ThinkingObject::TYPEID);
        return n;
    }
    // Emits the signal directly, without any cursor position. The vessel must have a button on the
    // panel, since the result is dereferenced.
    void Click(CNavalObject* p) { m_pPanel->findButton(p)->signalClick.emit(); }

    RealAIServices m_services;
    GroupsFramework m_groupsFramework;
    ScriptClient m_script;
    Gui::GroupsPanel2* m_pPanel = nullptr;
    std::vector<CNavalObject*> m_vessels;
};

class GroupOrdersTest : public GroupManagerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GroupManagerTest::SetUp());
        // The static panel holds the tactical map whose record reports the
        // map's clicks.
        if (!m_panel->m_pMap)
            m_panel->m_pMap = Gui::Map::create();
    }
    static NAI::CNavalAI& AI(CNavalObject* p) { return *Gui::GroupManager::aiOf(p); }
    // Counts occurrences, not lines: two on one line count twice, and overlapping matches count
    // too, as the search resumes one character further on.
    size_t LogLines(const char* pszText) const
    {
        const std::string log = Gui::Hud::messageLog().c_str();
        size_t n = 0;
        for (size_t at = log.find(pszText); at != std::string::npos; at = log.find(pszText, at + 1))
            ++n;
        return n;
    }
};

} // namespace screenstest
