// The ambient groups' two costly paths against the least the same work
// could cost:
// - drawing 1,000 members of one mesh through their mesh entry (one draw
//   per member and subset, each with its own world transform) against one
//   instanced draw of the same boxes straight on GL;
// - one physics step of 1,000 floating things, each pushed by its two
//   buoyancy points, drag and righting torque from its step handler,
//   against the same forces applied in a loop to bare bodies of the
//   rigid-body world underneath, then its step.
// Needs a display (run under Xvfb) and a built tree.
// Measured (optimised build under Xvfb with software GL, loaded machine):
// drawing about 4.5x the instanced draw (3.1 ms against 0.69 ms for 1,000
// boxes: a draw call and a world transform per member); the floating
// things' step about 1.6x to 2x the raw world (0.92 ms against 0.47 to
// 0.60 ms: the step signal per actor and the interpolated pose reads).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include "../view/BenchGraphics.h"

#include "ambient/CGR_FloaThings.h"
#include "ambient/CGR_GeneralManager.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/API3DEffect.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "view/RenderListDraw.h"
#include "world/RenderList.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kMembers = 1000;
constexpr int kSide = 32;
constexpr float kSpacing = 2.0f;

// Sees the whole grid from above.
class GridCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    RenderList* GetRenderList() override { return &list; }
    static float4x4 ViewProjection()
    {
        float4x4 m;
        m.m[0][0] = 1.0f / 40.0f;
        m.m[2][1] = 1.0f / 40.0f;
        m.m[1][2] = 1.0f / 100.0f;
        m.m[3][0] = -0.8f;
        m.m[3][1] = -0.8f;
        m.m[3][2] = 0.5f;
        m.m[3][3] = 1.0f;
        return m;
    }
    RenderList list;
};

float3 GridPoint(int i)
{
    return {kSpacing * float(i % kSide), 0.0f, kSpacing * float(i / kSide)};
}

void BM_DrawThousandMembersOfOneMesh(benchmark::State& state)
{
    BenchGraphics* pGraphics = BenchGraphics::Get();
    if (!pGraphics) {
        state.SkipWithError("no display");
        return;
    }
    const float4x4 viewProj = GridCamera::ViewProjection();
    pGraphics->Api().GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
    CGR_GeneralManager::SpawnGroup({}, kMembers, 0.0f, 0.0f, {}, "FRAGMENTS", "F", "box_part.vq");
    CGR_GeneralManager& manager = CGR_GeneralManager::Instance();
    CGR_AbstractGeneral::Group* pGroup = manager.FindGroup("F");
    if (!pGroup || pGroup->members.size() != size_t(kMembers)) {
        state.SkipWithError("the box part did not load");
        return;
    }
    for (int i = 0; i < kMembers; ++i)
        pGroup->members[size_t(i)]->m_mxDraw = MatrixFromAngles(0.0f, 0.0f, 0.0f, GridPoint(i));
    GridCamera camera;
    for (auto _ : state) {
        manager.AddToRenderCycle(camera, 1, 0);
        camera.list.Sort();
        DrawRenderList(camera.list, camera);
        camera.list.Reset();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
    manager.Release();
}
BENCHMARK(BM_DrawThousandMembersOfOneMesh)->Unit(benchmark::kMicrosecond);

GLuint CompileProgram()
{
    const char* pszVertex = "#version 330 core\n"
                            "layout(location = 0) in vec3 p;\n"
                            "layout(location = 1) in vec3 o;\n"
                            "uniform mat4 vp;\n"
                            "void main() { gl_Position = vec4(p + o, 1.0) * vp; }\n";
    const char* pszFragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.6, 0.5, 0.4, 1.0); }\n";
    const GLuint program = glCreateProgram();
    for (const auto& [kind, pszText] : {std::pair{GLenum(GL_VERTEX_SHADER), pszVertex},
                                        std::pair{GLenum(GL_FRAGMENT_SHADER), pszFragment}}) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &pszText, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// The same boxes (the part mesh's 0.8 cube, 12 triangles) in one instanced
// draw with a bare shader: the least a draw of these members could cost.
void BM_InstancedDrawOfTheSameBoxesOnGl(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<float> corners;
    const float h = 0.4f;
    const int faces[6][4][3] = {{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}},
                                {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
                                {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}};
    for (const auto& face : faces)
        for (const int k : {0, 1, 2, 0, 2, 3})
            for (int c = 0; c < 3; ++c)
                corners.push_back(h * float(face[k][c]));
    std::vector<float> offsets;
    for (int i = 0; i < kMembers; ++i) {
        const float3 p = GridPoint(i);
        offsets.insert(offsets.end(), {p.x, p.y, p.z});
    }
    GLuint vao = 0, buffers[2] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(offsets.size() * sizeof(float)), offsets.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribDivisor(1, 1);
    const GLuint program = CompileProgram();
    glUseProgram(program);
    const float4x4 viewProj = GridCamera::ViewProjection();
    glUniformMatrix4fv(glGetUniformLocation(program, "vp"), 1, GL_TRUE, &viewProj.m[0][0]);
    for (auto _ : state) {
        glDrawArraysInstanced(GL_TRIANGLES, 0, 36, kMembers);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteProgram(program);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_InstancedDrawOfTheSameBoxesOnGl)->Unit(benchmark::kMicrosecond);

// The floating things' record: two buoyancy points half a metre above and
// below, buoyancy 0.5 each, drags 0.9 and 0.98, waterline offset 0.3.
constexpr float kBuoyancy = 0.5f;

void BM_FloatingThingsStep(benchmark::State& state)
{
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    CGR_GeneralManager::SpawnGroup({0.0f, 0.0f, 0.0f}, kMembers, 120.0f, 0.0f, {"BOX", {}, 0.0f}, "FLOAT", "B",
                                   "box_part.vq");
    CGR_AbstractGeneral::Group* pGroup = CGR_GeneralManager::Instance().FindGroup("B");
    if (!pGroup || pGroup->members.size() != size_t(kMembers)) {
        state.SkipWithError("the box part did not load");
        return;
    }
    PhysicsAPI& api = PhysicsAPI::Instance();
    float fTime = 1.0f;
    api.Step(fTime);
    for (auto _ : state) {
        fTime += api.GetStep();
        api.Step(fTime);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
    CGR_GeneralManager::Instance().Release();
    PhysicsAPI::DestroyInstance();
}
BENCHMARK(BM_FloatingThingsStep)->Unit(benchmark::kMicrosecond);

void BM_RawBulletBuoyancyStep(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity({0.0f, -9.81f, 0.0f});
    btSphereShape sphere(0.8f);
    btVector3 inertia;
    sphere.calculateLocalInertia(2.0f * kBuoyancy, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    for (int i = 0; i < kMembers; ++i) {
        const float3 p = GridPoint(i) * 3.0f;
        motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(),
                                                                             btVector3(p.x, -2.0f, p.z))));
        bodies.push_back(std::make_unique<btRigidBody>(2.0f * kBuoyancy, motions.back().get(), &sphere, inertia));
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
    }
    const float fStep = 1.0f / 60.0f;
    for (auto _ : state) {
        for (const std::unique_ptr<btRigidBody>& pBody : bodies) {
            const btTransform& pose = pBody->getWorldTransform();
            for (const float fUp : {0.5f, -0.5f}) {
                const btVector3 at = pose * btVector3(0.0f, fUp, 0.0f);
                const float fDepth = 0.0f - at.y() + 0.3f;
                if (fDepth > 0.0f)
                    pBody->applyForce({0.0f, 25.0f * fDepth * kBuoyancy, 0.0f}, at - pose.getOrigin());
            }
            const btVector3 v = pBody->getLinearVelocity(), w = pBody->getAngularVelocity();
            pBody->applyCentralForce(v * (-0.9f * v.length()));
            pBody->applyTorque(w * (-0.98f * w.length()));
            const btVector3 a = pose.getBasis().getColumn(0);
            const btVector3 n = btVector3(a.x(), 0.0f, a.z()).safeNormalize();
            pBody->applyTorque(n.cross(a) * 0.1f);
        }
        world.stepSimulation(fStep, 1, fStep);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
    for (const std::unique_ptr<btRigidBody>& pBody : bodies)
        world.removeRigidBody(pBody.get());
}
BENCHMARK(BM_RawBulletBuoyancyStep)->Unit(benchmark::kMicrosecond);

} // namespace
