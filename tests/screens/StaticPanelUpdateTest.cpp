// The static panel's display of the selection with real naval AI behind the
// vessels, and its own controls: throttle sliders, speed levels, the weapon
// buttons that arm an attack, the formation buttons and the reset at the end
// of a mission.
#include "GroupsFixture.h"

#include "ai/CAttackControl.h"
#include "crew/CNavalCrew.h"
#include "gui/Box.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "gui/SliderBar.h"
#include "gui/ToggleButton.h"
#include "screens/Hud1p.h"
#include "screens/Hud1pUpdate.h"
#include "screens/LeftPanel.h"
#include "world/WorldObjectRegistry.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace screenstest;

// A vessel whose speed over the water and crew the test sets.
class PanelVessel : public CNavalObject {
public:
    void SetVelocity(const float3& v) { m_velocity = v; }
    CNavalCrew& GiveCrew()
    {
        // The crew is made on the first call and the same one is returned afterwards, so a test
        // can call this both to set a crew up and to look at it. The cast below holds only for a
        // crew manager of this type, as the one made here is.
        if (!m_pCrewManager)
            m_pCrewManager = new CNavalCrew();
        return static_cast<CNavalCrew&>(*m_pCrewManager);
    }
};

// Adds real vessels, weapons and orders to the base fixture, and reads the panel back as short
// texts and flags. Apart from what a button or a call changes directly, the panel follows the
// vessels only when update() is called, so tests change the state first, then update, then look.
class StaticPanelUpdateTest : public GroupOrdersTest {
protected:
    void TearDown() override
    {
        // The selection is emptied while its vessels still exist; then the vessels are released,
        // then the weapons they carried.
        manager().clear(true);
        for (CNavalObject*& p : m_vessels)
            if (p) {
                // The slot is set to null after the release, so the base's TearDown, which runs
                // later with the same list, finds no stale pointer in it.
                p->Release();
                p = nullptr;
            }
        // Gives back the reference that came with creating the weapon in Arm().
        for (CWeaponObject* p : m_weapons)
            p->Release();
        m_weapons.clear();
        GroupOrdersTest::TearDown();
    }
    // Unlike the base's Vessel(), this makes a PanelVessel, whose velocity and crew can be set. It
    // is entered in m_vessels, and TearDown releases it from there.
    PanelVessel* Unit(const char* pszName, int32_t nRelation = RELATION_FRIEND)
    {
        return screenstest::AddVessel<PanelVessel>(*m_pRoot, m_vessels, pszName, 9, nRelation);
    }
    // One weapon of the row holding the ammunition.
    void Arm(CNavalObject* p, NAI::AttackType eRow, int32_t nAmmo)
    {
        // Each call adds another weapon with a single clip, so arming the same row twice gives two
        // weapons whose ammunition the panel adds up: 7 and 5 show as 12.
        auto* pWeapon = new CWeaponObject(WorldTypeIds::kLightGun);
        pWeapon->AddClip()->ammo_count = nAmmo;
        m_weapons.push_back(pWeapon);
        AI(p).GetAttackControl()->AddWeapon(pWeapon, eRow);
    }
    // The AI has an ordered target for the weapon group.
    static void Attacking(CNavalObject* p, CAbstractInteractiveObject* pTarget, int32_t k)
    {
        // Entry 0 is overwritten, so a second call for the same vessel replaces its ordered target
        // instead of adding one.
        NAI::EnemyEntry& entry = AI(p).GetBehaviorParams().m_dAttackedEnemyes[0];
        entry.pObject.Reset(pTarget);
        entry.m_ePriorWeaponToAttack = NAI::AttackType(k);
    }
    void Select(const Units& units)
    {
        // The request is a copy, so the caller's list stays as it was whatever the manager does
        // with its argument.
        Units request = units;
        manager().selectRequested(request);
        // The manager may take fewer units than asked for. Checking the count here keeps a later
        // failure from being blamed on the panel.
        ASSERT_EQ(manager().getSelection().size(), units.size());
    }
    // The weapon cells in the row, by slot index, with their texts.
    std::vector<std::string> Row() const
    {
        std::vector<std::string> shown;
        // A cell counts as shown when its parent is the weapon row. An entry is the slot index,
        // the label and then the marks: slot 7 reading 0% under a visible cover and closed to
        // clicks gives "7:0% covered unpickable". The order is that of the slots, not of the
        // places in the row.
        for (uint32_t k = 0; k < m_panel->m_weaponSlots.GetSize(); ++k) {
            const Gui::StaticPanel::WeaponSlot& slot = m_panel->m_weaponSlots[k];
            if (slot.cell->parentContainer() == m_panel->m_pWeaponRow.Get())
                shown.push_back(std::to_string(k) + ":" + slot.ammoLabel->getText().c_str() +
                                (slot.background->visibleFlag() ? " covered" : "") +
                                (slot.button->isPickable() ? "" : " unpickable"));
        }
        return shown;
    }
    // As the tests use the indices, 4 is the crew button, 5 moves ahead, 7 retreats and 8 to 11
    // are the formations.
    Gui::ToggleButton& Button(int32_t i) const { return *m_panel->m_buttons[size_t(i)]; }
    Gui::ToggleButton& Weapon(int32_t k) const { return *m_panel->m_weaponSlots[uint32_t(k)].button; }
    // Label 0 is the speed and label 1 takes the vessel's name; label 2 is visible only when a
    // single vessel is selected.
    const Gui::Label& Figure(int32_t i) const { return *m_panel->m_labels[size_t(i)]; }

    // Kept in the order of the Arm() calls, so a test can reach the weapon it armed first as
    // element 0.
    std::vector<CWeaponObject*> m_weapons;
};

TEST_F(StaticPanelUpdateTest, NothingSelectedShowsAnEmptyPanel)
{
    // Before its first update the panel already reads as empty.
    EXPECT_EQ(std::string(Figure(0).getText().c_str()), "0");
    EXPECT_FALSE(Figure(1).visibleFlag());
    EXPECT_FALSE(Figure(2).visibleFlag());
    PanelVessel* a = Unit("a");
    // The manager knows a unit here but none is selected, so the empty panel depends on the
    // selection and not on there being no units.
    manager().setUnits({a});
    m_panel->update();
    EXPECT_EQ(m_panel->m_pNavalPanel->getSprite(), m_panel->m_pNavalPanelEmpty);
    EXPECT_EQ(std::string(Figure(0).getText().c_str()), "0");
    EXPECT_FALSE(Figure(1).visibleFlag());
    EXPECT_FALSE(Figure(2).visibleFlag());
    EXPECT_FALSE(m_panel->m_pCommandRow->visibleFlag());
    EXPECT_FALSE(m_panel->m_pFormationRow->visibleFlag());
    EXPECT_FALSE(m_panel->m_pThrottleSlider->isSliderVisible());
    EXPECT_FALSE(m_panel->m_pHealthBar->visibleFlag());
    for (const Gui::StaticPanel::RepairSlot& slot : m_panel->m_repairSlots)
        EXPECT_FALSE(slot.cell->visibleFlag());
    EXPECT_TRUE(Row().empty());
}

TEST_F(StaticPanelUpdateTest, OneVesselShowsItsFiguresWeaponsAndStates)
{
    PanelVessel* a = Unit("a");
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    manager().setUnits({a});
    // Over the water this is the root of 30 squared plus 40 squared, so 50. At 3.6 map units each
    // that makes 180, and the label stops at 99.
    a->SetVelocity({30.0f, 5.0f, 40.0f});
    // 40 of 100 gives the 0.4 that both the health bar and the hull's repair state are checked
    // against.
    a->SetHP(40.0f, 100.0f);
    a->GiveCrew().HideHeavyGunners(true);
    // The two light guns add up to 12 in one cell, while the 12000 torpedoes are there to run into
    // the limit of 9999.
    Arm(a, NAI::AttackLightGun, 7);
    Arm(a, NAI::AttackLightGun, 5);
    Arm(a, NAI::AttackTorpedo, 12000);
    Attacking(a, pEnemy, NAI::AttackTorpedo);
    AI(a).SetBehavior(NAI::BehaviorRetreat);
    Select({a});
    m_panel->update();

    EXPECT_EQ(m_panel->m_pNavalPanel->getSprite(), m_panel->m_pNavalPanelFull);
    // 50 world units a second in the map's unit is far above what fits.
    EXPECT_EQ(std::string(Figure(0).getText().c_str()), "99");
    EXPECT_TRUE(Figure(2).visibleFlag());
    EXPECT_FALSE(Figure(1).visibleFlag());
    // The name is written into the label even though the label stays hidden.
    EXPECT_EQ(std::string(Figure(1).getText().c_str()), "a");
    EXPECT_TRUE(m_panel->m_pThrottleSlider->isSliderVisible());
    EXPECT_FLOAT_EQ(m_panel->m_pHealthBar->getScaler(), 0.4f);
    EXPECT_EQ(m_panel->m_repairSlots[2].status->getSprite(), m_panel->m_pRepairCritical) << "hull at 0.4";
    EXPECT_EQ(m_panel->m_repairSlots[1].status->getSprite(), m_panel->m_pRepairGood) << "nothing burns";
    // Slot 0, attack with everything, reads 1, and slot 7, the smoke, reads a percentage. Both are
    // listed although no weapon was armed for them; slots 2, 3, 4 and 6 have no weapon and are
    // missing.
    EXPECT_EQ(Row(), (std::vector<std::string>{"0:1", "1:12", "5:9999", "7:0% covered unpickable"}))
        << "rows without a weapon stay out, counts stop at 9999, no smoke left";
    EXPECT_TRUE(Weapon(5).isDown()) << "its target is attacked with torpedoes";
    EXPECT_FALSE(Weapon(1).isDown());
    EXPECT_FALSE(Button(4).isDown()) << "only the heavy gunners went below";
    EXPECT_TRUE(m_panel->m_pCommandRow->visibleFlag());
    EXPECT_FALSE(m_panel->m_pFormationRow->visibleFlag());
    EXPECT_TRUE(Button(7).visibleFlag()) << "it sees the enemy";
    EXPECT_TRUE(Button(7).isDown()) << "retreating";

    // Holding every weapon: the rows show 0 under their cover.
    AI(a).GetAttackControl()->SetRowEnabled(NAI::AttackAll, false);
    // The heavy gunners went below earlier. Only with these two groups added is the whole crew
    // inside, which is what the crew button needs to show as pressed.
    a->GiveCrew().HideFlakGunners(true);
    a->GiveCrew().HideLightGunners(true);
    m_panel->update();
    // A held row drops to 0 and is covered, but its cell stays: 1:12 becomes 1:0. Slot 0 keeps its
    // 1 and stays open to clicks.
    EXPECT_EQ(Row(), (std::vector<std::string>{"0:1", "1:0 covered unpickable", "5:0 covered unpickable",
                                               "7:0% covered unpickable"}));
    EXPECT_TRUE(Button(4).isDown()) << "the whole crew is inside";
}

TEST_F(StaticPanelUpdateTest, TheWeaponLabelsStandStillWhileAnAttackIsArmed)
{
    PanelVessel* a = Unit("a");
    manager().setUnits({a});
    Arm(a, NAI::AttackLightGun, 7);
    Select({a});
    m_panel->update();
    const std::vector<std::string> before = Row();
    // Slot 0 comes first in the list, so element 1 is the light guns.
    ASSERT_EQ(before[1], "1:7");
    m_panel->chooseWeapon(1);
    ASSERT_TRUE(m_panel->m_bAttackArmed);
    // Both changes would show at once without an armed attack: one raises a count from 7 to 10,
    // the other brings a new cell into the row. The update that follows must show neither.
    Arm(a, NAI::AttackLightGun, 3);
    Arm(a, NAI::AttackHeavyGun, 3);
    m_panel->update();
    EXPECT_EQ(Row(), before);
    m_panel->cancelAttack();
    m_panel->update();
    // Nothing was lost during the pause: the first update after cancelling reads the weapons
    // afresh, so 7 and 3 give 10 and the heavy guns appear with 3.
    EXPECT_EQ(Row(), (std::vector<std::string>{"0:1", "1:10", "3:3", "7:0% covered unpickable"}));
}

TEST_F(StaticPanelUpdateTest, OneVesselTakesTheThrottleChosenOnThePanel)
{
    PanelVessel* a = Unit("a");
    manager().setUnits({a});
    a->SetMaxPhysicalSpeed(20.0f);
    Select({a});
    // The request only waits in the panel here. The next update() turns it into an order for the
    // AI and clears the flag.
    m_panel->setThrottle(0.5f, true);
    m_panel->update();
    EXPECT_FALSE(m_panel->m_bThrottleChanged);
    EXPECT_EQ(AI(a).GetBehaviour(), NAI::BehaviorKeepHeading);
    // 0.5 of 20 is 10. Applying the throttle twice on the way would give 5.
    EXPECT_FLOAT_EQ(AI(a).GetBehaviorParams().m_fMaxSpeed, 10.0f) << "half of its maximum speed, not a quarter";

    // A vessel on its way to a point goes on there at the new speed.
    ASSERT_TRUE(AI(a).Retreat(3.0f, 300.0f, 400.0f));
    ASSERT_EQ(AI(a).GetRouteKind(), 1);
    // Taken before the new order, since giving the order writes the behaviour's parameters again.
    const float2 target = AI(a).GetTargetPos();
    m_panel->setThrottle(1.0f, true);
    m_panel->update();
    EXPECT_EQ(AI(a).GetBehaviour(), NAI::BehaviorMoveToPoint);
    // The vessel had a point to go to, so the order is to move there and not to keep its heading
    // as in the first case. The speed is 1.0 times 20, and the point must come through unchanged.
    EXPECT_FLOAT_EQ(AI(a).GetBehaviorParams().m_fMaxSpeed, 20.0f);
    EXPECT_EQ(AI(a).GetBehaviorParams().m_vPosition.x, target.x);
    EXPECT_EQ(AI(a).GetBehaviorParams().m_vPosition.y, target.y);

    // Astern is no order the AI takes: the request is dropped.
    AI(a).MoveForward(7.0f);
    m_panel->setThrottle(-0.66f, true);
    m_panel->update();
    // The flag is cleared although no order was given, so a refused request is not tried again on
    // each update. The 7 set just before proves that nothing reached the AI.
    EXPECT_FALSE(m_panel->m_bThrottleChanged);
    EXPECT_FLOAT_EQ(AI(a).GetBehaviorParams().m_fMaxSpeed, 7.0f);
}

TEST_F(StaticPanelUpdateTest, SeveralVesselsShowTotalsAndTheStatesTheyShare)
{
    PanelVessel* a = Unit("a");
    PanelVessel* b = Unit("b");
    // A unit that sees no enemy.
    PanelVessel* c = Unit("c", RELATION_NEUTRAL);
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    manager().setUnits({a, b, c});
    // Sides of 3 and 4 make a speed of 5, the same as the next vessel's, and the third stands
    // still. The mean is 10 / 3, and times 3.6 that is 12.
    a->SetVelocity({3.0f, 0.0f, 4.0f});
    b->SetVelocity({0.0f, 0.0f, 5.0f});
    Arm(a, NAI::AttackLightGun, 6);
    Arm(b, NAI::AttackLightGun, 4);
    // Holding all fire leaves the row at 0 but still counted.
    Arm(c, NAI::AttackHeavyGun, 9);
    AI(c).GetAttackControl()->SetRowEnabled(NAI::AttackAll, false);
    for (CNavalObject* p : {static_cast<CNavalObject*>(a), static_cast<CNavalObject*>(b), static_cast<CNavalObject*>(c)}) {
        Attacking(p, pEnemy, NAI::AttackLightGun);
        // Only the third vessel has a heavy gun, but the row can be held on a vessel without one.
        // So all three hold it, which the blinking below depends on.
        AI(p).GetAttackControl()->SetRowEnabled(NAI::AttackHeavyGun, false);
        AI(p).SetBehavior(NAI::BehaviorKeepHeading);
    }
    Select({a, b, c});
    m_panel->update();

    // The average of 5, 5 and 0 in the map's unit (3.6 per world unit).
    EXPECT_EQ(std::string(Figure(0).getText().c_str()), "12");
    EXPECT_EQ(m_panel->m_pNavalPanel->getSprite(), m_panel->m_pNavalPanelEmpty);
    EXPECT_FALSE(Figure(1).visibleFlag());
    EXPECT_FALSE(Figure(2).visibleFlag());
    EXPECT_FALSE(m_panel->m_pThrottleSlider->isSliderVisible());
    EXPECT_FALSE(m_panel->m_pHealthBar->visibleFlag());
    // The counts are totals over the selection: 6 and 4 make 10. The heavy guns stay listed at 0,
    // because their only owner holds its fire.
    EXPECT_EQ(Row(), (std::vector<std::string>{"0:1", "1:10", "3:0 covered unpickable", "7:0% covered unpickable"}));
    EXPECT_TRUE(Weapon(1).isDown()) << "every vessel attacks with light guns";
    EXPECT_TRUE(Weapon(3).isBlinked()) << "every vessel holds its heavy guns";
    EXPECT_FLOAT_EQ(Weapon(3).getBlinkPeriod(), 0.6f);
    EXPECT_FALSE(Weapon(2).isBlinked());
    EXPECT_TRUE(Button(5).isDown()) << "all move ahead";
    EXPECT_FALSE(Button(7).isDown());
    // A pressed button needs the state on every selected vessel, but for retreat to be offered it
    // is enough that some of them see an enemy: the neutral unit does not.
    EXPECT_TRUE(Button(7).visibleFlag()) << "two of them see the enemy";
    EXPECT_TRUE(m_panel->m_pCommandRow->visibleFlag());
    EXPECT_TRUE(m_panel->m_pFormationRow->visibleFlag());

    // One vessel stops: the shared state goes; nobody sees an enemy any more:
    // retreat is hidden unless a script keeps it.
    AI(b).SetBehavior(NAI::BehaviorStay);
    // The vessel stays where it is; only its relation changes, so there is no longer an enemy for
    // anybody to see.
    pEnemy->SetRelation(RELATION_FRIEND);
    m_panel->update();
    EXPECT_FALSE(Button(5).isDown());
    EXPECT_FALSE(Button(7).visibleFlag());
    // The flag overrides the missing enemy until it is reset, which clear() does at the end of a
    // mission.
    m_panel->m_bForceShowRetreat = true;
    m_panel->update();
    EXPECT_TRUE(Button(7).visibleFlag());
}

TEST_F(StaticPanelUpdateTest, TheSelectedGroupShowsItsFormation)
{
    Units u{Unit("a"), Unit("b"), Unit("c")};
    manager().setUnits(u);
    Select(u);
    m_panel->update();
    for (int32_t i = 8; i < 12; ++i)
        EXPECT_FALSE(Button(i).isDown()) << i;
    // Each pair is a formation code and the button that must light up for it. The codes do not
    // follow the order of the buttons: 1 belongs to button 10, 2 to button 9 and 4 to button 11.
    for (const auto& [code, button] : {std::pair{1, 10}, std::pair{2, 9}, std::pair{4, 11}}) {
        // The call returns the leader, here the first unit of the list, and the partial selection
        // at the end relies on that.
        ASSERT_EQ(manager().makeFormation(code, u), u[0]);
        Select(u);
        m_panel->update();
        // Exactly one of the four buttons may be down, so the mark of the formation before has to
        // go as well.
        for (int32_t i = 8; i < 12; ++i)
            EXPECT_EQ(Button(i).isDown(), i == button) << "code " << code << " button " << i;
    }
    // Part of the group selected (a leader brings its whole group): no
    // formation is shown.
    Select({u[1], u[2]});
    // The first unit leads, so picking the two others leaves the selection at two of the group's
    // three vessels.
    m_panel->update();
    for (int32_t i = 8; i < 12; ++i)
        EXPECT_FALSE(Button(i).isDown()) << i;
}

// The function is static and works on the level alone, so no screen has to be built for this test.
TEST(StaticPanelThrottleBands, EachLevelPutsBothSlidersOnItsBand)
{
    // In positions, x is the value for the static panel's own slider and y the one for the left
    // panel's slider.
    struct Case {
        float level;
        float2 positions;
    };
    // The cases sit on both sides of each limit. Ahead, the upper limit belongs to the lower band:
    // 0.4 still gives 0 and -8, 0.41 already -24 and -32. Levels closer to zero than 0.05 mean
    // stop, on either side. Astern, a band begins at its limit: -0.44 gives 47 and 42, -0.45 gives
    // 72 and 67. Anything above 1.0 lands on the same positions as -0.7 and below.
    const Case cases[] = {
        {0.0f, {23.0f, 16.0f}},     {0.049f, {23.0f, 16.0f}},   {-0.049f, {23.0f, 16.0f}},
        {0.05f, {0.0f, -8.0f}},     {0.4f, {0.0f, -8.0f}},      {0.41f, {-24.0f, -32.0f}},
        {0.6f, {-24.0f, -32.0f}},   {0.61f, {-49.0f, -57.0f}},  {0.8f, {-49.0f, -57.0f}},
        {0.81f, {-76.0f, -84.0f}},  {1.0f, {-76.0f, -84.0f}},   {1.01f, {96.0f, 91.0f}},
        {-0.05f, {47.0f, 42.0f}},   {-0.45f, {72.0f, 67.0f}},   {-0.44f, {47.0f, 42.0f}},
        {-0.69f, {72.0f, 67.0f}},   {-0.7f, {96.0f, 91.0f}},    {-1.0f, {96.0f, 91.0f}},
    };
    for (const Case& c : cases) {
        const float2 band = Gui::StaticPanel::throttleBand(c.level);
        EXPECT_EQ(band.x, c.positions.x) << c.level;
        EXPECT_EQ(band.y, c.positions.y) << c.level;
    }
}

TEST_F(StaticPanelUpdateTest, TheSpeedLevelsMoveBothSlidersForOneVesselOnly)
{
    PanelVessel* a = Unit("a");
    PanelVessel* b = Unit("b");
    manager().setUnits({a, b});
    // This is the left panel's slider, which has to move together with the static panel's own.
    Gui::VSliderBar& first = *m_screen->getContext()->m_pHud1p->getLeftPanel()->getSpeedSlider();
    Select({a, b});
    m_panel->update();
    m_panel->pressSpeedLevel(0.72f);
    EXPECT_FALSE(m_panel->m_bThrottleChanged) << "several vessels: the thumb is hidden";

    Select({a});
    m_panel->update();
    // 0.72 lies between 0.6 and 0.8, so the band is -49 for the panel's slider and -57 for the
    // left panel's.
    m_panel->pressSpeedLevel(0.72f);
    EXPECT_TRUE(m_panel->m_bThrottleChanged);
    EXPECT_TRUE(m_panel->m_bThrottleFromButton);
    EXPECT_EQ(m_panel->m_fRequestedThrottle, 0.72f);
    EXPECT_EQ(first.getValue(), -57.0f);
    // A slider may change a value to fit its range and step. Giving -49 to a second slider with
    // the same settings yields what the panel's slider should hold, without repeating that
    // arithmetic here.
    RefPtr<Gui::VSliderBar> same = Gui::VSliderBar::create();
    same->setRange(m_panel->m_pThrottleSlider->getRangeMin(), m_panel->m_pThrottleSlider->getRangeMax());
    same->setStep(m_panel->m_pThrottleSlider->getStep());
    same->setValue(-49.0f);
    EXPECT_EQ(m_panel->m_pThrottleSlider->getValue(), same->getValue());

    // The astern levels send nothing and take no press.
    m_panel->m_bThrottleChanged = false;
    m_panel->pressSpeedLevel(-0.66f);
    EXPECT_FALSE(m_panel->m_bThrottleChanged);
    // The left panel's slider stays where the last accepted press put it, so a refused level moves
    // nothing either.
    EXPECT_EQ(first.getValue(), -57.0f);
    Gui::VBox& column = *m_panel->m_pSpeedLevelColumn;
    // Eight levels in all, of which five can be pressed and three go astern.
    ASSERT_EQ(column.getNumChilds(), 8u);
    uint32_t pickable = 0;
    for (uint32_t i = 0; i < 8; ++i)
        pickable += column.getChild(i)->isPickable() ? 1u : 0u;
    EXPECT_EQ(pickable, 5u) << "the three astern levels take no press";
}

TEST_F(StaticPanelUpdateTest, AWeaponButtonArmsAnAttackWithItsCursor)
{
    // The slot and the weapon kind it arms are the same number except for slot 0, attack with
    // everything, which arms kind 7.
    struct Case {
        int32_t slot;
        int32_t kind;
        int32_t cursor;
    };
    for (const Case& c : {Case{0, 7, Gui::Cursor::AttackGun}, Case{1, 1, Gui::Cursor::AttackGun},
                          Case{3, 3, Gui::Cursor::AttackGun}, Case{4, 4, Gui::Cursor::AttackRocket},
                          Case{5, 5, Gui::Cursor::AttackTorpedo}, Case{6, 6, Gui::Cursor::AttackMine}}) {
        // Each case starts unarmed, so the flag checked below is set by this click and not left
        // over from the case before.
        m_panel->cancelAttack();
        Weapon(c.slot).signalClick.emit();
        EXPECT_TRUE(m_panel->m_bAttackArmed) << c.slot;
        EXPECT_TRUE(m_panel->m_bWeaponJustChosen) << c.slot;
        EXPECT_EQ(m_panel->m_nWeaponKind, c.kind) << c.slot;
        EXPECT_EQ(m_cursor->getAppearance(), c.cursor) << c.slot;
    }
    m_panel->cancelAttack();
    // Slot 7 is the smoke and must not be confused with kind 7, which is what slot 0 arms.
    m_panel->chooseWeapon(7);
    EXPECT_FALSE(m_panel->m_bAttackArmed) << "smoke arms nothing";
    // A visible selection frame stands for a band selection in progress. The same choice of slot 1
    // armed an attack in the loop above, so the frame alone makes the difference.
    m_hud->getSelectionFrame()->show();
    m_panel->chooseWeapon(1);
    EXPECT_FALSE(m_panel->m_bAttackArmed) << "not during a band selection";
    m_hud->getSelectionFrame()->hide();
}

TEST_F(StaticPanelUpdateTest, AFormationButtonShowsItsChoiceForSeveralVessels)
{
    Units u{Unit("a"), Unit("b")};
    manager().setUnits(u);
    Select({u[0]});
    // With a single vessel there is no group to form up, so the click must leave no button down.
    Button(9).signalClick.emit();
    for (int32_t i = 8; i < 12; ++i)
        EXPECT_FALSE(Button(i).isDown()) << "one vessel: " << i;
    Select(u);
    // The choice is visible straight after the click, with no update() in between.
    Button(11).signalClick.emit();
    for (int32_t i = 8; i < 12; ++i)
        EXPECT_EQ(Button(i).isDown(), i == 11) << i;
}

TEST_F(StaticPanelUpdateTest, TheEndOfAMissionClearsThePanel)
{
    PanelVessel* a = Unit("a");
    manager().setUnits({a});
    Arm(a, NAI::AttackLightGun, 7);
    Select({a});
    m_panel->update();
    // The panel has to be filled first, or the checks after clear() would hold without it doing
    // anything.
    ASSERT_FALSE(Row().empty());
    m_panel->m_bForceShowRetreat = true;
    // The vessel is still selected and no update() follows, so the empty panel is the work of
    // clear() alone.
    m_panel->clear();
    EXPECT_TRUE(Row().empty());
    EXPECT_EQ(m_panel->m_pNavalPanel->getSprite(), m_panel->m_pNavalPanelEmpty);
    EXPECT_EQ(std::string(Figure(0).getText().c_str()), "0");
    EXPECT_FALSE(Figure(2).visibleFlag());
    EXPECT_FALSE(m_panel->m_pCommandRow->visibleFlag());
    EXPECT_FALSE(m_panel->m_pThrottleSlider->isSliderVisible());
    EXPECT_FALSE(m_panel->m_pHealthBar->visibleFlag());
    EXPECT_FALSE(m_panel->m_repairSlots[0].cell->visibleFlag());
    EXPECT_FALSE(m_panel->m_bForceShowRetreat);
    // Clearing does not leave all buttons up: the speed buttons fall back to the normal level.
    EXPECT_TRUE(Button(1).isDown()) << "normal speed";
}

TEST_F(StaticPanelUpdateTest, TheCrewButtonSendsTheSelectedCrewsInsideAndOut)
{
    PanelVessel* a = Unit("a");
    PanelVessel* b = Unit("b");
    PanelVessel* c = Unit("c");
    manager().setUnits({a, b, c});
    // Vessels come without a crew here, so each gets one, including the one left out of the
    // selection that must stay on deck.
    for (PanelVessel* p : {a, b, c})
        p->GiveCrew();
    Select({a, b});
    Button(4).signalClick.emit();
    ASSERT_TRUE(Button(4).isDown());
    // The crews are inside as soon as the click is handled, before any update().
    EXPECT_TRUE(a->GiveCrew().AreAllGunnersHidden());
    EXPECT_TRUE(b->GiveCrew().AreAllGunnersHidden());
    EXPECT_FALSE(c->GiveCrew().AreLightGunnersHidden()) << "not selected";
    // An update works out the button from the crews again. If the click had changed only the
    // button, it would come up here.
    m_panel->update();
    EXPECT_TRUE(Button(4).isDown()) << "the panel reads the crews back";

    // The second click goes the other way, because the button was down.
    Button(4).signalClick.emit();
    EXPECT_FALSE(a->GiveCrew().AreHeavyGunnersHidden());
    EXPECT_FALSE(b->GiveCrew().AreFlakGunnersHidden());
}

TEST_F(StaticPanelUpdateTest, TheBinocularViewPacksTheControlledVesselsRowsGunsFirstAndMarksTheFiringOnes)
{
    PanelVessel* a = Unit("a");
    manager().setUnits({a});
    // The order matters: it makes the rocket element 0 and the heavy gun element 2 of m_weapons,
    // which are the two made to fire below.
    Arm(a, NAI::AttackRocket, 4);
    Arm(a, NAI::AttackTorpedo, 2);
    Arm(a, NAI::AttackHeavyGun, 30);
    Arm(a, NAI::AttackLightGun, 7);
    // The smoke and attack-all cells stand in the row before.
    Select({a});
    m_panel->update();
    // With the selection gone the panel has no vessel to show, so what fills the row from here on
    // comes from the vessel set in the context.
    manager().clear(true);
    Gui::Hud& context = *m_screen->getContext();
    context.m_naval = a;
    context.m_focus = a;
    // The row's cells as the binocular view packed them: each goes to the
    // row's start, so the row holds them last packed first.
    const auto lineUp = [this] {
        std::vector<std::string> shown;
        Gui::HBox& row = *m_panel->m_pWeaponRow;
        for (uint32_t i = 0; i < row.getNumChilds(); ++i)
            for (uint32_t k = 0; k < m_panel->m_weaponSlots.GetSize(); ++k)
                if (row.getChild(i) == m_panel->m_weaponSlots[k].cell.Get())
                    shown.push_back(std::to_string(k) + ":" + m_panel->m_weaponSlots[k].ammoLabel->getText().c_str() +
                                    (Weapon(int32_t(k)).isDown() ? " firing" : ""));
        return shown;
    };

    // The first-person view leaves the row to the tactical display.
    context.m_nMode = Gui::Hud::kFirstPerson;
    Gui::UpdateFirstPersonHud(context);
    // Four armed rows plus the attack-all and smoke cells, just as the panel's update left them.
    EXPECT_EQ(lineUp().size(), 6u);

    context.m_nMode = Gui::Hud::kBinocular;
    // The signal is how a weapon tells that it fires; it is emitted by hand for the rocket and the
    // heavy gun.
    m_weapons[0]->signalRanging.emit();
    m_weapons[2]->signalRanging.emit();
    Gui::UpdateFirstPersonHud(context);
    // Packed as light guns, heavy guns, torpedoes, rockets, each at the start of the row, so it
    // reads backwards: 4, 5, 3, 1. The attack-all and smoke cells are gone, and only the two
    // weapons that gave the signal are marked.
    EXPECT_EQ(lineUp(), (std::vector<std::string>{"4:4 firing", "5:2", "3:30 firing", "1:7"}));
    // The shots fade; every row holds its fire.
    AI(a).GetAttackControl()->Update(6.0f);
    AI(a).GetAttackControl()->SetRowEnabled(NAI::AttackAll, false);
    Gui::UpdateFirstPersonHud(context);
    // Held rows keep their cells and places and only their counts drop to 0, while the marks go
    // once the attack control has run on by 6.
    EXPECT_EQ(lineUp(), (std::vector<std::string>{"4:0", "5:0", "3:0", "1:0"}));
    // Without a vessel under command the row stays empty.
    context.m_naval.Reset();
    Gui::UpdateFirstPersonHud(context);
    // The focus still names the vessel, so the row follows the vessel under command and not the
    // focus.
    EXPECT_TRUE(lineUp().empty());
}

TEST_F(StaticPanelUpdateTest, TheMessageWindowShowsTheLogNewestFirst)
{
    // The log belongs to the class and not to one HUD, so messages from another test could still
    // be in it. It is emptied again at the end for the same reason.
    Gui::Hud::clearMessageLog();
    Gui::Hud& context = *m_screen->getContext();
    context.addMessage("first");
    context.addMessage("second");
    // No update() is needed: adding a message has already changed the label.
    const std::string shown = m_panel->m_pMessageLabel->getText().c_str();
    EXPECT_EQ(shown, std::string(Gui::Hud::messageLog().c_str()));
    // A smaller position means nearer the top, so the later message has to come first. If it were
    // missing, find() would return the largest value and the check would fail.
    EXPECT_LT(shown.find("second"), shown.find("first"));
    Gui::Hud::clearMessageLog();
}

} // namespace
