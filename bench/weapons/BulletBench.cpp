// Shells in flight. (1) 2000 live shells among 50 hulls, one manager walk an
// iteration (a ray and a ballistic step per shell), against the same rays
// cast straight into a rigid-body collision world with a closest-hit
// callback and the same Euler step: the ratio is what the manager, the
// physics wrapper's ray and the shell's rules cost over the bare rays.
// (2) The pool handing out and taking back 2000 shells against a
// std::vector of shells with a free list of indices.
// Measured (optimised build, loaded machine): the shells 1.11 ms against
// 0.91 ms for the bare rays, about 1.2x; the pool 105 us against 26 us,
// about 4x.
#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "weapons/CBullet.h"
#include "weapons/CBulletManager.h"
#include "world/CRootObject.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

constexpr int kHulls = 50;
constexpr int kShells = 2000;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kHullRadius = 6.0f;
// Shells start afresh after this many steps, before they leave the hulls.
constexpr int kStepsPerFlight = 30;

float3 HullPlace(int i)
{
    return {40.0f * float(i % 10), 5.0f, 40.0f * float(i / 10)};
}

// Shells fly across the hull rows along x, at several heights.
float3 ShellStart(int i)
{
    return {-20.0f, 2.0f + float(i % 7), 40.0f * float(i % 5) + float(i % 13) - 6.0f};
}

const float3 kShellVelocity{300.0f, 0.0f, 0.0f};

// A hull of the same side as every shooter: the shells' rays find it, and
// the target filter lets them through, so every shell flies on.
class Hull : public CAbstractInteractiveObject {
public:
    explicit Hull(const float3& p) : CAbstractInteractiveObject(PhysicsAPI::GROUP_NAVAL)
    {
        CPhysActor* pActor = GetPhysModel()->AddActor(true);
        pActor->CreateSphereShape(float3{}, kHullRadius);
        pActor->SetGlobalPosition(p);
    }
};

// The shooter, listed with the living objects of the sea.
class Shooter : public CAbstractInteractiveObject {
public:
    Shooter() { WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this); }
    ~Shooter() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

class ManagedShells {
public:
    ManagedShells()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pRoot = new CRootObject();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        v.vcOrigin = float3{};
        v.fGameTime = 1.0f;
        for (int i = 0; i < kHulls; ++i) {
            auto* pHull = new Hull(HullPlace(i));
            m_pRoot->AttachChild(pHull);
        }
        PhysicsAPI::Instance().Step(1.0f);
        m_ammo.lifetime = 1000.0f;
        m_ammo.mass = 0.1f;
        m_pShooter = new Shooter();
        m_pRoot->AttachChild(m_pShooter);
        m_pManager = CBulletManager::GetInstance();
    }
    ~ManagedShells()
    {
        m_pRoot->Release();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        PhysicsAPI::DestroyInstance();
    }
    ManagedShells(const ManagedShells&) = delete;
    ManagedShells& operator=(const ManagedShells&) = delete;

    void Restart()
    {
        // Every shell ends at once (lifetime passed), then a new flight.
        CurrentFrame().fGameTime += 2000.0f;
        m_pManager->Update(float4x3::Identity());
        for (int i = 0; i < kShells; ++i) {
            CBullet* pBullet = m_pManager->CreateBullet(m_ammo, ShellStart(i), kShellVelocity, m_ammo.mass,
                                                        CurrentFrame().fGameTime, 0.0f, m_params);
            pBullet->SetShooter(m_pShooter);
            pBullet->EnableTargetFilter(true);
        }
    }
    void Step()
    {
        CurrentFrame().fGameTime += kStep;
        m_pManager->Update(float4x3::Identity());
    }
    uint32_t Live() const { return m_pManager->CountLive(); }

private:
    CRootObject* m_pRoot = nullptr;
    CBulletManager* m_pManager = nullptr;
    Shooter* m_pShooter = nullptr;
    CAmmoTypeManager::AMMO_TTX m_ammo;
    CAmmoTypeManager::AMMO_PARAMS m_params;
};

class RawRays {
public:
    RawRays() : m_dispatcher(&m_config), m_world(&m_dispatcher, &m_broadphase, &m_config), m_shape(kHullRadius)
    {
        for (int i = 0; i < kHulls; ++i) {
            m_objects.push_back(std::make_unique<btCollisionObject>());
            const float3 p = HullPlace(i);
            btTransform pose;
            pose.setIdentity();
            pose.setOrigin(btVector3(p.x, p.y, p.z));
            m_objects.back()->setWorldTransform(pose);
            m_objects.back()->setCollisionShape(&m_shape);
            m_world.addCollisionObject(m_objects.back().get());
        }
        m_world.updateAabbs();
        m_positions.resize(kShells);
        m_velocities.resize(kShells);
    }
    ~RawRays()
    {
        for (auto& pObject : m_objects)
            m_world.removeCollisionObject(pObject.get());
    }
    RawRays(const RawRays&) = delete;
    RawRays& operator=(const RawRays&) = delete;

    void Restart()
    {
        for (int i = 0; i < kShells; ++i) {
            m_positions[size_t(i)] = ShellStart(i);
            m_velocities[size_t(i)] = kShellVelocity;
        }
    }
    void Step()
    {
        for (size_t i = 0; i < m_positions.size(); ++i) {
            float3& p = m_positions[i];
            float3& v = m_velocities[i];
            const float fSpeed = Length(v);
            const float3 d = v * (1.0f / fSpeed);
            const float fLength = fSpeed * kStep + 0.5f;
            const btVector3 from(p.x, p.y, p.z);
            const btVector3 to = from + btVector3(d.x, d.y, d.z) * fLength;
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            m_world.rayTest(from, to, closest);
            benchmark::DoNotOptimize(closest.m_closestHitFraction);
            v.y -= 9.8f * kStep;
            p = p + v * kStep;
        }
    }
    uint32_t Live() const { return uint32_t(m_positions.size()); }

private:
    btDefaultCollisionConfiguration m_config;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btCollisionWorld m_world;
    btSphereShape m_shape;
    std::vector<std::unique_ptr<btCollisionObject>> m_objects;
    std::vector<float3> m_positions;
    std::vector<float3> m_velocities;
};

template <class Scene>
void FlyShells(benchmark::State& state)
{
    Scene scene;
    scene.Restart();
    int nStep = 0;
    for (auto _ : state) {
        if (++nStep > kStepsPerFlight) {
            state.PauseTiming();
            scene.Restart();
            nStep = 1;
            state.ResumeTiming();
        }
        scene.Step();
    }
    if (scene.Live() != uint32_t(kShells))
        state.SkipWithError("shells ended early");
    state.SetItemsProcessed(state.iterations() * kShells);
}

void BM_ShellsAmongHulls(benchmark::State& state)
{
    FlyShells<ManagedShells>(state);
}

void BM_RawRaysAmongHulls(benchmark::State& state)
{
    FlyShells<RawRays>(state);
}

// The pool: 2000 shells handed out, then all taken back by one walk after
// their lifetime (no physics scene: their rays find nothing).
void BM_ShellPool(benchmark::State& state)
{
    PhysicsAPI::DestroyInstance();
    auto* pRoot = new CRootObject();
    FrameValues& v = CurrentFrame();
    v.Unbind();
    v.bInLogic = true;
    v.Bind(*pRoot);
    v.fGameTime = 1.0f;
    CBulletManager* pManager = CBulletManager::GetInstance();
    CAmmoTypeManager::AMMO_TTX ammo;
    ammo.lifetime = 0.5f;
    const CAmmoTypeManager::AMMO_PARAMS params;
    for (auto _ : state) {
        for (int i = 0; i < kShells; ++i)
            benchmark::DoNotOptimize(pManager->CreateBullet(ammo, float3{0.0f, 100.0f, 0.0f}, kShellVelocity, 0.1f,
                                                            v.fGameTime, 0.0f, params));
        v.fGameTime += 1.0f;
        pManager->Update(float4x3::Identity());
    }
    state.SetItemsProcessed(state.iterations() * kShells);
    pRoot->Release();
    v.Unbind();
    v.bInLogic = false;
    PhysicsAPI::DestroyInstance();
}

// The reference: shells in a std::vector, reused through a free list of
// indices, each launched, stepped once past its lifetime and freed.
struct PlainShell {
    float3 p;
    float3 v;
    float fExpiry = 0.0f;
    float fLast = 0.0f;
    CAmmoTypeManager::AMMO_PARAMS params;
    bool bLive = false;
};

void BM_VectorWithFreeList(benchmark::State& state)
{
    std::vector<PlainShell> shells;
    std::vector<int> freeList;
    std::vector<int> live;
    const CAmmoTypeManager::AMMO_PARAMS params;
    float fTime = 1.0f;
    for (auto _ : state) {
        for (int i = 0; i < kShells; ++i) {
            int n = 0;
            if (freeList.empty()) {
                shells.emplace_back();
                n = int(shells.size()) - 1;
            } else {
                n = freeList.back();
                freeList.pop_back();
            }
            PlainShell& s = shells[size_t(n)];
            s.p = float3{0.0f, 100.0f, 0.0f};
            s.v = kShellVelocity;
            s.fExpiry = fTime + 0.5f;
            s.fLast = fTime;
            s.params = params;
            s.bLive = true;
            live.push_back(n);
        }
        fTime += 1.0f;
        for (int n : live) {
            PlainShell& s = shells[size_t(n)];
            const float fStep = fTime - s.fLast;
            s.fLast = fTime;
            s.v.y -= 9.8f * fStep;
            s.p = s.p + s.v * fStep;
            if (fTime > s.fExpiry) {
                s.bLive = false;
                freeList.push_back(n);
            }
        }
        live.clear();
        benchmark::DoNotOptimize(shells.data());
    }
    state.SetItemsProcessed(state.iterations() * kShells);
}

} // namespace

BENCHMARK(BM_ShellsAmongHulls);
BENCHMARK(BM_RawRaysAmongHulls);
BENCHMARK(BM_ShellPool);
BENCHMARK(BM_VectorWithFreeList);
