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
