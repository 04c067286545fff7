// The per-frame update of a scene tree of 10,000 objects (a hundred under
// the root, each with 99 children) against the bare work it stands for: a
// flat loop of the same number of float4x3 products. The ratio of the two
// is the cost of the hierarchy's walk.
#include "config/FrameValues.h"
#include "world/CAbstract3DObject.h"
#include "world/CRootObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBranches = 100;
constexpr int kLeavesPerBranch = 99;
constexpr int kObjects = kBranches * (kLeavesPerBranch + 1);

float4x3 BenchLocal(int i)
{
    return MatrixFromAngles(0.01f * float(i), 0.02f, 0.0f, {float(i % 97), 0.0f, float(i / 97)});
}

void BM_TreeUpdate(benchmark::State& state)
{
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    int n = 0;
    for (int b = 0; b < kBranches; ++b) {
        auto* pBranch = new CAbstract3DObject();
        pBranch->SetLocalMatrix(BenchLocal(n++));
        pRoot->AttachChild(pBranch);
        for (int l = 0; l < kLeavesPerBranch; ++l) {
            auto* pLeaf = new CAbstract3DObject();
            pLeaf->SetLocalMatrix(BenchLocal(n++));
            pBranch->AttachChild(pLeaf);
        }
    }
    for (auto _ : state) {
        pRoot->UpdateScene();
        benchmark::DoNotOptimize(pRoot->GetChild(kBranches - 1)->GetWorldMatrixRelative());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    pRoot->Release();
    CurrentFrame().Unbind();
}

void BM_FlatProducts(benchmark::State& state)
{
    std::vector<float4x3> locals, worlds(kObjects);
    std::vector<int> parents;
    for (int i = 0; i < kObjects; ++i) {
        locals.push_back(BenchLocal(i));
        // Branches first, then their leaves: each product reads a finished parent.
        parents.push_back(i < kBranches ? -1 : (i - kBranches) / kLeavesPerBranch);
    }
    const float4x3 root = float4x3::Identity();
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i)
            worlds[size_t(i)] = locals[size_t(i)] * (parents[size_t(i)] < 0 ? root : worlds[size_t(parents[size_t(i)])]);
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_TreeUpdate);
BENCHMARK(BM_FlatProducts);

} // namespace
