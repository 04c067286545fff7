// The lock-on substitution's land test of a scripted curve: a sphere of
// radius 50 against a coast of land boxes among moving vessels, through the
// camera's query against the bare Bullet contact test of the same sphere.
// Read the pair as a ratio.
#include "core/Logger.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Scene.h"
#include "view/CameraCollisionQueries.h"
#include "view/PolicyTracker.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

namespace {

// 40 land boxes along the coast and 200 vessels on the water beside it.
class CoastScene {
public:
    CoastScene()
    {
        Logger::Instance().SetThreshold(Logger::Critical);
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        rigid::Scene& scene = *PhysicsAPI::Instance().GetScene();
        for (int i = 0; i < 40; ++i)
            Add(scene, PhysicsAPI::GROUP_LAND, {float(i) * 100.0f, 0.0f, 0.0f}, {40.0f, 20.0f, 40.0f}, false);
        for (int i = 0; i < 200; ++i)
            Add(scene, PhysicsAPI::GROUP_NAVAL, {float(i % 40) * 100.0f, 0.0f, 150.0f + float(i / 40) * 60.0f},
                {5.0f, 3.0f, 20.0f}, true);
    }
    ~CoastScene() { PhysicsAPI::DestroyInstance(); }
    CoastScene(const CoastScene&) = delete;
    CoastScene& operator=(const CoastScene&) = delete;

    // A point within 50 of land every other time.
    static float3 Centre(size_t i) { return {float(i % 40) * 100.0f, 0.0f, (i & 1) ? 75.0f : 200.0f}; }

private:
    static void Add(rigid::Scene& scene, int nGroup, const rigid::Vec3& at, const rigid::Vec3& half, bool bDynamic)
    {
        static const rigid::BodyDesc s_body;
        rigid::ActorDesc actor;
        actor.globalPose.t = at;
        actor.body = bDynamic ? &s_body : nullptr;
        actor.density = bDynamic ? 1.0f : 0.0f;
        actor.group = nGroup;
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        box.dimensions = half;
        box.group = nGroup;
        actor.shapes.push_back(box);
        scene.createActor(actor);
    }
};

// Stops at the first contact of any shape: the bare cost of the test.
struct FirstContact : btCollisionWorld::ContactResultCallback {
    bool needsCollision(btBroadphaseProxy*) const override { return !m_bFound; }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        m_bFound = true;
        return 0;
    }
    bool m_bFound = false;
};

void BM_SubstitutionSphereOverlap(benchmark::State& state)
{
    CoastScene coast;
    CameraCollisionQueries& queries = CameraCollisionQueries::Current();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(queries.OverlapsSphere(CoastScene::Centre(i++), 50.0f, kCameraGroundMask));
}
BENCHMARK(BM_SubstitutionSphereOverlap);

void BM_RawBulletSphereContactTest(benchmark::State& state)
{
    CoastScene coast;
    btCollisionWorld& world = PhysicsAPI::Instance().GetScene()->bulletWorld();
    btSphereShape sphere(50.0f);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    size_t i = 0;
    for (auto _ : state) {
        const float3 c = CoastScene::Centre(i++);
        query.getWorldTransform().setOrigin(btVector3(c.x, c.y, c.z));
        FirstContact result;
        world.contactTest(&query, result);
        benchmark::DoNotOptimize(result.m_bFound);
    }
}
BENCHMARK(BM_RawBulletSphereContactTest);

} // namespace
