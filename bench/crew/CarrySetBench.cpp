// People riding decks between frames: 300 capsules at 60 frames a second
// with four physics sub-steps a frame, each capsule placed at hips x local
// x its carrier on every sub-step. The carry set walks its sorted array of
// entries and poses our physics actors; the reference walks the same people
// looking each one up in a std::unordered_map and poses raw Bullet rigid
// bodies in a Bullet world itself (world transform, interpolation transform
// and the broadphase box, as a kinematic body needs). The ratio shows what
// our actor layer and the entries cost over the plainest Bullet loop.
// Measured optimised (-O3), CPU time on a busy shared machine: a frame of
// four sub-steps 126 us against 131 us for the reference, a ratio of about
// 1.0: the broadphase update dominates both, and the sorted entries cost no
// more than the map's lookups.
#include "crew/HumanCarrySet.h"

#include "core/Matrix.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

class CHumanObject;

namespace {

constexpr int kPeople = 300;
constexpr int kSubSteps = 4;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBoats = 6;

// Only compared, never followed: one address a person.
const CHumanObject* PersonKey(int i)
{
    static char s_marks[kPeople] = {};
    return reinterpret_cast<const CHumanObject*>(&s_marks[i]);
}

float4x3 Hips(int i) { return MatrixFromAngles(0.1f * float(i % 7), 0.0f, 0.0f, float3{0.0f, 1.0f, 0.0f}); }
float4x3 Local(int i) { return MatrixFromAngles(0.0f, 0.0f, 0.0f, float3{float(i % 5) - 2.0f, 0.5f, float(i % 11) - 5.0f}); }

// The boats heave and roll a little every frame.
void MoveBoats(std::vector<float4x3>& boats, int nFrame)
{
    for (int b = 0; b < kBoats; ++b)
        boats[size_t(b)] = MatrixFromAngles(0.3f * float(b), 0.0f, 0.05f * std::sin(0.1f * float(nFrame + b)),
                                            float3{40.0f * float(b), 0.2f * std::sin(0.05f * float(nFrame)), 0.0f});
}

void BM_CarrySetSubSteps(benchmark::State& state)
{
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    std::vector<float4x3> boats(kBoats);
    MoveBoats(boats, 0);
    std::vector<std::unique_ptr<CPhysModel>> models;
    CarrySet& set = CarrySet::GetCarrySet();
    for (int i = 0; i < kPeople; ++i) {
        models.push_back(std::make_unique<CPhysModel>(5));
        CPhysActor* pActor = models.back()->AddActor(true);
        pActor->CreateCapsuleShape(float4x3::Identity(), 0.3f, 1.2f);
        HUMAN_CARRY_ENTRY& entry = set.FindOrInsert(PersonKey(i));
        entry.mxHips = Hips(i);
        entry.mxLocal = Local(i);
        entry.pCarrier = &boats[size_t(i % kBoats)];
        entry.pActor = pActor;
    }
    int nFrame = 0;
    for (auto _ : state) {
        MoveBoats(boats, ++nFrame);
        for (int s = 0; s < kSubSteps; ++s)
            set.OnPhysicsStep(kFrame / kSubSteps);
    }
    state.SetItemsProcessed(state.iterations() * kPeople * kSubSteps);
    CarrySet::Destroy();
    for (auto& pModel : models)
        pModel->Release();
    models.clear();
    PhysicsAPI::DestroyInstance();
}
BENCHMARK(BM_CarrySetSubSteps);

btTransform ToBullet(const float4x3& m)
{
    const btMatrix3x3 basis(m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1], m.m[2][1], m.m[0][2], m.m[1][2],
                            m.m[2][2]);
    return btTransform(basis, btVector3(m.m[3][0], m.m[3][1], m.m[3][2]));
}

struct RawEntry {
    float4x3 mxHips;
    float4x3 mxLocal;
    const float4x3* pCarrier = nullptr;
    btRigidBody* pBody = nullptr;
};

void BM_RawBulletMapSubSteps(benchmark::State& state)
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    btCapsuleShape capsule(0.3f, 1.2f);
    std::vector<float4x3> boats(kBoats);
    MoveBoats(boats, 0);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unordered_map<const CHumanObject*, RawEntry> entries;
    std::vector<const CHumanObject*> people;
    for (int i = 0; i < kPeople; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &capsule);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* pBody = bodies.back().get();
        pBody->setCollisionFlags(pBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(pBody);
        entries[PersonKey(i)] = RawEntry{Hips(i), Local(i), &boats[size_t(i % kBoats)], pBody};
        people.push_back(PersonKey(i));
    }
    int nFrame = 0;
    for (auto _ : state) {
        MoveBoats(boats, ++nFrame);
        for (int s = 0; s < kSubSteps; ++s)
            for (const CHumanObject* pKey : people) {
                const RawEntry& entry = entries.at(pKey);
                const btTransform pose = ToBullet(entry.mxHips * entry.mxLocal * *entry.pCarrier);
                entry.pBody->setWorldTransform(pose);
                entry.pBody->setInterpolationWorldTransform(pose);
                world.updateSingleAabb(entry.pBody);
            }
    }
    state.SetItemsProcessed(state.iterations() * kPeople * kSubSteps);
    for (auto& pBody : bodies)
        world.removeRigidBody(pBody.get());
}
BENCHMARK(BM_RawBulletMapSubSteps);

} // namespace
