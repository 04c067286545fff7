// Orders by the mouse on the 3D scene of the third-person view: the cursor
// that tells what a click would do, right clicks on targets and left clicks
// on open water.
#include "GroupsFixture.h"

#include "gui/Cursor.h"
#include "naval/CSubmarine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace screenstest;

using PointerOrdersTest = GroupOrdersTest;

TEST(PointerOrders, TheWeaponKindChoosesTheAttackCursor)
{
    struct Case {
        int32_t weapon;
        int32_t cursor;
    };
    for (const Case& c : {Case{1, Gui::Cursor::AttackGun}, Case{3, Gui::Cursor::AttackGun},
                          Case{4, Gui::Cursor::AttackTorpedo}, Case{5, Gui::Cursor::AttackTorpedo},
                          Case{6, Gui::Cursor::AttackMine}, Case{7, Gui::Cursor::AttackGun}})
        EXPECT_EQ(Gui::GroupManager::weaponCursor(c.weapon), c.cursor) << c.weapon;
}

TEST_F(PointerOrdersTest, TheCursorTellsWhatAClickOnTheTargetWouldDo)
{
    Units u = Three();
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    CNavalObject* pNeutral = Vessel("neutral", 7, RELATION_NEUTRAL);
    m_cursor->setAppearance(Gui::Cursor::Hand);
    manager().targetCursorKind(u[1]);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand) << "no selection, no cursor";

    Click(u[0]);
    m_cursor->setAppearance(Gui::Cursor::Hand);
    manager().targetCursorKind(u[0]);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand) << "the sole selected unit itself";
    manager().targetCursorKind(u[1]);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Shield) << "a friend to defend";
    manager().resetCursorKind();
    manager().targetCursorKind(pNeutral);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand) << "neutrals leave it alone";
    // The unit has no weapon that reaches the enemy.
    manager().targetCursorKind(pEnemy);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Arrow);
}

TEST_F(PointerOrdersTest, ARightClickOnATargetAttacksOrDefends)
{
    Units u = Three();
    auto* pSubmarine = new CSubmarine();
    pSubmarine->SetName("sub");
    pSubmarine->SetRelation(RELATION_FRIEND);
    pSubmarine->SetHP(100.0f, 100.0f);
    m_pRoot->AttachChild(pSubmarine);
    m_vessels.push_back(pSubmarine);
    CNavalObject* pFriend = Vessel("friend");

    manager().onTargetRightClick(pFriend);
    EXPECT_NE(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend) << "empty selection";

    Click(u[0]);
    m_panel->m_bAttackArmed = true;
    manager().onTargetRightClick(pFriend);
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_NE(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend) << "an armed attack is only cancelled";

    manager().onTargetRightClick(pSubmarine);
    EXPECT_NE(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend) << "a friendly submarine is not defended";
    manager().onTargetRightClick(pFriend);
    EXPECT_EQ(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend);
    EXPECT_NE(AI(u[1]).GetBehaviour(), NAI::BehaviorDefend) << "not selected";
}

TEST_F(PointerOrdersTest, ALeftClickOnOpenWaterEmptiesTheSelectionAndKeepsTheFocusOnAUnit)
{
    Units u = Three();
    Click(u[1]);
    m_script.calls.clear();
    manager().onViewLeftRelease();
    EXPECT_TRUE(manager().getSelection().empty());
    const auto run = std::find(m_script.calls.begin(), m_script.calls.end(),
                               "run __focusedNaval_.grabTacticFocusWithoutCamera()");
    ASSERT_NE(run, m_script.calls.end());
    ASSERT_NE(run, m_script.calls.begin());
    const std::string focus = *(run - 1);
    EXPECT_TRUE(focus == "set __focusedNaval_ a" || focus == "set __focusedNaval_ b" ||
                focus == "set __focusedNaval_ c")
        << focus;

    // With an attack armed the click only disarms it.
    Click(u[1]);
    m_panel->m_bAttackArmed = true;
    manager().onViewLeftRelease();
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_EQ(manager().getSelection(), Units{u[1]});

    // The maximised map takes the pointer from the scene.
    m_panel->m_bMapMaximised = true;
    manager().onViewLeftRelease();
    EXPECT_EQ(manager().getSelection(), Units{u[1]});
    m_panel->m_bMapMaximised = false;
}

} // namespace
