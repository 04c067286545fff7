// The map world's cycle: icons drawn from a pool every cycle, their sprites,
// sizes and colours, the visibility pass with its ghosts and death places,
// and the hover that shows a unit's fire sectors.
#include "MapFixture.h"

#include "gui/GenericContainer.h"
#include "gui/Skin.h"
#include "screens/FixedIcon.h"
#include "screens/Hud.h"
#include "screens/Icon.h"
#include "screens/MapCommandSignals.h"
#include "screens/MapVisibility.h"
#include "screens/PhantomIcon.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include "AllocationCounter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace {

using screenstest::MapFixture;

// A unit of the scene: registered, with a parent, of the kind its type id
// names; the tests set what the player's side sees of it.
struct Unit : CAbstractInteractiveObject {
    Unit(const char* pTypeId, int32_t type, int32_t relation) : m_pKind(pTypeId)
    {
        SetObjectType(type);
        SetRelation(relation);
        WorldObjectRegistry::Register(pTypeId == WorldTypeIds::kAirPlane ? WorldObjectRegistry::kAir
                                                                          : WorldObjectRegistry::kSea,
                                      this);
    }
    ~Unit() override
    {
        WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this);
        WorldObjectRegistry::Unregister(WorldObjectRegistry::kAir, this);
    }
    TypeId GetTypeId() const override { return m_pKind; }
    void SeenAt(int32_t level)
    {
        for (int32_t& side : m_eSideVisibility)
            side = level;
    }
    const char* m_pKind;
};

constexpr int32_t kTransport = 7;
constexpr int32_t kTorpedoBoat = 9;
constexpr int32_t kAirPlane = 11;
constexpr int32_t kBomber = 13;
constexpr int32_t kTorpedo = 24;

class MapWorldTest : public MapFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MapFixture::SetUp());
        m_pScene = new CAbstract3DObject();
    }
    void TearDown() override
    {
        m_map->getWorld().clear();
        m_pScene->Release();
        MapFixture::TearDown();
    }
    Unit* Make(const char* pTypeId, int32_t type, int32_t relation, float2 at)
    {
        auto* pUnit = new Unit(pTypeId, type, relation);
        m_pScene->AttachChild(pUnit);
        pUnit->SetPosition({at.x, 0.0f, at.y});
        return pUnit;
    }
    // One script cycle: clear, add the units, draw.
    void Cycle(std::initializer_list<CAbstractInteractiveObject*> units)
    {
        m_map->clearDynamicObjects();
        for (CAbstractInteractiveObject* pUnit : units)
            m_map->add(pUnit);
        Begin();
        m_map->getWorld().render(*m_pRenderer);
        m_pRenderer->flush();
    }
    Gui::World& World() { return m_map->getWorld(); }
    Gui::Icon* IconOf(const CAbstractInteractiveObject* pUnit)
    {
        for (const RefPtr<Gui::Icon>& icon : World().icons())
            if (icon->rawObject() == pUnit)
                return icon.Get();
        return nullptr;
    }
    void AdvanceGameTime(float seconds) { CurrentFrame().fGameTime += seconds; }

    CAbstract3DObject* m_pScene = nullptr;
};

TEST_F(MapWorldTest, TheSameUnitKeepsItsIconAndThePoolNeverShrinks)
{
    Show(0);
    Unit* pBoat = Make(WorldTypeIds::kNaval, kTorpedoBoat, RELATION_FRIEND, {100.0f, 200.0f});
    Unit* pTransport = Make(WorldTypeIds::kNaval, kTransport, RELATION_ENEMY, {-300.0f, 50.0f});
    Cycle({pBoat, pTransport});
    Gui::Icon* pFirst = IconOf(pBoat);
    ASSERT_NE(pFirst, nullptr);
    const size_t poolSize = World().pool().size();
    EXPECT_EQ(poolSize, size_t(Gui::World::kPoolSize));
    for (int frame = 0; frame < 3; ++frame) {
        Cycle({pTransport, pBoat});
        EXPECT_EQ(IconOf(pBoat), pFirst) << "frame " << frame;
        EXPECT_EQ(World().icons().size(), 2u);
        EXPECT_EQ(World().pool().size(), poolSize);
    }
    // More units than the pool holds: it grows and stays grown.
    std::vector<CAbstractInteractiveObject*> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(Make(WorldTypeIds::kNaval, kTransport, RELATION_FRIEND, {float(i) * 50.0f, 0.0f}));
    m_map->clearDynamicObjects();
    for (CAbstractInteractiveObject* pUnit : many)
        m_map->add(pUnit);
    EXPECT_EQ(World().icons().size(), 12u);
    m_map->clearDynamicObjects();
    EXPECT_EQ(World().pool().size(), 12u);
    EXPECT_TRUE(World().icons().empty());
}

// The script's cycle over the same units, once warmed up, takes nothing from
// the heap: icons come back from the pool with their order connections.
TEST_F(MapWorldTest, TheSteadyCycleAllocatesNothingAndKeepsItsOrderConnections)
{
    Show(0);
    Unit* pBoat = Make(WorldTypeIds::kNaval, kTorpedoBoat, RELATION_FRIEND, {100.0f, 200.0f});
    Unit* pTransport = Make(WorldTypeIds::kNaval, kTransport, RELATION_ENEMY, {-300.0f, 50.0f});
    pTransport->SeenAt(2);
    // The framework answers focus questions, as in the running game: every
    // question costs the signal a list entry, so widgets must not change
    // containers in the steady cycle.
    m_connections.push_back(Gui::focusQuery().connect([](Gui::Widget*) { return false; }));
    std::vector<CAbstractInteractiveObject*> clicked;
    m_map->commands().iconLeftRelease.connect([&](CAbstractInteractiveObject* p) { clicked.push_back(p); });
    clicked.reserve(8);
    for (int frame = 0; frame < 3; ++frame)
        Cycle({pBoat, pTransport});
    int allocations = 0;
    {
        testsupport::AllocationWindow window;
        for (int frame = 0; frame < 3; ++frame) {
            pBoat->SetPosition({100.0f + float(frame), 0.0f, 200.0f});
            Cycle({pBoat, pTransport});
        }
        allocations = window.Stop();
    }
    if (allocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(allocations, 0);
    // Each icon still reports its own unit, once per click.
    IconOf(pTransport)->signalLButtonRelease.emit();
    IconOf(pBoat)->signalLButtonRelease.emit();
    EXPECT_EQ(clicked, (std::vector<CAbstractInteractiveObject*>{pTransport, pBoat}));
    // An icon handed to another unit reports the new one.
    Unit* pOther = Make(WorldTypeIds::kNaval, kTransport, RELATION_FRIEND, {0.0f, 0.0f});
    Cycle({pOther});
    clicked.clear();
    IconOf(pOther)->signalLButtonRelease.emit();
    EXPECT_EQ(clicked, (std::vector<CAbstractInteractiveObject*>{pOther}));
}

TEST_F(MapWorldTest, NothingIsAddedForNoTypeAHiddenMapOrARadarWithoutRadar)
{
    Unit* pBoat = Make(WorldTypeIds::kNaval, kTorpedoBoat, RELATION_FRIEND, {0.0f, 0.0f});
    m_map->add(pBoat);
    EXPECT_TRUE(World().icons().empty()) << "hidden map";
    Show(0);
    m_map->add({0.0f, 0.0f}, {0.0f, 1.0f}, OBJECT_TYPE_NONE, RELATION_ENEMY);
    Unit* pNone = Make(WorldTypeIds::kNaval, OBJECT_TYPE_NONE, RELATION_ENEMY, {0.0f, 0.0f});
    m_map->add(pNone);
    EXPECT_TRUE(World().icons().empty()) << "type None";
    Show(1);
    m_map->setRadarOff(true);
    m_map->add(pBoat);
    EXPECT_TRUE(World().icons().empty()) << "radar off";
    m_map->setRadarOff(false);
    m_map->add(pBoat);
    EXPECT_EQ(World().icons().size(), 1u);
    // A zero direction still places the icon.
    m_map->add({10.0f, 10.0f}, {0.0f, 0.0f}, kTransport, RELATION_ENEMY);
    ASSERT_EQ(World().icons().size(), 2u);
    EXPECT_TRUE(Gui::IsFinite(World().icons().back()->screenTransform()));
    // Clearing a hidden map keeps its icons.
    m_map->hide();
    m_map->clearDynamicObjects();
    EXPECT_EQ(World().icons().size(), 2u);
}

TEST_F(MapWorldTest, SpriteNamesFollowFormRelationAndType)
{
    const struct {
        int32_t form;
        int32_t type;
        int32_t relation;
        const char* name;
    } rows[] = {
        {0, kTransport, RELATION_FRIEND, "MAP.FriendTransport"},
        {0, kTransport, RELATION_NEUTRAL, "MAP.FriendTransport"},
        {0, kTorpedoBoat, RELATION_ENEMY, "MAP.EnemyTorpedoBoat"},
        {0, kBomber, RELATION_ENEMY, "MAP.EnemyBomber"},
        {1, kTorpedo, RELATION_ENEMY, "RADAR.EnemyTorpedo"},
        {1, kAirPlane, RELATION_FRIEND, "RADAR.FriendAirPlane"},
    };
    const Gui::Sprite& none = Gui::Skin::getInstance().getSprite("none");
    for (const auto& row : rows) {
        Show(row.form);
        char buffer[96];
        EXPECT_STREQ(World().spriteName(buffer, row.type, row.relation, nullptr), row.name);
        EXPECT_NE(&Gui::Skin::getInstance().getSprite(row.name), &none) << row.name << " is in the skin";
    }
    for (const char* name : {"RADAR.FriendSubmarineUnder", "RADAR.EnemySubmarineUnder", "Map.DeathPlace",
                             "RedSprite", "Map.StencilSprite"})
        EXPECT_NE(&Gui::Skin::getInstance().getSprite(name), &none) << name;
}

TEST_F(MapWorldTest, IconsKeepTheirSizeOnScreenOverTheZoomRange)
{
    Show(0);
    m_map->add({0.0f, 0.0f}, {0.0f, 1.0f}, kTransport, RELATION_FRIEND);
    const auto width = [&] {
        const float3x2& m = World().icons().front()->screenTransform();
        return std::hypot(m.m[0][0], m.m[0][1]);
    };
    m_map->setScale(Gui::Map::kMinScale);
    Settle();
    const float far = width();
    m_map->setScale(Gui::Map::kMaxScale);
    Settle();
    EXPECT_GT(far, 0.0f);
    EXPECT_NEAR(width(), far, far * 1e-4f);
    // The aircraft are smaller and the torpedoes smaller still.
    m_map->add({0.0f, 0.0f}, {0.0f, 1.0f}, kAirPlane, RELATION_FRIEND);
    m_map->add({0.0f, 0.0f}, {0.0f, 1.0f}, kTorpedo, RELATION_FRIEND);
    const auto heightOf = [&](size_t i) {
        const float3x2& m = World().icons()[i]->screenTransform();
        return std::hypot(m.m[1][0], m.m[1][1]);
    };
    EXPECT_NEAR(heightOf(1) / heightOf(0), 0.8f, 1e-4f);
    EXPECT_NEAR(heightOf(2) / heightOf(0), 0.7f, 1e-4f);
}

TEST_F(MapWorldTest, LostContactsLeaveGhostsThatExpire)
{
    Show(0);
    Unit* pFriend = Make(WorldTypeIds::kNaval, kTorpedoBoat, RELATION_FRIEND, {0.0f, 0.0f});
    Unit* pEnemy = Make(WorldTypeIds::kNaval, kTransport, RELATION_ENEMY, {500.0f, 500.0f});
    const struct {
        const char* name;
        int visibility;
        float gameStep;
        bool shown;
        size_t ghosts;
    } rows[] = {
        {"in sight", 2, 0.0f, true, 0},
        {"lost: a ghost", 0, 1.0f, false, 1},
        {"still lost", 0, 60.0f, false, 1},
        {"two minutes on", 0, 61.0f, false, 0},
        {"seen again", 2, 1.0f, true, 0},
        {"lost again", 0, 1.0f, false, 1},
        {"seen again: the ghost goes", 2, 1.0f, true, 0},
    };
    for (const auto& row : rows) {
        pEnemy->SeenAt(row.visibility);
        AdvanceGameTime(row.gameStep);
        Cycle({pFriend, pEnemy});
        EXPECT_EQ(IconOf(pEnemy) != nullptr, row.shown) << row.name;
        EXPECT_EQ(World().ghosts().size(), row.ghosts) << row.name;
        EXPECT_NE(IconOf(pFriend), nullptr) << row.name << ": friends are always shown";
    }
    // Lost, then sunk: the ghost goes at the next draw and a death place
    // stays where the contact was last seen on the map.
    pEnemy->SeenAt(0);
    Cycle({pFriend, pEnemy});
    ASSERT_EQ(World().ghosts().size(), 1u);
    EXPECT_EQ(World().deathPlaceCount(), 0u);
    pEnemy->SetDead(true);
    Cycle({pFriend});
    EXPECT_TRUE(World().ghosts().empty());
    // A vessel seen when it sinks leaves its marker.
    Unit* pSeen = Make(WorldTypeIds::kNaval, kTransport, RELATION_ENEMY, {0.0f, 900.0f});
    pSeen->SeenAt(2);
    Cycle({pFriend, pSeen});
    pSeen->SetDead(true);
    EXPECT_EQ(World().deathPlaceCount(), 1u);
    World().clear();
    EXPECT_EQ(World().deathPlaceCount(), 0u);
    EXPECT_TRUE(World().ghosts().empty());
}

TEST_F(MapWorldTest, ShownOnMapByKind)
{
    struct Watcher : Unit {
        using Unit::Unit;
        bool IsObjectVisible(const CAbstractInteractiveObject*) const override { return sees; }
        bool sees = false;
    };
    Unit& torpedo = *Make(WorldTypeIds::kTorpedo, kTorpedo, RELATION_ENEMY, {0.0f, 0.0f});
    Unit& plane = *Make(WorldTypeIds::kAirPlane, kAirPlane, RELATION_ENEMY, {0.0f, 0.0f});
    Unit& other = *Make("CLighthouse::TYPEID", 18, RELATION_ENEMY, {0.0f, 0.0f});
    auto* pWatcher = new Watcher(WorldTypeIds::kNaval, kTorpedoBoat, RELATION_FRIEND);
    m_pScene->AttachChild(pWatcher);
    Watcher& watcher = *pWatcher;
    CAbstractInteractiveObject* observers[] = {&watcher};
    torpedo.SeenAt(0);
    EXPECT_FALSE(Gui::isShownOnMap(&torpedo, observers, 1)) << "torpedoes by side visibility alone";
    watcher.sees = true;
    EXPECT_FALSE(Gui::isShownOnMap(&torpedo, observers, 1));
    torpedo.SeenAt(2);
    EXPECT_TRUE(Gui::isShownOnMap(&torpedo, nullptr, 0));
    plane.SeenAt(0);
    EXPECT_TRUE(Gui::isShownOnMap(&plane, nullptr, 0)) << "aircraft without observers";
    EXPECT_TRUE(Gui::isShownOnMap(&plane, observers, 1));
    watcher.sees = false;
    EXPECT_FALSE(Gui::isShownOnMap(&plane, observers, 1));
    EXPECT_TRUE(Gui::isShownOnMap(&other, observers, 1));
}

TEST_F(MapWorldTest, TheRadarFormHidesMarkersThatComeBackOnTheMap)
{
    Show(0);
    RefPtr<Gui::FixedIcon> marker = Gui::FixedIcon::create(&World(), "Map.DeathPlace", {0.0f, 0.0f}, {0.0f, 1.0f});
    const auto quads = [&](int32_t form) {
        Show(form);
        Begin();
        const uint32_t before = m_pRenderer->queuedQuads();
        marker->render(*m_pRenderer);
        const uint32_t drawn = m_pRenderer->queuedQuads() - before;
        m_pRenderer->flush();
        return drawn;
    };
    EXPECT_EQ(quads(0), 1u);
    EXPECT_EQ(quads(1), 0u);
    EXPECT_EQ(quads(0), 1u);
    // A single mirror: the mouse passes through fixed icons.
    EXPECT_LT(Gui::Determinant(marker->localTransform()), 0.0f);
}

TEST_F(MapWorldTest, ColoursOfSelectionHoverTorpedoesAndTheFocusBlink)
{
    Show(0);
    Unit* pEnemy = Make(WorldTypeIds::kNaval, kTransport, RELATION_ENEMY, {0.0f, 0.0f});
    Unit* pOwn = Make(WorldTypeIds::kNaval, kTorpedoBoat, RELATION_FRIEND, {0.0f, 0.0f});
    Unit* pTorpedo = Make(WorldTypeIds::kTorpedo, kTorpedo, RELATION_ENEMY, {0.0f, 0.0f});
    pEnemy->SeenAt(2);
    pTorpedo->SeenAt(2);
    World().setSelected(pOwn, true);
    Cycle({pEnemy, pOwn, pTorpedo});
    EXPECT_EQ(IconOf(pOwn)->color(), Gui::World::kWhite);
    EXPECT_EQ(World().colorOf(pOwn), Gui::World::kWhite);
    EXPECT_EQ(IconOf(pEnemy)->color(), 0u);
    EXPECT_EQ(IconOf(pTorpedo)->color(), 0xFFFF0000u);
    EXPECT_EQ(World().colorOf(pTorpedo), 0xFFFF0000u);
    // Hovering an enemy enters it; leaving removes it; a selected unit is left alone.
    IconOf(pEnemy)->onMouseEnter();
    EXPECT_EQ(World().colorOf(pEnemy), Gui::Icon::kHoverColor);
    IconOf(pEnemy)->onMouseLeave();
    EXPECT_FALSE(World().hasColor(pEnemy));
    IconOf(pOwn)->onMouseEnter();
    EXPECT_EQ(World().colorOf(pOwn), Gui::World::kWhite);
    // The radar form knows no selection nor colours.
    Show(1);
    EXPECT_FALSE(World().isSelected(pOwn));
    EXPECT_EQ(World().colorOf(pOwn), 0u);
    // The focused vessel blinks while the torpedo sight has the focus.
    Show(0);
    World().setSelected(pOwn, false);
    Gui::Hud* pHud = m_screen->getContext();
    ASSERT_NE(pHud, nullptr);
    pHud->m_nFocusMark = 1;
    CAbstractInteractiveObject::FocusHolder().Reset(pOwn);
    const struct {
        float gameTime;
        uint32_t color;
    } blink[] = {{10.2f, 0xFF00FF00}, {10.5f, 0xFF00FF00}, {10.75f, Gui::World::kWhite}};
    for (const auto& row : blink) {
        CurrentFrame().fGameTime = row.gameTime;
        Cycle({pOwn});
        EXPECT_EQ(IconOf(pOwn)->color(), row.color) << row.gameTime;
    }
    CAbstractInteractiveObject::FocusHolder().Reset();
    pHud->m_nFocusMark = 0;
}

TEST_F(MapWorldTest, ClearEmptiesEverythingAndKeepsThePool)
{
    Show(0);
    Unit* pEnemy = Make(WorldTypeIds::kNaval, kTransport, RELATION_ENEMY, {0.0f, 0.0f});
    World().setSelected(pEnemy, true);
    World().setColor(pEnemy, 0x12345678);
    Cycle({pEnemy});
    World().clear();
    EXPECT_TRUE(World().icons().empty());
    EXPECT_FALSE(World().hasColor(pEnemy));
    EXPECT_FALSE(World().isSelected(pEnemy));
    EXPECT_EQ(World().objects().getNumChilds(), 2u) << "the stencil and the adapter are back";
    for (const RefPtr<Gui::Icon>& icon : World().pool())
        if (icon)
            EXPECT_EQ(icon->rawObject(), nullptr);
    EXPECT_GE(World().pool().size(), size_t(Gui::World::kPoolSize));
}

// On the real drawing path a friend and an enemy show in their own colours
// where the map puts them.
TEST_F(MapWorldTest, FriendAndEnemyIconsDrawWhereTheyAre)
{
    PlaceOnScreen({0.0f, 0.0f, 100.0f, 100.0f});
    Show(0);
    World().setGridColor({0.0f, 0.0f, 0.0f, 0.0f});
    m_map->setScale(Gui::Map::kMaxScale);
    Settle();
    const float2 friendAt{-300.0f, 200.0f}, enemyAt{250.0f, -250.0f};
    Unit* pFriend = Make(WorldTypeIds::kNaval, kTorpedoBoat, RELATION_FRIEND, friendAt);
    Unit* pEnemy = Make(WorldTypeIds::kNaval, kTransport, RELATION_ENEMY, enemyAt);
    pEnemy->SeenAt(2);
    m_map->clearDynamicObjects();
    m_map->add(pFriend);
    m_map->add(pEnemy);
    Begin();
    m_screen->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    const auto pixelAt = [&](float2 mapPoint) { return PixelAt(shown, mapPoint); };
    EXPECT_EQ(pixelAt(friendAt), 0x50E678u) << "the friendly picture";
    EXPECT_EQ(pixelAt(enemyAt), 0xF0503Cu) << "the enemy picture";
    EXPECT_EQ(pixelAt({0.0f, -600.0f}), 0x183860u) << "open sea";
}

} // namespace

namespace {

// The map, the radar and the HUD's unit buttons show a vessel by the skin's
// sprite of her side and object type: every shipped vessel's type has its
// friendly and enemy icon in both forms of the map and its friendly button
// picture, so none falls back to the skin's stand-in.
TEST(ShippedVesselIcons, EveryShippedVesselsTypeHasItsMapRadarAndHudIcons)
{
    std::string root = std::getenv("KORVANE_TEST_DATA");
    root.erase(root.rfind("/tests/"));
    const std::filesystem::path gamedata = std::filesystem::path(root) / "gamedata";
    const std::string skin = testsupport::readFile(gamedata / "GUI/skin.xml");
    const auto count = [&skin](const std::string& name) {
        size_t n = 0;
        for (size_t at = skin.find(name); at != std::string::npos; at = skin.find(name, at + 1))
            ++n;
        return n;
    };
    const std::regex typeOf("<object_type>([A-Za-z]+)</object_type>");
    int nVessels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(gamedata / "NAVALS")) {
        const std::filesystem::path def = entry.path() / "def.xml";
        if (!std::filesystem::exists(def))
            continue;
        const std::string text = testsupport::readFile(def);
        std::smatch type;
        ASSERT_TRUE(std::regex_search(text, type, typeOf)) << def;
        ++nVessels;
        // MAP, RADAR and the HUD's Map family each name the friendly icon;
        // the two forms of the map the enemy's.
        EXPECT_EQ(count("<name>Friend" + type[1].str() + "</name>"), 3u) << def;
        EXPECT_EQ(count("<name>Enemy" + type[1].str() + "</name>"), 2u) << def;
    }
    EXPECT_GE(nVessels, 6);
}

} // namespace
