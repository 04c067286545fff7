#include "config/FrameValues.h"
#include "view/CParticleEmitter.h"
#include "view/CPointLight.h"
#include "view/ParticleSystem.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>
#include <tbb/task_group.h>

#include <atomic>
#include <memory>

namespace {

// A manager whose pre-step works on its own data only, as the particle task's does.
class CountingManager : public CParticleManager {
public:
    using CParticleManager::CParticleManager;
    void PreStep() override { m_nSteps.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> m_nSteps{0};
};

class CountingSystem : public ParticleSystem {
protected:
    std::unique_ptr<CParticleManager> MakeManager(int32_t nKind) override
    {
        return std::make_unique<CountingManager>(this, nKind, nullptr, false);
    }
};

} // namespace

// The multicore tick: the particle pre-step on a worker while the main thread
// runs the light pass and the scene; the post-step after the join.
TEST(ParticleSystemThread, PreStepOnAWorkerBesideTheMainThread)
{
    CurrentFrame().Unbind();
    CurrentFrame().bInLogic = true;
    CRootObject* pRoot = new CRootObject();
    CurrentFrame().pRoot = pRoot;
    auto* pLight = new CPointLight();
    pRoot->AttachChild(pLight);
    pLight->Enable();
    ParticleEffectDesc effect;
    effect.particles.AddNew()->type = ParticleDesc::MESH;
    CountingSystem system;
    CParticleEmitter* pEmitter = system.CreateEmitter(pRoot, &effect, 0);
    pRoot->AttachChild(pEmitter);
    ParticleSystem::CameraList cameras;
    tbb::task_group group;
    for (int frame = 0; frame < 50; ++frame) {
        group.run([&system] { system.PreStep(); });
        pRoot->ApplyLights();
        pRoot->Update(float4x3::Identity());
        group.wait();
        system.Update();
        system.PostStep(cameras);
    }
    auto* pManager = static_cast<CountingManager*>(system.GetManager(ParticleDesc::MESH));
    EXPECT_EQ(pManager->m_nSteps.load(), 50);
    EXPECT_EQ(pRoot->GetLights().GetSize(), 1u);
    CurrentFrame().pRoot = nullptr;
    pRoot->Release();
    system.ReleaseAll();
    CurrentFrame().Unbind();
}

namespace {

// Spawns n particles of the emitter's first layer at the time.
void SpawnThreadParticles(ParticleSystem& system, CParticleEmitter& emitter, int n, float fTime)
{
    for (int i = 0; i < n; ++i)
        system.Spawn(emitter, ParticleSpawn{0, fTime, float3{float(i), 0.0f, 0.0f}});
}

} // namespace

// The particle task moves one effect's particles while the main thread
// spawns and kills particles of the same layer in another: the layer's live
// count stays exact.
TEST(ParticleSimulationThread, MotionOnATaskBesideSpawnsAndKills)
{
    CurrentFrame().Unbind();
    CurrentFrame().bInLogic = true;
    CurrentFrame().fGameTime = 1.0f;
    CurrentFrame().vcOrigin = float3{};
    ParticleEffectDesc effect;
    ParticleDesc& layer = *effect.particles.AddNew();
    layer.type = ParticleDesc::BILLBOARD;
    layer.behaviour = ParticleDesc::ENABLED;
    layer.life_time.AddKey(0.0f, 1000.0f);
    layer.gravity.y.AddKey(0.0f, -1.0f);
    layer.UpdateBehaviourFlags();
    ParticleSystem system;
    std::unique_ptr<CParticleEmitter> pMoved(system.CreateEmitter(nullptr, &effect, 0));
    std::unique_ptr<CParticleEmitter> pSpawning(system.CreateEmitter(nullptr, &effect, 0));
    SpawnThreadParticles(system, *pMoved, 200, 1.0f);
    ParticleSystem::CameraList cameras;
    system.PostStep(cameras);
    ParticleStream& spawningStream = pSpawning->GetBinding()->m_streams.GetHead()->value;
    CParticleManager& manager = *system.GetManager(ParticleDesc::BILLBOARD);
    tbb::task_group group;
    int nKilled = 0;
    for (int frame = 0; frame < 20; ++frame) {
        CurrentFrame().fGameTime = 1.0f + 0.05f * float(frame + 1);
        system.PostStep(cameras);
        // The spawning instance's stream is not simulated until the next
        // post-step: spawns and kills below touch only its records.
        ASSERT_EQ(spawningStream.nLiveBatches, 0);
        group.run([&system] { system.PreStep(); });
        SpawnThreadParticles(system, *pSpawning, 10, CurrentFrame().fGameTime);
        ParticleFrame late;
        late.fTime = 5000.0f;
        for (ParticleBatch& batch : spawningStream.batches)
            if (batch.dwInUse != 0 && batch.pBlock) {
                for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i)
                    nKilled += batch.pBlock->particles[i].bAlive;
                manager.UpdateBatch(spawningStream, batch, late);
                manager.ReleaseBatch(spawningStream, batch);
                batch = ParticleBatch{};
            }
        spawningStream.TrimSlots();
        group.wait();
    }
    EXPECT_EQ(nKilled, 200);
    EXPECT_EQ(layer.live_count.Get(), 200);
    ParticleStream& movedStream = pMoved->GetBinding()->m_streams.GetHead()->value;
    const Particle& first = movedStream.batches[0].pBlock->particles[0];
    EXPECT_NEAR(first.fLastTime, 2.0f, 1e-4f);
    EXPECT_LT(first.vcPosition.y, 0.0f);
    pMoved.reset();
    pSpawning.reset();
    system.ReleaseAll();
    EXPECT_EQ(layer.live_count.Get(), 0);
    CurrentFrame().Unbind();
}
