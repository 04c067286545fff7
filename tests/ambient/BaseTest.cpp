// Shore bases: the parts their description makes, the damage and death of
// formal parts, the centre, and the choice of targets by battle behaviour.
#include "ai/CAttackControl.h"
#include "ambient/CBase.h"
#include "ambient/CBaseFormalComponent.h"
#include "ambient/CBaseMesh.h"
#include "ambient/CCustomBaseObject.h"
#include "naval/CNavalObject.h"
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "platform/os/Random.h"
#include "springs/CFlagVQ.h"
#include "weapons/CWeaponObject.h"
#include "world/BurningEffect.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A base whose size the test chooses instead of its meshes.
class SizedBase : public CBase {
public:
    // The ranking of targets weighs distance against the base's size, so a fixed 100 gives the
    // priority tests known numbers without loading a mesh.
    float GetBoundingRadius() const override { return fRadius; }
    float fRadius = 100.0f;
};

// A registered vessel standing where the test puts it.
class TestShip : public CAbstractInteractiveObject {
public:
    // The constructor registers the raw pointer and the destructor takes it out again, so a ship
    // released in the middle of a test leaves no dangling entry under kSea for the next choice of
    // targets. The side must be given here because it decides whether a base takes the ship as a
    // target.
    TestShip(int32_t nSide, const float3& p)
    {
        m_pTypeId = WorldTypeIds::kNaval;
        SetRelation(nSide);
        SetPosition(p);
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    }
    ~TestShip() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

// Unlike TestShip it joins no registry: it serves as a direct argument to AttackTypeFor, where its
// type id is what marks it as an aircraft.
class TestPlane : public CAbstractInteractiveObject {
public:
    TestPlane() { m_pTypeId = WorldTypeIds::kAirPlane; }
};

// A bullet that hits hard enough to take any part's hit points.
class TestBullet : public CAbstractInteractiveObject, public IBulletHit {
public:
    // No shooter stands behind the hit, so the damage tests involve no attacker.
    CAbstract3DObject* GetShooter() const override { return nullptr; }
    float GetAmmoMass() const override { return 10.0f; }
    float3 GetVelocity() const override { return {0.0f, 0.0f, 800.0f}; }
    void SetArmorFactor(float) override {}
    float GetArmorFactor() const override { return 1.0f; }
};

// The n-th part of the base's list.
CInteractiveObjectComponent* Part(const CBase& base, uint32_t n)
{
    // The index is compared before it is lowered: for n = 1 the first part sees 1 and is passed
    // over, the second sees 0 and is returned. An index past the end falls through to the null
    // below, which callers turn into a failed assertion through dynamic_cast.
    for (CInteractiveObjectComponent* pPart : base.GetComponents())
        if (n-- == 0)
            return pPart;
    return nullptr;
}

// Scene for one base at the origin. No frame loop runs here: time moves when a test calls Step,
// and ChooseTargets may be called directly to skip the wait of the timer. Tests that loop over
// cases release their own bases and ships, since a ship left registered would be a candidate in
// the next case.
class BaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed keeps the random draws the same from run to run, whatever test ran before.
        os::Random::Seed(7);
        // The frame values outlive a single test, so any earlier binding is dropped before the new
        // root exists.
        CurrentFrame().Unbind();
        // Objects join the scene at once, as inside the frame's logic.
        CurrentFrame().bInLogic = true;
        m_pRoot = new CRootObject();
        // The scene's origin and clock are the root's.
        CurrentFrame().Bind(*m_pRoot);
    }
    void TearDown() override
    {
        // The root is released while the frame is still bound to it, so objects that go with it
        // can still read the frame. Unbinding afterwards leaves no reference to the released root
        // for the next test.
        m_pRoot->Release();
        CurrentFrame().Unbind();
    }
    // Builds a base from the XML elements in sBody, which are wrapped in a root element here; an
    // empty body gives a base without parts. A parse error is reported by EXPECT and does not stop
    // the test. T lets a test ask for another base class than SizedBase.
    template <class T = SizedBase>
    T* Load(const std::string& sBody)
    {
        auto* pBase = new T();
        const std::string sText = "<?xml version=\"1.0\"?><root>" + sBody + "</root>";
        XmlDocument doc;
        EXPECT_TRUE(doc.ParseText(sText.c_str()));
        // The description has to be read before the base is attached, because attaching runs the
        // first update at once and that update should already see the parts.
        pBase->LoadXml(doc);
        m_pRoot->AttachChild(pBase);
        return pBase;
    }
    // The base stands at the origin and the ship on the x axis, so x is also the distance between
    // them.
    TestShip* Ship(int32_t nSide, float x)
    {
        auto* pShip = new TestShip(nSide, float3{x, 0.0f, 0.0f});
        m_pRoot->AttachChild(pShip);
        return pShip;
    }
    // One frame of the base alone, with a step of the test's choosing.
    static void Step(CBase& base, float fStep)
    {
        // Both the step and the game clock move on, so timers that add up steps and code that
        // compares times agree.
        CurrentFrame().fStep = fStep;
        CurrentFrame().fGameTime += fStep;
        // The scene matrix shifts world positions by the negated origin, which makes them relative
        // to the scene's origin.
        float4x3 mScene = float4x3::Identity();
        mScene.SetTranslation(-CurrentFrame().vcOrigin);
        base.Update(mScene);
    }
    // A gun of the kind on the base, reaching that far.
    CWeaponObject* Arm(CBase& base, CAbstract3DObject::TypeId pGunType, NAI::AttackType eRow, float fReach)
    {
        // The gun becomes a child of the root, not of the base; the base knows it through its
        // attack control alone. The row passed to AddWeapon is the one that later decides which
        // orders and accuracy factors concern it.
        auto* pGun = new CWeaponObject(pGunType);
        m_pRoot->AttachChild(pGun);
        pGun->SetBaseEffectiveDistance(fReach);
        base.GetAttackControl()->AddWeapon(pGun, eRow);
        return pGun;
    }
    static std::vector<float> Priorities(const CBase& base)
    {
        std::vector<float> out;
        for (const CBase::Candidate& c : base.GetCandidates())
            out.push_back(c.fPriority);
        return out;
    }

    CRootObject* m_pRoot = nullptr;
};

TEST_F(BaseTest, PartsAreMadeByClassNameInAnyCase)
{
    CBase* pBase = Load("<component><clsid>Formal_Component</clsid><name>depot</name><locator>ln_depot</locator>"
                        "<hp val=\"50\"/></component>"
                        "<component><clsid>BUILDING</clsid><name>hut</name>"
                        "<mesh_file_name>no/such/hut.vq</mesh_file_name></component>"
                        "<component><clsid>mesh</clsid><name>wall</name><location_idx val=\"2\"/></component>"
                        "<component><clsid>custom_object</clsid><name>c</name></component>"
                        "<component><clsid>watchtower</clsid><name>unknown</name></component>");
    // Five components are described but four are made: the unknown class "watchtower" is dropped
    // without failing the load, and the parts before it keep their order.
    ASSERT_EQ(pBase->GetComponents().GetSize(), 4u);
    auto* pFormal = dynamic_cast<CBaseFormalComponent*>(Part(*pBase, 0));
    ASSERT_NE(pFormal, nullptr);
    EXPECT_TRUE(pFormal->IsFormal());
    EXPECT_TRUE(pFormal->IsActive());
    // This part gives no location_idx and ends up with 1, while the wall below states 2 and keeps
    // it.
    EXPECT_EQ(pFormal->GetHostIndex(), 1);
    // A mesh file that the game data lacks makes no mesh and no child.
    auto* pHut = dynamic_cast<CBaseMesh*>(Part(*pBase, 1));
    ASSERT_NE(pHut, nullptr);
    EXPECT_EQ(pHut->GetMeshObject(), nullptr);
    EXPECT_EQ(pHut->GetChildCount(), 0u);
    EXPECT_EQ(Part(*pBase, 2)->GetHostIndex(), 2);
    EXPECT_EQ(Part(*pBase, 2)->GetTypeId(), CBaseMesh::TYPEID);
    EXPECT_EQ(pBase->GetObjectType(), CBase::kObjectTypeIslandBase);
    EXPECT_EQ(GetWorldObjectCount(WorldTypeIds::kBase), 1u);
}

TEST_F(BaseTest, OnlyFlagClassNamesMakeACustomObject)
{
    const struct {
        const char* pszClass;
        bool bFlag;
    } cases[] = {{"FLAG", true}, {"flagVQ", true}, {"flag", true}, {"banner", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszClass);
        CBase* pBase = Load(std::string("<component><clsid>custom_object</clsid><name>f</name><custom_object><clsid>") +
                            c.pszClass + "</clsid></custom_object></component>");
        // The part itself is made even for "banner"; what depends on the inner class name is
        // whether it holds a flag. The cast gives null both for a missing object and for one of
        // another class.
        auto* pCustom = dynamic_cast<CCustomBaseObject*>(Part(*pBase, 0));
        ASSERT_NE(pCustom, nullptr);
        EXPECT_EQ(dynamic_cast<CFlagVQ*>(pCustom->GetCustomObject()) != nullptr, c.bFlag);
        pBase->Release();
    }
}

TEST_F(BaseTest, AFormalPartBroughtToZeroBurnsAndDiesOnceNeverBelowZero)
{
    CBase* pBase = Load("<component><clsid>formal_component</clsid><name>depot</name><hp val=\"1\"/>"
                        "<initial_hp val=\"1\"/></component>"
                        "<component><clsid>formal_component</clsid><name>store</name><hp val=\"1\"/>"
                        "<initial_hp val=\"1\"/></component>");
    auto* pDepot = dynamic_cast<CBaseFormalComponent*>(Part(*pBase, 0));
    ASSERT_NE(pDepot, nullptr);
    int nDeaths = 0;
    pDepot->signalDeath.connect([&] { ++nDeaths; });
    // Despite its name the value is the share still alive, not the damage done: 1.0 with both
    // parts live and 0.5 once one of the two is dead.
    EXPECT_FLOAT_EQ(pBase->GetDamageProc(), 1.0f);
    TestBullet bullet;
    pDepot->OnBulletHit(&bullet, {});
    EXPECT_EQ(pDepot->GetHP(), 0.0f);
    EXPECT_TRUE(pDepot->IsDead());
    EXPECT_FLOAT_EQ(pDepot->GetBurning()->GetIntensity(), 100.0f);
    // The second hit strikes a part already dead. It must neither push the hit points under zero
    // nor raise signalDeath again, or listeners would count one death twice.
    pDepot->OnBulletHit(&bullet, {});
    EXPECT_EQ(pDepot->GetHP(), 0.0f);
    EXPECT_EQ(nDeaths, 1);
    // One of two active parts is dead.
    EXPECT_FLOAT_EQ(pBase->GetDamageProc(), 0.5f);
}

TEST_F(BaseTest, ABaseWithoutWeaponsSettlesInItsFirstUpdateAndKeepsItsCentre)
{
    // Attached, the base runs its first update at once.
    CBase* pBase = Load("");
    pBase->FixCentreFromLocators();
    EXPECT_TRUE(pBase->AreWeaponsSettled());
    // With neither weapons nor locator nodes there is nothing to average, so a further update
    // after the centre was fixed must leave it at the origin with a zero radius.
    Step(*pBase, 0.1f);
    EXPECT_EQ(pBase->GetBaseRadius(), 0.0f);
    EXPECT_EQ(pBase->GetPosition(), (float3{0.0f, 0.0f, 0.0f}));
}

TEST_F(BaseTest, AttackEnemyRanksShipsByDistanceAgainstTheBaseSize)
{
    CBase* pBase = Load("");
    // The far ship is registered first, so the expected order can come from ranking and not from
    // the order of registration. The friend at 50 is nearer than both and must still be left out.
    TestShip* pFar = Ship(RELATION_ENEMY, 1000.0f);
    TestShip* pNear = Ship(RELATION_ENEMY, 100.0f);
    Ship(RELATION_FRIEND, 50.0f);
    pBase->ChooseTargets();
    ASSERT_EQ(pBase->GetCandidates().size(), 2u);
    EXPECT_EQ(pBase->GetCandidates()[0].pTarget, pNear);
    EXPECT_EQ(pBase->GetCandidates()[1].pTarget, pFar);
    // Both values fit 20 * r / (r + d) with the radius r = 100: at d = 100 that is 2000 / 200 =
    // 10, and at d = 1000 it is 2000 / 1100 = 1.818.
    EXPECT_FLOAT_EQ(Priorities(*pBase)[0], 10.0f);
    EXPECT_NEAR(Priorities(*pBase)[1], 1.818f, 0.001f);
}

TEST_F(BaseTest, OrdersTakeTheirModeFromBehaviourAndWhoTheShipIs)
{
    // The same enemy ship plays each role in turn. A ship the behaviour singles out, the script's
    // target or the last attacker under ReturnAttack, gets mode 2; a plain enemy under AttackEnemy
    // gets 1. Sleep still yields an order, but with mode 0, which differs from the -1 rows where
    // no order exists.
    enum Who { Plain, ScriptTarget, Attacker };
    const struct {
        int32_t eBehavior;
        Who who;
        int32_t nMode; // -1: no order
    } cases[] = {
        {CBase::BehaviorAttackEnemy, Plain, 1},         {CBase::BehaviorAttackEnemy, ScriptTarget, 2},
        {CBase::BehaviorAttackEnemy, Attacker, 1},      {CBase::BehaviorReturnAttack, Attacker, 2},
        {CBase::BehaviorReturnAttack, Plain, -1},       {CBase::BehaviorAttackTarget, ScriptTarget, 2},
        {CBase::BehaviorAttackTarget, Attacker, -1},    {CBase::BehaviorSleep, Plain, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "behaviour " << c.eBehavior << " who " << c.who);
        CBase* pBase = Load("");
        // A candidate becomes an order when a weapon can reach it, so the base needs a gun; 3000
        // puts the ship at 50 well within reach and leaves the mode as the one thing tested.
        Arm(*pBase, CWeaponObject::TYPEID_HEAVY_GUN, NAI::AttackHeavyGun, 3000.0f);
        TestShip* pShip = Ship(RELATION_ENEMY, 50.0f);
        pBase->SetBattleBehavior(c.eBehavior);
        if (c.who == ScriptTarget)
            pBase->SetScriptTarget(pShip);
        if (c.who == Attacker)
            pBase->SetLastAttacker(pShip);
        pBase->ChooseTargets();
        const auto& orders = pBase->GetOrders();
        if (c.nMode < 0) {
            EXPECT_TRUE(orders.empty());
        } else {
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0].pTarget, pShip);
            EXPECT_EQ(orders[0].nMode, c.nMode);
        }
        // The base goes before the ship it may hold as script target or last attacker, and both go
        // before the next case so that it starts with an empty sea.
        pBase->Release();
        pShip->Release();
    }
}

// Only what the base's weapons may fire at and reach becomes an order:
// light guns never fire at a transport, and no gun reaches past its
// effective distance. Aircraft are taken by a base with light or flak guns.
TEST_F(BaseTest, OrdersGoOnlyToTargetsTheWeaponsMayFireAtAndReach)
{
    constexpr int32_t kTransport = 7;
    const struct {
        CAbstract3DObject::TypeId pGun;
        NAI::AttackType eRow;
        int32_t nShipKind;
        float fDistance;
        bool bOrdered;
        bool bTakesAircraft;
    } cases[] = {
        {CWeaponObject::TYPEID_LIGHT_GUN, NAI::AttackLightGun, kTransport, 200.0f, false, true},
        {CWeaponObject::TYPEID_LIGHT_GUN, NAI::AttackLightGun, 0, 200.0f, true, true},
        // Within the rows' reach round the base, beyond the gun's.
        {CWeaponObject::TYPEID_LIGHT_GUN, NAI::AttackLightGun, 0, 300.0f, false, true},
        {CWeaponObject::TYPEID_FLAK_GUN, NAI::AttackFlakGun, 0, 200.0f, true, true},
        {CWeaponObject::TYPEID_HEAVY_GUN, NAI::AttackHeavyGun, kTransport, 200.0f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.eRow << ", ship kind " << c.nShipKind << " at " << c.fDistance);
        CBase* pBase = Load("");
        // The reach of 250 lies between the distances used: ships at 200 are inside it, the one at
        // 300 is outside.
        Arm(*pBase, c.pGun, c.eRow, 250.0f);
        TestShip* pShip = Ship(RELATION_ENEMY, c.fDistance);
        pShip->SetObjectType(c.nShipKind);
        pBase->ChooseTargets();
        // The ship is a candidate in every row, even where no order follows. Kind and reach are
        // thus checked between the candidates and the orders, not while ships are collected.
        ASSERT_EQ(pBase->GetCandidates().size(), 1u) << "every ship in the box is a candidate";
        EXPECT_EQ(pBase->GetOrders().size(), c.bOrdered ? 1u : 0u);
        EXPECT_EQ(pBase->GetAttackControl()->AllowsAirTargets(), c.bTakesAircraft);
        pBase->Release();
        pShip->Release();
    }
}

TEST_F(BaseTest, TheAttackTypeComesFromTheNavalKindNearOrFarAndFlakForAircraft)
{
    CBase* pBase = Load("");
    // Far is beyond twice the reach of the near type.
    CNavalObject ship;
    TestPlane plane;
    CAbstractInteractiveObject rock;
    // The naval kind indexes the near and far tables, so it is checked against their expected size
    // before the writes below.
    const auto nKind = static_cast<uint32_t>(ship.GetNavalType());
    ASSERT_LT(nKind, 8u);
    // The near and far entries get different types so that the result shows which table was read.
    // Distance 0 must give the rocket, and 1.0e7 lies beyond twice its reach and gives the bomb.
    // The plain object has no type id set and gets no attack type at all.
    pBase->AttackTypes().near[nKind] = NAI::AttackRocket;
    pBase->AttackTypes().far[nKind] = NAI::AttackBomb;
    const struct {
        const CAbstractInteractiveObject* pTarget;
        float fDistance;
        NAI::AttackType eType;
    } cases[] = {{&ship, 0.0f, NAI::AttackRocket}, {&ship, 1.0e7f, NAI::AttackBomb},
                 {&plane, 10.0f, NAI::AttackFlakGun}, {&rock, 0.0f, NAI::AttackNone}};
    for (const auto& c : cases)
        EXPECT_EQ(pBase->AttackTypeFor(*c.pTarget, c.fDistance), c.eType) << c.fDistance;
}

TEST_F(BaseTest, ANeutralBaseCollectsNothing)
{
    CBase* pBase = Load("");
    pBase->SetRelation(RELATION_NEUTRAL);
    // One ship of each side stands close by, so an empty list cannot be explained by distance or
    // by a single side being ignored.
    Ship(RELATION_ENEMY, 100.0f);
    Ship(RELATION_FRIEND, 100.0f);
    pBase->ChooseTargets();
    EXPECT_TRUE(pBase->GetCandidates().empty());
}

TEST_F(BaseTest, TargetsAreChosenEveryThreeSecondsAndAgainAfterARelease)
{
    CBase* pBase = Load("");
    TestShip* pFirst = Ship(RELATION_ENEMY, 100.0f);
    // The timer stands at 2.9 s after this step, just short of the limit. The next 0.2 s brings it
    // to 3.1 s, which triggers the choice and resets it to 0 rather than carrying the spare 0.1 s
    // over.
    Step(*pBase, 2.9f);
    EXPECT_TRUE(pBase->GetCandidates().empty());
    Step(*pBase, 0.2f);
    ASSERT_EQ(pBase->GetCandidates().size(), 1u);
    EXPECT_EQ(pBase->GetRetargetTimer(), 0.0f);
    // Releasing a candidate must take it off the list at once, as the pointer would dangle
    // otherwise. The timer is set to its full value too, so the next update chooses again even
    // though its step is a mere 0.1 s.
    pFirst->Release();
    EXPECT_TRUE(pBase->GetCandidates().empty());
    EXPECT_EQ(pBase->GetRetargetTimer(), CBase::kRetargetSeconds);
    TestShip* pNext = Ship(RELATION_ENEMY, 200.0f);
    Step(*pBase, 0.1f);
    ASSERT_EQ(pBase->GetCandidates().size(), 1u);
    EXPECT_EQ(pBase->GetCandidates()[0].pTarget, pNext);
}

TEST_F(BaseTest, BehaviourNoneNeverChoosesTargets)
{
    CBase* pBase = Load("");
    pBase->SetBattleBehavior(CBase::BehaviorNone);
    Ship(RELATION_ENEMY, 100.0f);
    // Eight steps of 0.5 s make 4 s, past the three seconds after which another behaviour would
    // have chosen.
    for (int i = 0; i < 8; ++i)
        Step(*pBase, 0.5f);
    EXPECT_TRUE(pBase->GetCandidates().empty());
    EXPECT_EQ(pBase->GetAttackControl()->GetBattleBehavior(), 0);
}

// The script's accuracy factor reaches the accuracy of the row's weapons for
// the named kind (or every kind) and leaves their reach alone.
TEST_F(BaseTest, TheAccuracyFactorSetsTheRowsAccuracyNotItsReach)
{
    CBase* pBase = Load("");
    auto* pHeavy = new CWeaponObject(CWeaponObject::TYPEID_HEAVY_GUN);
    auto* pLight = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
    m_pRoot->AttachChild(pHeavy);
    m_pRoot->AttachChild(pLight);
    NAI::CAttackControl& control = *pBase->GetAttackControl();
    pHeavy->SetBaseEffectiveDistance(3000.0f);
    control.AddWeapon(pHeavy, NAI::AttackHeavyGun);
    control.AddWeapon(pLight, NAI::AttackLightGun);
    // The reach is read before any factor is set, to be compared with the value afterwards.
    const float fReach = pHeavy->getEffectiveDistance();
    pBase->SetAIWeaponAccuracyFactor(NAI::AttackHeavyGun, 0.5f, 4);
    EXPECT_FLOAT_EQ(pHeavy->GetAccuracyFactor(4), 0.5f);
    EXPECT_FLOAT_EQ(pHeavy->GetAccuracyFactor(3), 1.0f) << "only the named kind";
    EXPECT_FLOAT_EQ(pLight->GetAccuracyFactor(4), 1.0f) << "only the named row";
    EXPECT_FLOAT_EQ(pHeavy->getEffectiveDistance(), fReach);
    // Row AttackAll and kind 0 stand for every row and every kind. The new factor replaces the old
    // one: the heavy gun had 0.5 for kind 4 and must now give 0.25, not the product 0.125.
    pBase->SetAIWeaponAccuracyFactor(NAI::AttackAll, 0.25f, 0);
    for (CWeaponObject* pWeapon : {pHeavy, pLight})
        for (int32_t nKind : {1, 4, 25})
            EXPECT_FLOAT_EQ(pWeapon->GetAccuracyFactor(nKind), 0.25f) << nKind;
}

// The rock's generated meshes: the depot's box spans x -24..-20 and the
// store's 20..24 round their nodes at height 42 (boxes of size 2).
const char kRockParts[] =
    "<main_mesh>ENVIRONMENTS/ISLANDS/Rock/base_main.vq</main_mesh>"
    "<locations_mesh>ENVIRONMENTS/ISLANDS/Rock/base_locations.vq</locations_mesh>"
    "<component><clsid>formal_component</clsid><name>depot</name><locator>ln_depot</locator>"
    "<hp val=\"10\"/></component>"
    "<component><clsid>formal_component</clsid><name>store</name><locator>ln_store</locator>"
    "<hp val=\"10\"/></component>"
    "<component><clsid>formal_component</clsid><name>loose</name><locator>smoke</locator></component>";

TEST_F(BaseTest, TheCentreIsTheMeanOfThePartsOnLocatorNodes)
{
    // "smoke" is not a locator node: only the depot and the store count.
    CBase* pBase = Load(kRockParts);
    ASSERT_NE(pBase->GetLocationsMesh(), nullptr);
    // The depot's box is centred on x = -22 and the store's on 22, so their mean is 0 at the
    // common height of 42. Fixing the centre then moves the base's own position there.
    EXPECT_NEAR(pBase->GetCentre().x, 0.0f, 1e-4f);
    EXPECT_NEAR(pBase->GetCentre().y, 42.0f, 1e-4f);
    pBase->FixCentreFromLocators();
    EXPECT_TRUE(pBase->IsCentreFixed());
    EXPECT_NEAR(pBase->GetPosition().y, 42.0f, 1e-3f);
}

TEST_F(BaseTest, AHitGoesToTheNearerLivePartUnlessTheCoinPicksTheLaterOne)
{
    CBase* pBase = Load(kRockParts);
    auto* pDepot = Part(*pBase, 0);
    auto* pStore = Part(*pBase, 1);
    // The store is tried first (the list runs backwards), then the depot
    // with a draw of its own; from the store's side the depot is 50 away.
    const struct {
        // Start and direction along the x axis, at the height of the boxes. From x = 30 going
        // down, the store is entered at 24 after 6 units and the depot at -20 after 50; from -30
        // going up, the depot is entered at -24 after 6.
        float x, dx;
        bool bStoreDead;
    } shots[] = {{30.0f, -1.0f, false}, {-30.0f, 1.0f, false}, {30.0f, -1.0f, true}};
    for (const auto& shot : shots) {
        for (uint32_t seed = 1; seed < 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "from x " << shot.x << " seed " << seed);
            // The draws are replayed to foresee the result: the first belongs to the store and is
            // thrown away, the second is the depot's coin. This relies on FindHitComponent taking
            // one draw for each part in that order, even when the store is dead.
            os::Random::Seed(seed);
            os::Random::Next();
            const bool bCoin = float(os::Random::Next()) / float(os::Random::kMax) > 0.5f;
            // The flag is written for every shot, so the state left by an earlier one does not
            // carry over.
            pStore->SetDead(shot.bStoreDead);
            // Seeding again rewinds the generator, so the call below gets the same two draws that
            // were just looked at.
            os::Random::Seed(seed);
            float3 vcEntry{};
            CInteractiveObjectComponent* pHit =
                pBase->FindHitComponent({shot.x, 42.0f, 0.0f}, {shot.dx, 0.0f, 0.0f}, 2.0f, vcEntry);
            if (shot.dx > 0.0f) {
                // From the depot's side it is the nearer entry, whatever the coin.
                EXPECT_EQ(pHit, pDepot);
                EXPECT_NEAR(vcEntry.x, -24.0f, 1e-3f);
            } else if (shot.bStoreDead) {
                // A dead store is not returned, yet the depot behind it is hit only when its coin
                // comes up; otherwise the shot finds no part.
                EXPECT_EQ(pHit, bCoin ? pDepot : nullptr);
            } else {
                // With both parts live the store is found first. A coin above 0.5 lets the later
                // depot take the hit although it is farther, and the entry point must then be the
                // depot's face at -20 instead of the store's at 24.
                EXPECT_EQ(pHit, bCoin ? pDepot : pStore);
                EXPECT_NEAR(vcEntry.x, bCoin ? -20.0f : 24.0f, 1e-3f);
            }
        }
    }
}

} // namespace
