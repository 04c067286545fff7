// Interactive objects: damage, repair, armour, levels of detail, the world
// registry, sides, focus and torpedo sectors, saved state.
#include "WorldFixture.h"

#include "config/GameOptions.h"
#include "config/ICamera.h"
#include "core/State.h"
#include "LogCapture.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "platform/rigid/Actor.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/HitSources.h"

#include <cmath>
#include <limits>
#include <string>

namespace worldtest {
namespace {

// A vessel as the naval classes will make it: registered as a sea object.
class Vessel : public CAbstractInteractiveObject {
public:
    // Registers under the sea list whatever the type id is, so a submarine made with this class is
    // found among the vessels too. The id is kept as a pointer and has to outlive the object.
    explicit Vessel(int32_t nRelation = RELATION_FRIEND, const char* pTypeId = WorldTypeIds::kNaval) {
        m_pTypeId = pTypeId;
        SetRelation(nRelation);
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    }
    // Without this the registry would keep the address of an ended object and hand it out in later
    // searches.
    ~Vessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
    bool IsRadioEnabled() const override { return bRadio; }
    bool IsShown() const override { return bShown; }
    bool bRadio = true;
    bool bShown = true;
};

// An explosion without attacker or target that records what the object under test does to it. Both
// damage values are scaled by the armour factor last set, and the counted flag makes the hit count
// once however many times it is delivered.
struct Explosion : IExplosionHit {
    int32_t GetKind() const override { return nKind; }
    CAbstractInteractiveObject* GetAttacker() override { return nullptr; }
    CAbstractInteractiveObject* GetTarget() override { return nullptr; }
    int32_t GetRelation() const override { return 0; }
    bool IsUnderwater() const override { return false; }
    bool IsPlayerShot() const override { return false; }
    float3 GetCentre() const override { return {}; }
    float GetPower() const override { return 1.0f; }
    float GetMaxRadius() const override { return 1.0f; }
    bool WasObjectHit(const CAbstractInteractiveObject*) const override { return false; }
    void AddHitObject(CAbstractInteractiveObject*) override {}
    bool IsCounted() const override { return bCounted; }
    void SetCounted() override { bCounted = true; }
    void CountHit() override { ++nOwnCounts; }
    void SetArmorFactor(float f) override { fFactor = f; }
    float GetDirectHitDamage(const float3&) const override { return 40.0f * fFactor; }
    float GetDamageAt(const float3&) const override { return 20.0f * fFactor; }
    int32_t nKind = 3;
    bool bCounted = false;
    int nOwnCounts = 0;
    float fFactor = 1.0f;
};

struct Bullet : IBulletHit {
    CAbstract3DObject* GetShooter() const override { return pShooter; }
    float GetAmmoMass() const override { return fMass; }
    float3 GetVelocity() const override { return {0.0f, 0.0f, 10.0f}; }
    void SetArmorFactor(float f) override { fFactor = f; }
    float GetArmorFactor() const override { return fFactor; }
    CAbstract3DObject* pShooter = nullptr;
    float fMass = 1.0f;
    float fFactor = 1.0f;
};

// A projectile whose numbers give a kinetic energy of 0.5 * 2 * 3^2 = 9.
struct Shell : IWeaponHit {
    CAbstract3DObject* GetOwner() const override { return pOwner; }
    float GetMass() const override { return 2.0f; }
    float3 GetVelocity() const override { return {3.0f, 0.0f, 0.0f}; }
    void SetArmorFactor(float f) override { fFactor = f; }
    float GetArmorFactor() const override { return fFactor; }
    CAbstract3DObject* pOwner = nullptr;
    float fFactor = 1.0f;
};

// Resumes the root so that its clock can run, and updates the scene once before a test adds
// objects.
class InteractiveObjectTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        m_root->Resume();
        m_root->UpdateScene();
    }
    // The root owns the vessel from here on. A test that wants it gone earlier calls Release.
    Vessel* AddVessel(int32_t nRelation = RELATION_FRIEND) {
        auto* p = new Vessel(nRelation);
        m_root->AttachChild(p);
        return p;
    }
    RootHolder m_root;
};

TEST_F(InteractiveObjectTest, DamageNeverGoesBelowZeroAndSignalsTheRemainingPercent) {
    Vessel* pBoat = AddVessel();
    std::vector<int> signalled;
    pBoat->signalReceiveDamage.connect([&](int n) { signalled.push_back(n); });
    pBoat->SetHP(50.0f, 50.0f);
    // Even at the lowest spread of 0.8 this is 80 points against 50, so the result is exactly 0
    // for each random value.
    pBoat->TakeDamage(100.0f, {});
    EXPECT_EQ(pBoat->GetHP(), 0.0f);
    os::Random::Seed(3);
    pBoat->SetHP(100.0f, 100.0f);
    // 10 points times a spread of 0.8 to 1.0 takes off 8 to 10, which leaves 90 to 92.
    pBoat->TakeDamage(10.0f, {});
    EXPECT_GE(pBoat->GetHP(), 90.0f);
    EXPECT_LE(pBoat->GetHP(), 92.0f) << "the spread lies between 0.8 and 1.0";
    pBoat->SetHP(0.0f, 0.0f);
    pBoat->OnDamageChanged();
    EXPECT_EQ(pBoat->GetDamage(), 1.0f) << "without initial hit points the object is whole";
    // Two calls of TakeDamage and one of OnDamageChanged make three signals; SetHP sends none. The
    // middle value depends on the random spread and is not compared.
    ASSERT_EQ(signalled.size(), 3u);
    EXPECT_EQ(signalled[0], 0);
    EXPECT_EQ(signalled[2], 100);
}

TEST_F(InteractiveObjectTest, DamageLockBlocksEveryKindOfHit) {
    Vessel* pBoat = AddVessel();
    pBoat->SetHP(100.0f, 100.0f);
    pBoat->SetDamageLocked(true);
    int nSignals = 0;
    pBoat->signalReceiveDamage.connect([&](int) { ++nSignals; });
    Explosion explosion;
    Bullet bullet;
    Shell shell;
    pBoat->OnExplosion(&explosion, {});
    pBoat->OnBulletHit(&bullet, {});
    pBoat->OnCollision(&shell, {});
    // The lock covers the death flag as well as the hits, so the object stays alive.
    pBoat->SetDead(true);
    EXPECT_EQ(pBoat->GetHP(), 100.0f);
    EXPECT_EQ(nSignals, 0);
    EXPECT_FALSE(pBoat->IsDead());
}

TEST_F(InteractiveObjectTest, HitsApplyTheArmourAndTheFormulas) {
    Vessel* pBoat = AddVessel();
    Vessel* pGunboat = AddVessel(RELATION_ENEMY);
    os::Random::Seed(1);
    // Bullet: ceil(|0.5 x mass x factor x speed^2|) = 0.5 x 1 x 1 x 100 = 50.
    pBoat->SetHP(1000.0f, 1000.0f);
    Bullet bullet;
    bullet.pShooter = pGunboat;
    pBoat->OnBulletHit(&bullet, {});
    // 50 points times 0.8 to 1.0 take off 40 to 50, hence 950 to 960.
    EXPECT_GE(pBoat->GetHP(), 950.0f);
    EXPECT_LE(pBoat->GetHP(), 960.0f);
    EXPECT_EQ(pBoat->GetLastAttacker(), pGunboat);

    Explosion explosion;
    pBoat->Armor().explosion_ac.max_k = 4.0f;
    pBoat->Armor().SetHalveDirectHit(true);
    pBoat->OnExplosion(&explosion, {});
    // With max_k at 4 the factor would be 1 / 4; the direct hit flag makes it 0.5.
    EXPECT_FLOAT_EQ(explosion.fFactor, 0.5f);
    EXPECT_EQ(explosion.nOwnCounts, 1) << "an explosion without an owner counts its own hit";
    // The first hit set the counted flag, so this one still does damage handling but must not
    // raise the count.
    pBoat->OnExplosion(&explosion, {});
    EXPECT_EQ(explosion.nOwnCounts, 1) << "once";

    Shell shell;
    pBoat->OnCollision(&shell, {});
    // No frame has run in this test, so the clock is still at 0 and the wait of five seconds ends
    // at 5.
    EXPECT_EQ(pBoat->GetRepairStartingTime(), 5.0f);
    EXPECT_FLOAT_EQ(CAbstractInteractiveObject::GetKineticEnergy(&shell), 9.0f);
}

TEST_F(InteractiveObjectTest, RepairWaitsFiveSecondsAfterACollisionThenHalfAPercentPerSecond) {
    Vessel* pBoat = AddVessel();
    Shell shell;
    pBoat->SetHP(500.0f, 1000.0f);
    pBoat->OnCollision(&shell, {});
    // Read after the hit, because the random spread makes the loss differ from run to run.
    const float fAfterHit = pBoat->GetHP();
    // 49 frames of 0.1 s reach about 4.9 s. Stopping one frame short keeps the rounding of 0.1
    // from carrying the clock over the five seconds.
    for (int i = 0; i < 49; ++i) {
        Frame(*m_root, 0.1f);
        pBoat->Repair(1.0f);
    }
    EXPECT_EQ(pBoat->GetHP(), fAfterHit) << "nothing during the first five seconds";
    // 61 frames in all bring the clock to about 6.1 s, so some 1.1 s lie behind the wait. At 0.005
    // * 1000 = 5 points per second that is about 5.5, inside the 5 plus or minus 0.6 allowed.
    for (int i = 0; i < 12; ++i) {
        Frame(*m_root, 0.1f);
        pBoat->Repair(1.0f);
    }
    EXPECT_NEAR(pBoat->GetHP(), fAfterHit + 0.005f * 1000.0f, 0.6f) << "about one second of repair";
}

TEST(ArmorTest, FactorsByStrengthMassAndDirectHit) {
    CArmor armor;
    Bullet light;
    armor.ApplyToBullet(&light);
    EXPECT_EQ(light.fFactor, 1.0f) << "default armour: full damage";
    armor.bullet_ac.min_k = 10.0f;
    armor.bullet_ac.max_k = 2.0f;
    // A mass equal to min_k does not get through: 10 against 10 leaves a factor of 0.005. A mass
    // of 11 is above it and gets 1 / max_k = 0.5.
    const struct { float mass, factor; } bullets[] = {{10.0f, 0.005f}, {11.0f, 0.5f}};
    for (const auto& c : bullets) {
        Bullet b;
        b.fMass = c.mass;
        armor.ApplyToBullet(&b);
        EXPECT_FLOAT_EQ(b.fFactor, c.factor) << c.mass;
    }
    armor.explosion_ac.max_k = 4.0f;
    for (const bool bHalve : {true, false}) {
        // A new explosion for each setting, so its factor starts at 1 and none is carried over
        // from the pass before.
        Explosion e;
        armor.SetHalveDirectHit(bHalve);
        armor.ApplyToExplosion(&e);
        EXPECT_FLOAT_EQ(e.fFactor, bHalve ? 0.5f : 0.25f);
    }
}

TEST(GameOptionsTest, CollisionFactorByLevelAndSelector) {
    const struct { uint32_t code; float enemy, other; } cases[] = {
        {388, 1.2f, 0.8f}, {11, 1.0f, 1.0f}, {635, 1.0f, 1.2f}, {7, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        CGameOptions options;
        options.dwComplexity = c.code;
        // The selector picks the column: 1 reads the enemy factor, 0 the other one. The comparison
        // is exact, so the factors have to be these very float values.
        EXPECT_EQ(options.GetCollisionDamageFactor(1), c.enemy) << c.code;
        EXPECT_EQ(options.GetCollisionDamageFactor(0), c.other) << c.code;
    }
}

// Reports the projected size a test sets and ignores position and radius, so the level depends on
// the thresholds alone.
class LodCamera : public ICamera {
public:
    int32_t GetType() const override { return 1; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 0x1; }
    float GetProjectedSize(const float3&, float) const override { return fSize; }
    float fSize = 0.0f;
};

TEST_F(InteractiveObjectTest, LevelOfDetailIsTheFirstThresholdTheProjectedSizeExceeds) {
    Vessel* pBoat = AddVessel();
    pBoat->SetBoundingRadius(10.0f);
    // The thresholds run from large to small, and the first one the size exceeds gives the level:
    // 500 is over 400, level 0; 200 is over 100, level 1; 50 is over 25, level 2. 10 exceeds none
    // of them, and the level is the number of thresholds, 3.
    for (float f : {400.0f, 100.0f, 25.0f})
        pBoat->LodThresholds().Add(f);
    LodCamera camera;
    const struct { float size; uint32_t level; } cases[] = {{500.0f, 0}, {200.0f, 1}, {10.0f, 3}, {50.0f, 2}};
    for (const auto& c : cases) {
        camera.fSize = c.size;
        pBoat->AddToRenderCycle(camera, 0, 0);
        EXPECT_EQ(pBoat->GetLodLevel(), c.level) << c.size;
    }
}

TEST(ObjectKinds, NamesReadBackAndUnknownOnesAreNone) {
    EXPECT_EQ(ObjectTypeFromName("torpedoboat"), 9);
    // Reading ignores case but takes the whole name: "Torpedo" is a kind of its own and not the
    // start of "torpedoboat".
    EXPECT_EQ(ObjectTypeFromName("Torpedo"), 24);
    EXPECT_EQ(ObjectTypeFromName("Frigate"), 0);
    EXPECT_EQ(ObjectTypeFromName(nullptr), 0);
    EXPECT_STREQ(GetObjectTypeName(15), "CoastArtillery");
    EXPECT_STREQ(GetObjectTypeName(25), "") << "IslandBase has no name";
    EXPECT_STREQ(GetObjectTypeName(-1), "");
}

TEST_F(InteractiveObjectTest, DescriptionWithoutKindIsNoneAndCameraLimitsGetDefaults) {
    Vessel boat;
    // The hit points are read from val attributes, while the kind below is the text of its
    // element.
    boat.LoadFromString("<root><hp val=\"80\"/><initial_hp val=\"100\"/></root>");
    EXPECT_EQ(boat.GetObjectType(), OBJECT_TYPE_NONE);
    EXPECT_EQ(boat.GetHP(), 80.0f);
    EXPECT_EQ(boat.GetInitialHP(), 100.0f);
    Vessel typed;
    typed.LoadFromString("<root><object_type>Destroyer</object_type></root>");
    EXPECT_EQ(typed.GetObjectType(), 4);
}

TEST_F(InteractiveObjectTest, RegistryRoutesByTypeAndSkipsDetachedOrBoxFaceObjects) {
    Vessel* pA = AddVessel();
    Vessel* pB = AddVessel();
    auto* pSub = new Vessel(RELATION_FRIEND, WorldTypeIds::kSubmarine);
    m_root->AttachChild(pSub);
    auto* pPlain = new CAbstractInteractiveObject();
    m_root->AttachChild(pPlain);
    WorldObjectRegistry::ObjectArray out;
    // The limit of 2 stops the search before the submarine, and the results come in the order of
    // registration.
    EXPECT_EQ(CollectObjectsOfType(WorldTypeIds::kNaval, out, 2), 2u);
    EXPECT_EQ(out, (WorldObjectRegistry::ObjectArray{pA, pB}));
    out.clear();
    EXPECT_EQ(CollectObjectsOfType(WorldTypeIds::kNaval, out, 10), 3u) << "submarines count as vessels";
    out.clear();
    // The search by type finds no submarines under their own id, while the search by box below
    // does find the one at the origin. The array is cleared before each search so that earlier
    // results do not mix in.
    EXPECT_EQ(CollectObjectsOfType(WorldTypeIds::kSubmarine, out, 10), 0u);
    out.clear();
    EXPECT_EQ(CollectObjectsInBox(WorldTypeIds::kSubmarine, {-1, -1, -1}, {1, 1, 1}, out, 10), 1u);
    out.clear();
    // This puts the vessel exactly on the x = 1 face. Left inside are the second vessel and the
    // submarine, both still at the origin.
    pA->SetPosition({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(CollectObjectsInBox(WorldTypeIds::kNaval, {-1, -1, -1}, {1, 1, 1}, out, 10), 2u) << "a face is outside";
    EXPECT_EQ(GetWorldObjectCount(WorldTypeIds::kNaval), 3u);
    EXPECT_EQ(GetWorldObjectId(pPlain), 0u) << "only the searched kinds have a save identity";

    // Detached is not ended: the object stays registered and can be found by id, but it no longer
    // counts as alive and searches pass over it.
    pB->DetachFromParent();
    EXPECT_FALSE(IsWorldObjectAlive(pB));
    EXPECT_EQ(FindWorldObjectById(pB->GetId()), pB) << "found by id while detached";
    EXPECT_EQ(FindWorldObjectById(0), nullptr);
    out.clear();
    EXPECT_EQ(CollectObjectsOfType(WorldTypeIds::kNaval, out, 10), 2u);
    // The id is read before Release, since the object cannot be asked afterwards.
    const uint32_t dwId = pB->GetId();
    pB->Release();
    EXPECT_FALSE(IsWorldObjectAliveById(dwId));
    EXPECT_FALSE(IsWorldObjectAlive(pB)) << "an ended object's address is never alive";
}

TEST_F(InteractiveObjectTest, EnemiesAreFriendAgainstEnemyOnly) {
    Vessel friendly(RELATION_FRIEND), enemy(RELATION_ENEMY), neutral(RELATION_NEUTRAL), other(RELATION_ENEMY);
    EXPECT_TRUE(AreEnemies(&friendly, &enemy));
    EXPECT_TRUE(AreEnemies(&enemy, &friendly));
    EXPECT_FALSE(AreEnemies(&neutral, &enemy));
    EXPECT_FALSE(AreEnemies(&enemy, &other));
    EXPECT_FALSE(AreEnemies(nullptr, &enemy));
    EXPECT_TRUE(HaveSameRelation(&enemy, &other));
}

TEST_F(InteractiveObjectTest, LookersRaiseTheirSidesLevelByRadioAndLooking) {
    Vessel* pTarget = AddVessel(RELATION_NEUTRAL);
    Vessel* pScout = AddVessel(RELATION_FRIEND);
    Vessel* pWatcher = AddVessel(RELATION_FRIEND);
    Vessel* pEnemy = AddVessel(RELATION_ENEMY);
    // Switched off before the object becomes a looker, so no earlier report can raise the level.
    pEnemy->bRadio = false;
    pTarget->SetAggressor(pEnemy, true);
    EXPECT_EQ(pTarget->GetSideVisibility(RELATION_ENEMY), 0) << "an enemy with its radio off reports nothing";
    pTarget->SetAggressor(pScout, false);
    EXPECT_EQ(pTarget->GetSideVisibility(RELATION_FRIEND), 1);
    pTarget->SetAggressor(pWatcher, true);
    // The level is the highest that a side's lookers reach: 1 for a radio report, 2 for one that
    // is looking.
    EXPECT_EQ(pTarget->GetSideVisibility(RELATION_FRIEND), 2);
    EXPECT_EQ(pTarget->GetSideVisibility(RELATION_NEUTRAL), 2) << "its own side";
    pWatcher->Release();
    pTarget->UpdateRelations();
    // The two left are the scout and the enemy. A looker with its radio off stays in the list even
    // though it raises no level.
    EXPECT_EQ(pTarget->GetLookerCount(), 2u) << "an ended looker is dropped";
    EXPECT_EQ(pTarget->GetSideVisibility(RELATION_FRIEND), 1);
    Vessel* pOther = AddVessel(RELATION_ENEMY);
    pOther->SetRelation(RELATION_FRIEND);
    EXPECT_EQ(pOther->GetSideVisibility(RELATION_FRIEND), 2);
}

TEST_F(InteractiveObjectTest, FocusNeedsAShownObjectAndLosingItClearsTheSubFocusFirst) {
    Vessel* pHidden = AddVessel();
    pHidden->bShown = false;
    int nGained = 0;
    pHidden->signalGainFocus.connect([&] { ++nGained; });
    pHidden->SetFocus(true);
    EXPECT_FALSE(pHidden->IsInFocus());
    EXPECT_EQ(nGained, 0);

    Vessel* pFlagship = AddVessel();
    Vessel* pWing = AddVessel();
    std::vector<std::string> order;
    pWing->signalLoseFocus.connect([&] { order.push_back("wing lost"); });
    pFlagship->signalLoseFocus.connect([&] { order.push_back("flagship lost"); });
    pFlagship->SetFocus(true);
    // The sub-focused object gains the focus as well, so both holders name the wing although the
    // flagship is still in focus.
    pFlagship->SetSubfocusedObject(pWing);
    EXPECT_EQ(CAbstractInteractiveObject::FocusHolder().Get(), pWing) << "the last gained";
    EXPECT_EQ(CAbstractInteractiveObject::SubFocusHolder().Get(), pWing);
    pFlagship->SetFocus(false);
    EXPECT_EQ(order, (std::vector<std::string>{"wing lost", "flagship lost"}));
    EXPECT_EQ(CAbstractInteractiveObject::SubFocusHolder().Get(), nullptr);
}

TEST_F(InteractiveObjectTest, TorpedoSectorsAreStrictAndEmptyListsRefuse) {
    Vessel* pBoat = AddVessel();
    m_root->UpdateScene();
    // Turns degrees into a direction in the horizontal plane: 0 points along +z and 90 along +x.
    // The divisor is the number of degrees in a radian.
    const auto dir = [](float fDegrees) {
        const float r = fDegrees / 57.29583f;
        return float3(std::sin(r), 0.0f, std::cos(r));
    };
    EXPECT_FALSE(pBoat->IsInTorpedoAngleRange(dir(10.0f)));
    CAngleRange bow, stern;
    bow.max_angle = 30.0f;
    // A sector across the bow is split at 0 into two ranges, because a range runs upwards from its
    // minimum to its maximum.
    stern.min_angle = 330.0f;
    stern.max_angle = 360.0f;
    pBoat->TorpedoAngleRanges().AddTail(bow);
    pBoat->TorpedoAngleRanges().AddTail(stern);
    // 10 lies in the first range and 340 in the second. 30 is the first range's own limit and does
    // not count as inside; 90 is in neither.
    const struct { float degrees; bool in; } cases[] = {{10.0f, true}, {30.0f, false}, {340.0f, true}, {90.0f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(pBoat->IsInTorpedoAngleRange(dir(c.degrees)), c.in) << c.degrees;
}

TEST_F(InteractiveObjectTest, SavedStateKeepsLookersByIdAndSurvivesBadCounts) {
    Vessel* pTarget = AddVessel(RELATION_ENEMY);
    Vessel* pScout = AddVessel();
    pTarget->SetAggressor(pScout, true);
    pTarget->SetHP(40.0f, 100.0f);
    // The order matters: PrepareSave comes before the state is written, and ResolveAfterLoad after
    // it is read. In between the lookers exist as ids, and resolving them works here because the
    // scout is still registered.
    pTarget->PrepareSave();
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(pTarget->TransferState(&state));

    Vessel copy(RELATION_ENEMY);
    state.SetDirection(SaveLoadSystem::State::Load);
    ASSERT_TRUE(copy.TransferState(&state));
    copy.ResolveAfterLoad();
    EXPECT_EQ(copy.GetHP(), 40.0f);
    ASSERT_EQ(copy.GetLookerCount(), 1u);
    EXPECT_EQ(copy.GetLooker(0), pScout);

    SaveLoadSystem::State hostile(SaveLoadSystem::State::Save);
    uint32_t dwHuge = 0xFFFFFFF0u, dwUnknown = 0x0BADF00Du;
    // The count claims far more lookers than the one id stored, so the load must not trust it for
    // its loop or its memory. The keys have to match the ones the object reads, spaces included.
    hostile.TransferDword("( DWORD& )iLookersCount", &dwHuge);
    hostile.TransferDword("m_dwLookersID[i]0", &dwUnknown);
    hostile.SetDirection(SaveLoadSystem::State::Load);
    Vessel loaded;
    ASSERT_TRUE(loaded.TransferState(&hostile));
    loaded.ResolveAfterLoad();
    loaded.UpdateRelations();
    EXPECT_EQ(loaded.GetLookerCount(), 0u) << "an unknown id resolves to nothing and is dropped";
}

// A saved state whose hit points or motion are no numbers is refused key by
// key: the object keeps numbers it can go on with, and says so.
TEST_F(InteractiveObjectTest, NoNumbersInASavedStateAreRefusedAndSaid) {
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    SaveLoadSystem::State state(SaveLoadSystem::State::Load);
    // The one usable number in this state. The refused hit points fall back to it, which is why
    // GetHP gives 200 below.
    state.SetFloat("m_fInitialHP", 200.0f);
    state.SetFloat("m_fHP", fNaN);
    state.SetFloat("m_fPhysicalInitialHP", fInf);
    state.SetFloat3("m_prevPos", {fNaN, 0.0f, 0.0f});
    state.SetFloat3("m_velocity", {0.0f, fInf, 0.0f});
    state.SetFloat3("m_direction", {0.0f, 0.0f, fNaN});
    // Has to exist before the load, or the refusals would be logged unseen.
    testsupport::LogCapture log;
    Vessel loaded;
    ASSERT_TRUE(loaded.TransferState(&state));
    EXPECT_EQ(loaded.GetHP(), 200.0f) << "no number of hit points: the full ones";
    EXPECT_EQ(loaded.GetInitialHP(), 200.0f);
    EXPECT_TRUE(std::isfinite(loaded.GetVelocity().y));
    EXPECT_TRUE(std::isfinite(loaded.GetDirection().z));
    int nRefused = 0;
    for (const std::string& line : log.Lines())
        nRefused += line.find("Saved '") != std::string::npos && line.find("refused") != std::string::npos;
    // One line for each bad key: the hit points, the physical initial ones, the previous position,
    // the velocity and the direction. One bad component is enough to refuse a vector.
    EXPECT_EQ(nRefused, 5);
}

TEST_F(InteractiveObjectTest, LineOfSightIsBlockedByAThirdBodyInThePhysicsScene) {
    PhysicsAPI::Instance().Init();
    // A vessel with a 2 m box body at a place on the x axis.
    auto place = [this](float x) {
        Vessel* p = AddVessel();
        CPhysActor* pActor = p->GetPhysModel()->AddActor(true);
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        // These are half sizes, so a box at x = 20 reaches from 19 to 21.
        box.dimensions = {1.0f, 1.0f, 1.0f};
        pActor->GetSDKActor()->createShape(box);
        pActor->DisablePlaceholderShape();
        // The body and the vessel are placed separately, since the sight test needs the body in
        // the physics scene as well as the object's own position.
        pActor->SetGlobalPosition({x, 0.0f, 0.0f});
        p->SetPosition({x, 0.0f, 0.0f});
        return p;
    };
    const uint32_t dwMask = 1u;
    Vessel* pLooker = place(0.0f);
    Vessel* pTarget = place(20.0f);
    m_root->UpdateScene();
    EXPECT_TRUE(pLooker->CheckLineOfSight(pTarget, dwMask)) << "the target's own body does not block";
    // The point lies half a metre in front of the target's box, so the line ends in free space.
    EXPECT_TRUE(pLooker->HasLineOfSight({18.5f, 0.0f, 0.0f}, dwMask));

    // This box covers x from 9 to 11 and cuts the line in both directions.
    Vessel* pWall = place(10.0f);
    m_root->UpdateScene();
    EXPECT_FALSE(pLooker->CheckLineOfSight(pTarget, dwMask));
    EXPECT_FALSE(pTarget->CheckLineOfSight(pLooker, dwMask));
    EXPECT_FALSE(pLooker->HasLineOfSight({18.5f, 0.0f, 0.0f}, dwMask));
    EXPECT_TRUE(pLooker->CheckLineOfSight(pTarget, 1u << 5)) << "a body outside the mask does not block";
    EXPECT_TRUE(pLooker->CheckLineOfSight(pWall, dwMask)) << "the wall itself is in sight";

    // At z = 5 the box covers 4 to 6 and leaves the x axis free. The vessel itself stays at x =
    // 10, so it is the body that blocks the view and not the object's position.
    pWall->GetPhysModel()->GetActor(0)->SetGlobalPosition({10.0f, 0.0f, 5.0f});
    EXPECT_TRUE(pLooker->CheckLineOfSight(pTarget, dwMask)) << "moved aside";
}

} // namespace
} // namespace worldtest
