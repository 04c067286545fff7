// The buoyancy step of 200 drift mines (each mine's pre-step slot: its pose,
// four cube centres, four water heights, four forces) against the bare 800
// water-height samples at the same points. The ratio is what the mine adds
// to the sampling of the sea that it cannot do without.
// Measured (optimised build, loaded machine): 31 us against 3.2 us, about
// 10x: each mine also poses its cubes, weighs their submerged volume and
// pushes its body.
#include "config/FrameValues.h"
#include "core/Matrix.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "water/WaterObject.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CDriftMine.h"
#include "world/CRootObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMines = 200;
constexpr float kStep = 1.0f / 60.0f;

class MineField {
public:
    MineField()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pRoot = new CRootObject();
        m_pRoot->Resume();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        m_pWater = std::make_unique<CWaterObject>();
        CWaterObject::SetCurrent(m_pWater.get());
        m_pWater->Init();
        const CAmmoTypeManager::AMMO_TTX& ammo = CAmmoTypeManager::GetInstance()->GetAmmoType("Drift_Mine");
        for (int i = 0; i < kMines; ++i) {
            const float3 p{7.0f * float(i % 20), -0.1f * float(i % 3), 7.0f * float(i / 20)};
            m_mines.push_back(new CDriftMine(ammo, p, float3{0.0f, 0.0f, 1.0f}, float3{}, float3{}, 0.8f, 100.0f, -1.0f));
        }
        PhysicsAPI::Instance().Step(1.0f);
        // The cube centres in the world, where the reference samples the sea.
        for (CDriftMine* pMine : m_mines) {
            const float4x3 mPose = pMine->GetActor()->GetGlobalPoseSDK();
            for (const CDriftMine::BuoyancyCube& cube : pMine->GetCubes())
                m_points.push_back(TransformPoint(cube.vcCentre, mPose));
        }
    }
    ~MineField()
    {
        m_pRoot->Release();
        CWaterObject::SetCurrent(nullptr);
        m_pWater.reset();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        PhysicsAPI::DestroyInstance();
    }
    MineField(const MineField&) = delete;
    MineField& operator=(const MineField&) = delete;

    void Buoyancy()
    {
        for (CDriftMine* pMine : m_mines)
            pMine->ApplyBuoyancy(pMine->GetActor(), kStep);
    }
    float Samples() const
    {
        float fSum = 0.0f;
        for (const float3& p : m_points)
            fSum += m_pWater->GetWaterHeight(p.x, p.z) - p.y;
        return fSum;
    }

private:
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CWaterObject> m_pWater;
    std::vector<CDriftMine*> m_mines;
    std::vector<float3> m_points;
};

void BM_MineBuoyancyStep(benchmark::State& state)
{
    MineField field;
    for (auto _ : state)
        field.Buoyancy();
    state.SetItemsProcessed(state.iterations() * kMines);
}
BENCHMARK(BM_MineBuoyancyStep);

void BM_BareWaterHeightSamples(benchmark::State& state)
{
    MineField field;
    for (auto _ : state)
        benchmark::DoNotOptimize(field.Samples());
    state.SetItemsProcessed(state.iterations() * kMines);
}
BENCHMARK(BM_BareWaterHeightSamples);

} // namespace
