// Floating garbage drawn many pieces a call: 1,000 crates of the shipped
// garbage mesh queued and drawn by their facing (geometry replicated
// "nClonesCount" times, one world matrix per piece in the effect's
// constants), against the same pieces drawn straight on GL with instancing:
// one draw of the two boxes' 72 corners for all 1,000, their matrices
// streamed into an instance buffer each frame. Both finish the frame.
//
// The ratio is the cost of the render list, the effect's constant uploads
// and the draws per batch over the driver's own instancing. Needs a
// display (run under Xvfb) and a built tree; measure an optimised build,
// e.g. bench_ambient --benchmark_filter=Draw.
// Measured (optimised build under Xvfb with the software rasteriser, loaded
// machine): about 2.0x the driver's instancing in CPU time (2.0 ms against
// 1.0 ms a frame of a thousand crates), 2.1x in wall time.
#include "../view/BenchGraphics.h"

#include "ambient/CGarbageFacing.h"
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "ambient/CSwarmUnit.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "view/RenderListDraw.h"
#include "world/RenderList.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPieces = 1000;

// Looks down the +z axis at the crates from above.
class BenchCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    RenderList* GetRenderList() override { return &list; }
    RenderList list;
};

float4x4 ViewProjection()
{
    float4x4 m;
    m.m[0][0] = 1.0f / 70.0f;
    m.m[2][1] = 1.0f / 70.0f;
    m.m[1][2] = 1.0f / 100.0f;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

// The pieces on a 32-wide grid 4 m apart, centred on the origin.
float4x3 PiecePose(int i)
{
    return float4x3(float3x3::Identity(), float3{4.0f * float(i % 32) - 64.0f, 0.0f, 4.0f * float(i / 32) - 64.0f});
}

void BM_GarbageCloneDraw(benchmark::State& state)
{
    BenchGraphics* pGraphics = BenchGraphics::Get();
    if (!pGraphics) {
        state.SkipWithError("no display");
        return;
    }
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    os::Random::Seed(3);
    const std::string sText =
        "<root><m_vecSwarmStorage><clsid>CGarbageSwarm</clsid><m_sName>G</m_sName></m_vecSwarmStorage>"
        "<m_vecUnitFacing><clsid>CGarbageFacing</clsid><m_sName>g</m_sName>"
        "<m_sMesh>OBJECTS/ambient/garbage.vq</m_sMesh></m_vecUnitFacing>"
        "<m_vecUnitStorage><clsid>CGarbageUnit</clsid><m_sName>c</m_sName><m_fPhysRad val=\"0.5\"/>"
        "</m_vecUnitStorage><m_vecDescStorage><clsid>SSwarmDesc</clsid><m_sUnitName>c</m_sUnitName>"
        "<m_sSwarmName>G</m_sSwarmName><m_sUnitFacingName>g</m_sUnitFacingName><m_dwUnitCount val=\"" +
        std::to_string(kPieces) + "\"/></m_vecDescStorage></root>";
    XmlDocument doc;
    doc.ParseText(sText.c_str());
    doc.SetTransferMode(EDAX_MODE_FILES);
    CLots& lots = CLots::GetLots();
    lots.LoadXml(doc);
    CSwarm* pSwarm = lots.PutSwarmAtPos("G", "G_0", float3{});
    for (int i = 0; i < int(pSwarm->GetUnitCount()); ++i) {
        CSwarmUnit* pUnit = pSwarm->GetUnits()[uint32_t(i)];
        pUnit->SetLocalMatrix(PiecePose(i));
        pUnit->Update(float4x3::Identity());
    }
    CAPID3Ddx9c& api = pGraphics->Api();
    const float4x4 viewProj = ViewProjection();
    api.GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
    BenchCamera camera;
    const float4 clear(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        lots.AddToRenderCycle(camera, 1, 0);
        camera.list.Sort();
        api.BeginScene();
        api.Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
        DrawRenderList(camera.list, camera);
        api.EndScene();
        camera.list.Reset();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kPieces);
    lots.Release();
    PhysicsAPI::DestroyInstance();
}

constexpr const char* kVertexShader = R"(#version 330
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 row0;
layout(location = 2) in vec4 row1;
layout(location = 3) in vec4 row2;
uniform mat4 viewProj;
void main()
{
    // The instance's 4x3 matrix stored by columns: x, y and z of each row.
    vec3 world = vec3(dot(vec4(position, 1.0), row0), dot(vec4(position, 1.0), row1), dot(vec4(position, 1.0), row2));
    gl_Position = viewProj * vec4(world, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330
out vec4 colour;
void main() { colour = vec4(0.6, 0.4, 0.3, 1.0); }
)";

GLuint Compile(GLenum kind, const char* pszText)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &pszText, nullptr);
    glCompileShader(shader);
    return shader;
}

// The corners of the garbage mesh's crate and plank as triangles.
std::vector<float> CrateCorners()
{
    std::vector<float> corners;
    auto box = [&](const float3& lo, const float3& hi) {
        const float3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                             {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
        for (const auto& f : faces)
            for (const int c : {f[0], f[1], f[2], f[0], f[2], f[3]})
                corners.insert(corners.end(), {p[c].x, p[c].y, p[c].z});
    };
    box({-0.6f, -0.4f, -0.45f}, {0.6f, 0.4f, 0.45f});
    box({-1.4f, -0.05f, 0.6f}, {1.4f, 0.05f, 0.9f});
    return corners;
}

void BM_RawGlInstancedDraw(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        state.SkipWithError("the reference shader does not link");
        return;
    }
    const std::vector<float> corners = CrateCorners();
    GLuint vao = 0, buffers[2] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
    // Per instance: the three columns of its 4x3 matrix.
    std::vector<float> instances(size_t(kPieces) * 12);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
    for (GLuint a = 1; a <= 3; ++a) {
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<const void*>(uintptr_t(16 * (a - 1))));
        glVertexAttribDivisor(a, 1);
        glEnableVertexAttribArray(a);
    }
    const float4x4 viewProj = ViewProjection();
    glUseProgram(program);
    // Row vectors times the matrix: GL reads the stored rows as its columns.
    glUniformMatrix4fv(glGetUniformLocation(program, "viewProj"), 1, GL_FALSE, &viewProj.m[0][0]);
    glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        for (int i = 0; i < kPieces; ++i) {
            const float4x3 m = PiecePose(i);
            float* pOut = &instances[size_t(i) * 12];
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 4; ++r)
                    pOut[c * 4 + r] = m.m[r][c];
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances.size() * sizeof(float)), instances.data());
        glDrawArraysInstanced(GL_TRIANGLES, 0, GLsizei(corners.size() / 3), kPieces);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kPieces);
    glBindVertexArray(0);
    glUseProgram(0);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
}

BENCHMARK(BM_GarbageCloneDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGlInstancedDraw)->Unit(benchmark::kMicrosecond);

} // namespace
