// The shell pool: its lists, growth by half, last-freed-first-used reuse,
// the walk that never steps a shell born during it, the live count, the
// end with the mission's scene, and the launcher of shell classes.
#include "weapons/CBullet.h"
#include "weapons/CBulletManager.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include "config/FrameValues.h"
#include "physics/PhysicsAPI.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Runs a callback when the scene update reaches it (as a shell's child).
class Hook : public CAbstract3DObject {
public:
    // The callback runs inside the parent's own update, so code placed here executes in the middle
    // of the manager's walk.
    explicit Hook(std::function<void()> fn) : m_fn(std::move(fn)) {}
    bool Update(const float4x3&) override
    {
        m_fn();
        return true;
    }

private:
    std::function<void()> m_fn;
};

// A vessel-like shooter, listed with the living objects of the sea.
class Shooter : public CAbstractInteractiveObject {
public:
    // Registration and removal are paired with the object's life, so the registry does not keep a
    // pointer to a destroyed shooter.
    Shooter() { WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this); }
    ~Shooter() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

class BulletManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pRoot = new CRootObject();
        FrameValues& v = CurrentFrame();
        // The frame values are global and outlive a test, so the old binding is dropped before the
        // new root is bound.
        v.Unbind();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        v.fGameTime = 1.0f;
        v.vcOrigin = float3{};
        m_ammo.lifetime = 5.0f;
        m_ammo.mass = 0.1f;
    }
    void TearDown() override
    {
        // The root goes first because the manager and its shells end with it, and physics is
        // destroyed only after that.
        m_pRoot->Release();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        PhysicsAPI::DestroyInstance();
    }
    // A shell high above the sea, level, with a lifetime from now.
    CBullet* Shell(CBulletManager& manager, float fLifetime = 5.0f)
    {
        // The lifetime is written into the shared ammunition record just before the launch. Tests
        // that mix lifetimes rely on each shell keeping the value it was created with, since the
        // next call overwrites this field.
        m_ammo.lifetime = fLifetime;
        return manager.CreateBullet(m_ammo, float3{0.0f, 5000.0f, 0.0f}, float3{0.0f, 0.0f, 100.0f}, 0.1f,
                                    CurrentFrame().fGameTime, 0.0f, CAmmoTypeManager::AMMO_PARAMS());
    }
    void Tick(CBulletManager& manager, float fStep)
    {
        // The clock moves before the walk, and only the game time changes, not the frame's step. A
        // shell launched at 1.0 with speed 100 is therefore expected at z 50 after a tick of 0.5.
        CurrentFrame().fGameTime += fStep;
        manager.Update(float4x3::Identity());
    }
    static void ExpectConsistent(const CBulletManager& manager)
    {
        // The static counter is checked against this manager's live list, then both lists against
        // the pool size, so an entry lost by both lists shows up as a sum that is too small.
        EXPECT_EQ(int32_t(manager.CountLive()), CBulletManager::GetLiveBulletCount());
        EXPECT_EQ(manager.CountLive() + manager.CountFree(), manager.GetPoolSize());
    }

    CRootObject* m_pRoot = nullptr;
    CAmmoTypeManager::AMMO_TTX m_ammo;
};

// Growth happens on demand, when a shell is asked for and the free list is empty. The sizes go
// 1024, then 1024 + 512 = 1536, then 1536 + 768 = 2304.
TEST_F(BulletManagerTest, TheThousandAndTwentyFifthShellGrowsThePoolByHalfWithTheNewOnesFreeInOrder)
{
    CBulletManager* pManager = CBulletManager::GetInstance();
    EXPECT_EQ(pManager->GetParent(), m_pRoot);
    ASSERT_EQ(pManager->GetPoolSize(), 1024u);
    EXPECT_EQ(pManager->GetFreeHead(), 0);
    // An index of -1 marks an empty list, for the live and the free head alike.
    EXPECT_EQ(pManager->GetLiveHead(), -1);
    for (uint32_t i = 0; i < 1024; ++i)
        EXPECT_EQ(Shell(*pManager)->GetPoolIndex(), int32_t(i));
    // Using up the last entry does not grow the pool yet; the next request does.
    EXPECT_EQ(pManager->GetFreeHead(), -1);
    CBullet* pExtra = Shell(*pManager);
    EXPECT_EQ(pManager->GetPoolSize(), 1536u);
    EXPECT_EQ(pExtra->GetPoolIndex(), 1024);
    for (int32_t i = 1025; i < 1536; ++i)
        EXPECT_EQ(Shell(*pManager)->GetPoolIndex(), i) << "the new entries are free in index order";
    // Entries 0 to 1535 are all live by now, so this request causes the second growth and takes
    // the first new entry, 1536.
    Shell(*pManager);
    EXPECT_EQ(pManager->GetPoolSize(), 2304u);
    EXPECT_EQ(pManager->GetLiveHead(), 1536) << "the newest shell heads the live list";
    ExpectConsistent(*pManager);
}

// Odd shells live 0.5 and even ones 5.0, so after one tick of 1.0 shells 1, 3 and 5 have ended.
// Removing several neighbours of the live list in one walk must not make the walk skip any of
// them.
TEST_F(BulletManagerTest, ShellsEndingInOneFrameAreAllTakenBackAndTheLastFreedIsReusedFirst)
{
    CBulletManager* pManager = CBulletManager::GetInstance();
    std::vector<CBullet*> shells;
    for (int i = 0; i < 6; ++i)
        shells.push_back(Shell(*pManager, i % 2 ? 0.5f : 5.0f));
    Tick(*pManager, 1.0f);
    EXPECT_EQ(pManager->CountLive(), 3u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pManager->IsLive(shells[size_t(i)]), i % 2 == 0) << i;
    // The walk goes from the newest to the oldest: shell 1 is freed last.
    EXPECT_EQ(Shell(*pManager), shells[1]);
    // The free list works as a stack. The walk freed 5, then 3, then 1, so they come back as 1, 3,
    // 5, and only then is the untouched entry 6 used.
    EXPECT_EQ(Shell(*pManager), shells[3]);
    EXPECT_EQ(Shell(*pManager), shells[5]);
    EXPECT_EQ(Shell(*pManager)->GetPoolIndex(), 6);
    ExpectConsistent(*pManager);
}

TEST_F(BulletManagerTest, AShellBornDuringTheWalkHeadsTheListAndIsNotSteppedInIt)
{
    CBulletManager* pManager = CBulletManager::GetInstance();
    CBullet* pFirst = Shell(*pManager);
    CBullet* pBorn = nullptr;
    // The hook runs while the manager is stepping pFirst, so the new shell enters the live list
    // during the walk. The null check limits this to one birth, because the hook runs again in the
    // second tick.
    pFirst->AttachChild(new Hook([&] {
        if (!pBorn)
            pBorn = Shell(*pManager);
    }));
    Tick(*pManager, 0.5f);
    ASSERT_NE(pBorn, nullptr);
    // Heading the list puts the newcomer behind the walk's current position, which is why the walk
    // does not reach it.
    EXPECT_EQ(pManager->GetLiveHead(), pBorn->GetPoolIndex());
    EXPECT_FLOAT_EQ(pBorn->GetBulletPosition().z, 0.0f) << "not moved in the walk it was born in";
    EXPECT_FLOAT_EQ(pFirst->GetBulletPosition().z, 50.0f);
    Tick(*pManager, 0.5f);
    // The newcomer was launched at the already advanced time of 1.5, so its first real step covers
    // 0.5 at speed 100.
    EXPECT_FLOAT_EQ(pBorn->GetBulletPosition().z, 50.0f);
    ExpectConsistent(*pManager);
}

TEST_F(BulletManagerTest, RandomLaunchesAndEndingsKeepTheLiveCountEqualToTheLiveList)
{
    CBulletManager* pManager = CBulletManager::GetInstance();
    // The fixed seed gives the same random sequence on each run, so a failure can be repeated with
    // the same library.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> launches(0, 120);
    std::uniform_real_distribution<float> lifetimes(0.05f, 2.0f);
    // Two hundred steps of 1/30 make about 6.7 seconds, longer than the longest lifetime of 2.0.
    // With 60 launches a frame on average and a mean life of about 31 frames, roughly 1800 shells
    // are live at once, which forces growth.
    for (int frame = 0; frame < 200; ++frame) {
        for (int n = launches(random); n > 0; --n)
            Shell(*pManager, lifetimes(random));
        Tick(*pManager, 1.0f / 30.0f);
        ExpectConsistent(*pManager);
        // The checks in the helper do not stop the test by themselves, so the loop leaves at the
        // first bad frame instead of repeating the same failure.
        if (HasFailure())
            return;
    }
    EXPECT_GT(pManager->GetPoolSize(), 1024u) << "the run needed more than the first pool";
}

// The manager is a child of the scene's root, so releasing the root with ten shells in flight has
// to end the instance and also reset the static count, which would otherwise carry over.
TEST_F(BulletManagerTest, TheScenesEndEndsItsManagerAndTheNextOneStartsIdle)
{
    CBulletManager* pOld = CBulletManager::GetInstance();
    for (int i = 0; i < 10; ++i)
        Shell(*pOld);
    EXPECT_EQ(CBulletManager::GetLiveBulletCount(), 10);
    m_pRoot->Release();
    EXPECT_FALSE(CBulletManager::HasInstance());
    EXPECT_EQ(CBulletManager::GetLiveBulletCount(), 0) << "the shells of an ended scene count no more";
    // The member must point at a live root again, because TearDown releases whatever it holds.
    m_pRoot = new CRootObject();
    CurrentFrame().Bind(*m_pRoot);
    CBulletManager* pNew = CBulletManager::GetInstance();
    EXPECT_EQ(pNew->GetParent(), m_pRoot);
    EXPECT_EQ(pNew->GetPoolSize(), 1024u);
    EXPECT_EQ(pNew->CountFree(), 1024u);
    EXPECT_EQ(pNew->GetLiveHead(), -1);
}

// Records the launcher's choices for shells: class 2 never carries the
// filter or the target, and a pooled shell forgets those of its last flight.
TEST_F(BulletManagerTest, TheLauncherMakesShellsOfBothClassesWithTheirShooterSideAndFilter)
{
    WeaponProjectileLaunchers launchers;
    auto& shooter = *new Shooter();
    m_pRoot->AttachChild(&shooter);
    shooter.SetRelation(RELATION_ENEMY);
    auto& target = *new Shooter();
    m_pRoot->AttachChild(&target);
    ProjectileLaunch launch;
    // The launch refers to the fixture's record, so the lifetime set further down still applies to
    // these launches.
    launch.pAmmo = &m_ammo;
    launch.vcPosition = float3{0.0f, 5000.0f, 0.0f};
    launch.vcVelocity = float3{0.0f, 0.0f, 300.0f};
    launch.fTime = CurrentFrame().fGameTime;
    launch.fMass = 0.1f;
    launch.pShooter = &shooter;
    launch.pTarget = &target;
    launch.bTargetFilter = true;
    launch.fFlownOffset = 0.0f;
    // bFilter is what the launch asks for; bFiltered and bTarget are what the shell must report.
    // The second row reuses the entry of the first, so a filter or target left over from that
    // flight would fail it.
    struct Case {
        uint32_t dwClass;
        bool bFilter;
        bool bFiltered;
        bool bTarget;
    } cases[] = {{CAmmoTypeManager::kShell, true, true, true},
                 {CAmmoTypeManager::kAirBurst, true, false, false},
                 {CAmmoTypeManager::kShell, false, false, true}};
    // Shorter than the tick of 0.1 below, so one walk ends each shell and frees its entry for the
    // next case.
    m_ammo.lifetime = 0.05f;
    CBulletManager* pManager = CBulletManager::GetInstance();
    for (const Case& c : cases) {
        launch.bTargetFilter = c.bFilter;
        auto* pBullet = dynamic_cast<CBullet*>(launchers.Launch(c.dwClass, launch));
        ASSERT_NE(pBullet, nullptr) << c.dwClass;
        // The launch time was taken once before the loop, so later rounds are already past their
        // lifetime here. They still count as live, because a shell ends only in a walk.
        EXPECT_TRUE(pManager->IsLive(pBullet));
        EXPECT_EQ(pBullet->GetRelation(), RELATION_ENEMY);
        EXPECT_EQ(pBullet->GetOwner(), &shooter);
        EXPECT_EQ(pBullet->IsTargetFilterOn(), c.bFiltered) << c.dwClass;
        EXPECT_EQ(pBullet->GetTarget() == &target, c.bTarget) << c.dwClass;
        // Ends in the next step; the next case reuses the same pool entry.
        Tick(*pManager, 0.1f);
        EXPECT_FALSE(pManager->IsLive(pBullet));
    }
    EXPECT_EQ(launchers.Launch(CAmmoTypeManager::kAirBomb + 1, launch), nullptr) << "a class nobody makes";
}

} // namespace
