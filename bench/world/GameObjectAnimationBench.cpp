// 200 game objects of 60 nodes, each playing a looping two-second animation
// of every node, updated as one frame, against the bare work it stands for:
// a flat loop that slerps and lerps the same number of node poses between
// two keys and composes their matrices. The ratio is the cost of the key
// search, the track list and the node hierarchy.
#include "config/FrameValues.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kAnimatedObjects = 200;
constexpr int kAnimatedNodes = 60;

float4x3 AnimationBenchPose(int nNode, float fAngle)
{
    return MatrixFromAngles(fAngle + 0.01f * float(nNode), 0.1f, 0.0f, {0.0f, 0.5f, 0.0f});
}

// A chain of 60 nodes, posed at three keys.
CSceneObject* MakeAnimationBenchMesh()
{
    XMesh mesh;
    mesh.m_Hierarchy.m_sName = "root";
    XHierarchy* pParent = &mesh.m_Hierarchy;
    for (int i = 0; i < kAnimatedNodes; ++i) {
        pParent = pParent->m_aChildren.AddNew();
        pParent->m_sName = ("n" + std::to_string(i)).c_str();
    }
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = "sway";
    for (const float fTime : {0.0f, 1.0f, 2.0f}) {
        XKey& key = *anim.m_aKeys.AddNew();
        key.m_fTime = fTime;
        for (int i = 0; i < kAnimatedNodes; ++i) {
            XTransform& pose = *key.m_aTransforms.AddNew();
            pose.m_sName = ("n" + std::to_string(i)).c_str();
            pose.m_mxTransform = float4x4(AnimationBenchPose(i, 0.3f * fTime));
        }
    }
    return CSceneObject::Create(mesh, nullptr, false);
}

void BM_GameObjectAnimation(benchmark::State& state)
{
    FrameValues& frame = CurrentFrame();
    frame.bInLogic = true;
    frame.fGameTime = 0.0f;
    CSceneObject* pMesh = MakeAnimationBenchMesh();
    std::vector<CGameObject*> objects;
    for (int i = 0; i < kAnimatedObjects; ++i) {
        // One shared mesh; the registry is cleared at the end, whatever the counts.
        auto* pObject = new CGameObject(pMesh);
        pObject->PlayAnimation(PlayAnimationDesc{0.01f * float(i), 0.0f, 1, 0, "sway", -1});
        objects.push_back(pObject);
    }
    for (auto _ : state) {
        frame.fGameTime += 0.0167f;
        for (CGameObject* pObject : objects)
            pObject->Update(float4x3::Identity());
        benchmark::DoNotOptimize(objects.back()->GetNodeObjects().GetData());
    }
    state.SetItemsProcessed(state.iterations() * kAnimatedObjects * kAnimatedNodes);
    for (CGameObject* pObject : objects)
        pObject->Release();
    ClearSceneObjectRegistry();
    frame.Unbind();
    frame.bInLogic = false;
}

void BM_FlatSlerpAndLerp(benchmark::State& state)
{
    const size_t nPoses = size_t(kAnimatedObjects) * kAnimatedNodes;
    std::vector<DecomposedTransform> lower(nPoses), upper(nPoses);
    for (size_t i = 0; i < nPoses; ++i) {
        DecomposeTransform(AnimationBenchPose(int(i % kAnimatedNodes), 0.0f), lower[i]);
        DecomposeTransform(AnimationBenchPose(int(i % kAnimatedNodes), 0.3f), upper[i]);
    }
    std::vector<float4x3> out(nPoses);
    float f = 0.0f;
    for (auto _ : state) {
        f = f < 0.99f ? f + 0.0167f : 0.0f;
        for (size_t i = 0; i < nPoses; ++i) {
            const float4x3 local = InterpolateTransform(lower[i], upper[i], f).ToMatrix();
            out[i] = i % kAnimatedNodes == 0 ? local : local * out[i - 1];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(nPoses));
}

BENCHMARK(BM_GameObjectAnimation);
BENCHMARK(BM_FlatSlerpAndLerp);

} // namespace
