// A frame of 100 seen people: each body's channel mix (a looping walk posed
// at its position) and the commit of two face weights into its blend-shape
// slots, against the plainest way to get the same poses: sampling the walk
// straight into each body's node matrices (the quaternion slerp and the
// matrix build the mix comes down to), without channels or faces.
// The ratio mix / raw sampling is what to watch: the channel bookkeeping,
// the pose blend and the face's slot commit on top of the sampling.
// Measured (optimised build, loaded machine): 64 us against 46 us, about
// 1.4x.
//
// Needs a display (run under Xvfb) and a built tree for the body mesh and
// its effects.
#include "crew/CHumanMesh.h"
#include "crew/IHumanMeshOwner.h"

#include "BenchGraphics.h"

#include "config/FrameValues.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBodies = 100;

class SeenPerson : public CAbstract3DObject, public IHumanMeshOwner {
public:
    bool IsVisible() const override { return true; }
};

// A crowd of people each walking at its own phase.
struct Crowd {
    SeenPerson* pPeople = new SeenPerson();
    std::vector<CHumanMesh*> bodies;
    int nWalk = -1;
    int nFace = -1;

    Crowd()
    {
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().fStep = 1.0f / 60.0f;
        for (int i = 0; i < kBodies; ++i) {
            auto* pBody = new CHumanMesh(GetSceneObject("HUMANS/Meshes/body.vq"), CHumanMesh::kMainBody);
            pPeople->AttachChild(pBody);
            pBody->StartChannel(0, "walk", -1, HumanAnimChannel::kLoop, 1.0f - 0.01f * float(i), 1.0f, 0.0f);
            bodies.push_back(pBody);
        }
        nWalk = bodies.front()->GetMesh()->FindAnimation("walk");
        nFace = bodies.front()->GetMesh()->FindAnimation("face_shapes");
    }
    ~Crowd()
    {
        pPeople->Release();
        ClearSceneObjectRegistry();
    }
};

void BM_MixAndFace(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    Crowd crowd;
    BLEND_WEIGHT face[2] = {{crowd.nFace, 0, 0.0f}, {crowd.nFace, 1, 0.0f}};
    for (auto _ : state) {
        CurrentFrame().fGameTime += CurrentFrame().fStep;
        face[0].fWeight = face[0].fWeight > 0.9f ? 0.0f : face[0].fWeight + 0.05f;
        face[1].fWeight = 1.0f - face[0].fWeight;
        for (CHumanMesh* pBody : crowd.bodies) {
            pBody->MixChannels();
            pBody->SetBlendShapes(face, 2);
        }
        benchmark::DoNotOptimize(crowd.bodies.back()->GetNodeLocals().GetData());
    }
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_MixAndFace)->Unit(benchmark::kMicrosecond);

void BM_RawSampling(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    Crowd crowd;
    std::vector<ARRAY<float4x3>> poses(kBodies);
    const CSceneObject& mesh = *crowd.bodies.front()->GetMesh();
    for (auto _ : state) {
        CurrentFrame().fGameTime += CurrentFrame().fStep;
        for (int i = 0; i < kBodies; ++i) {
            const float fPosition = std::fmod(CurrentFrame().fGameTime - 1.0f + 0.01f * float(i), 1.0f);
            mesh.SampleAnimation(crowd.nWalk, poses[size_t(i)], fPosition, nullptr);
        }
        benchmark::DoNotOptimize(poses.back().GetData());
    }
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_RawSampling)->Unit(benchmark::kMicrosecond);

} // namespace
