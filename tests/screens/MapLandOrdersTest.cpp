// An island's outline on the tactical map hands its shore base to the player's
// units: hovering shows the order cursor and leaving takes it back, a right
// release attacks the base with every weapon, a left release with the kind
// armed on the panel (and disarms it). None of it while the objectives dialog
// is shown, for an island without a base, or once the island is gone.
#include "GroupsFixture.h"

#include "core/XmlDocument.h"
#include "environment/CIslandObject.h"
#include "gui/Cursor.h"
#include "physics/PhysicsAPI.h"
#include "screens/IngameScreen.h"
#include "screens/Land.h"
#include "screens/ObjectivesDlg.h"
#include "screens/World.h"
#include "world/CCompositeInteractiveObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace screenstest;

class MapLandOrdersTest : public GroupOrdersTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GroupOrdersTest::SetUp());
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        CIslandObject::BaseItems().Register(CIslandObject::kBaseClass,
                                            [](EdaxStruct&) { return new CCompositeInteractiveObject(); });
        m_units = Three();
        Select(m_units[0]);
        ASSERT_EQ(m_panel->m_pMap->getWorld().groupManager(), &manager());
    }
    void TearDown() override
    {
        m_screen->getObjectivesDlg().hide();
        for (CIslandObject*& p : m_islands)
            if (p)
                std::exchange(p, nullptr)->Release();
        CIslandObject::BaseItems().Unregister(CIslandObject::kBaseClass);
        GroupOrdersTest::TearDown();
        PhysicsAPI::DestroyInstance();
    }
    // A shipped island in the scene, of the enemy's side.
    CIslandObject* Island(const char* pszFile)
    {
        auto* pIsland = new CIslandObject();
        XmlDocument doc(StringA((std::string("/ENVIRONMENTS/ISLANDS/") + pszFile).c_str()), false);
        pIsland->LoadXml(doc);
        m_pRoot->AttachChild(pIsland);
        pIsland->SetRelation(RELATION_ENEMY);
        m_islands.push_back(pIsland);
        return pIsland;
    }
    RefPtr<Gui::Land> Outline(CIslandObject* pIsland)
    {
        return Gui::Land::create("Rock", m_panel->m_pMap.Get(), float3x2({1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}),
                                 pIsland);
    }
    void Select(CNavalObject* p)
    {
        Units request{p};
        manager().selectRequested(request);
        ASSERT_EQ(manager().getSelection(), Units{p});
    }
    // The target the unit's AI was ordered to attack, and with what.
    static CAbstractInteractiveObject* Attacked(CNavalObject* p, int32_t* pKind = nullptr)
    {
        const int32_t nTop = AI(p).GetTopAttackedEntry();
        if (nTop < 0)
            return nullptr;
        const NAI::EnemyEntry& entry = AI(p).GetBehaviorParams().m_dAttackedEnemyes[uint32_t(nTop)];
        if (pKind)
            *pKind = entry.m_ePriorWeaponToAttack;
        return entry.Get();
    }

    Units m_units;
    std::vector<CIslandObject*> m_islands;
};

TEST_F(MapLandOrdersTest, HoveringTheBaseShowsTheOrderCursorAndLeavingTakesItBack)
{
    CIslandObject* pIsland = Island("RockBase.xml");
    ASSERT_TRUE(pIsland->GetBase());
    ASSERT_EQ(pIsland->GetBase()->GetRelation(), RELATION_ENEMY);
    RefPtr<Gui::Land> land = Outline(pIsland);

    m_cursor->setAppearance(Gui::Cursor::Hand);
    land->onMouseEnter();
    // The unarmed unit has nothing that reaches the base.
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Arrow);
    land->onMouseLeave();
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand);

    // Behind the objectives dialog the outline gives no orders.
    m_screen->getObjectivesDlg().show();
    land->onMouseEnter();
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand);
    land->onMouseLeave();
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand);
}

TEST_F(MapLandOrdersTest, ReleasesOnTheOutlineAttackTheBase)
{
    CIslandObject* pIsland = Island("RockBase.xml");
    CAbstractInteractiveObject* pBase = pIsland->GetBase();
    ASSERT_TRUE(pBase);
    RefPtr<Gui::Land> land = Outline(pIsland);

    // Behind the objectives dialog: no order.
    m_screen->getObjectivesDlg().show();
    land->onRButtonRelease();
    land->onLButtonRelease();
    EXPECT_EQ(Attacked(m_units[0]), nullptr);
    m_screen->getObjectivesDlg().hide();

    int32_t nKind = 0;
    land->onRButtonRelease();
    EXPECT_EQ(Attacked(m_units[0], &nKind), pBase);
    EXPECT_EQ(nKind, NAI::AttackAll);
    EXPECT_EQ(Attacked(m_units[1]), nullptr) << "not selected";

    // The left release attacks with the armed kind and disarms the panel.
    Select(m_units[1]);
    m_panel->m_bAttackArmed = true;
    m_panel->m_nWeaponKind = NAI::AttackTorpedo;
    land->onLButtonRelease();
    EXPECT_EQ(Attacked(m_units[1], &nKind), pBase);
    EXPECT_EQ(nKind, NAI::AttackTorpedo);
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_EQ(m_panel->m_nWeaponKind, Gui::StaticPanel::kAllWeapons);

    // An armed attack is only cancelled by the right release.
    Select(m_units[2]);
    m_panel->m_bAttackArmed = true;
    land->onRButtonRelease();
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_EQ(Attacked(m_units[2]), nullptr);
}

TEST_F(MapLandOrdersTest, AnIslandWithoutABaseOrAGoneIslandGivesNoOrders)
{
    CIslandObject* pBare = Island("Rock.xml");
    ASSERT_FALSE(pBare->GetBase());
    RefPtr<Gui::Land> bare = Outline(pBare);
    m_cursor->setAppearance(Gui::Cursor::Hand);
    bare->onMouseEnter();
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand);
    bare->onRButtonRelease();
    bare->onLButtonRelease();
    EXPECT_EQ(Attacked(m_units[0]), nullptr);
    bare->onMouseLeave();

    CIslandObject* pBased = Island("RockBase.xml");
    RefPtr<Gui::Land> based = Outline(pBased);
    m_islands.back() = nullptr;
    pBased->Release();
    based->onMouseEnter();
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand);
    based->onRButtonRelease();
    EXPECT_EQ(Attacked(m_units[0]), nullptr);
    EXPECT_EQ(based->rawObject(), nullptr) << "the outline forgets the island";
}

} // namespace
