// Effects of the Direct3D 9 back end drawn for real on the display given by
// DISPLAY (Xvfb), from the game's own effect sources.
#include "EffectLogCapture.h"
#include "GlDeviceFixture.h"
#include "TempDir.h"
#include "core/RecursiveSpinLock.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/Texture.h"
#include "render/API3DResource.h"
#include "render/EffectCache.h"
#include "render/EffectNames.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "render/dx9/API3DEffect_dx9c.h"
#include "render/dx9/EffectBackEnd_dx9c.h"
#include "render/dx9/VERTEXDECLARATIONDX9c.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Builds effects through an EffectCache and checks them by their records, by the values held in
// the device effect or, for the lit quad, by drawn pixels. The fixture makes the back end and a
// first cache; MakeCache gives further caches that share one compiled folder. Values enter by
// name, by semantic or through ApplySemanticValues and are read back with Float and Int. A cache
// answers with its shared effect when a variant cannot be built, so several tests compare against
// that. The world transform, captured log lines and texture resolver are process-wide and have to
// be reset.
std::string GameEffects()
{
    // The test data folder is tests/render/data of the source tree.
    std::string root = std::getenv("KORVANE_TEST_DATA");
    // Cuts at the last "/tests/", so a source tree that itself lies below such a folder still
    // resolves: /a/tests/b/tests/render/data gives /a/tests/b. The environment variable must be
    // set.
    root = root.substr(0, root.rfind("/tests/"));
    return root + "/gamedata/Materials/dx9c.techniques/";
}

// Serves as the view-projection matrix, which makes world positions equal to clip positions. It
// reads the same by rows and by columns.
const float kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A graphics-API texture that stands for one device texture.
class TestTexture : public API3DBaseTexture {
public:
    explicit TestTexture(const gpu::Texture* pTexture) : m_pTexture(pTexture) {}
    bool IsCreated() const override { return true; }
    uint32_t GetLevelCount() const override { return 1; }
    // Not owned: the device texture has to outlive this object.
    const gpu::Texture* m_pTexture;
};

// The cast is unchecked, so this must be called with a TestTexture and never with null.
const gpu::Texture* ResolveTestTexture(API3DBaseTexture* pTexture)
{
    return static_cast<TestTexture*>(pTexture)->m_pTexture;
}

class Dx9Effects : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function; the macro makes this
        // one return too, before m_device is dereferenced.
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        EffectLogCapture::Install();
        m_backEnd = std::make_unique<EffectBackEnd_dx9c>(*m_device);
        m_cache = MakeCache(GameEffects());
    }
    void TearDown() override
    {
        // The cache holds a pointer to the back end and the back end a reference to the device, so
        // they go in this order, before the base class takes the device down.
        m_cache.reset();
        m_backEnd.reset();
        GlDeviceFixture::TearDown();
        // The world transform is global state and would otherwise carry over into the next test.
        ResetWorldTransform();
    }

    // The back end and both folders must be in place before LoadSharedMaterial, which needs them
    // to build the shared effect. Since the compiled folder is the same for all caches of a test,
    // a later cache can find what an earlier one wrote.
    std::unique_ptr<EffectCache> MakeCache(const std::string& sources)
    {
        auto cache = std::make_unique<EffectCache>(m_lock, m_lockEnabled);
        cache->SetBackEnd(m_backEnd.get());
        cache->SetTechniquesPath(EffectCache::FK_COMPILED, (m_temp.str() + "/compiled/").c_str());
        cache->SetTechniquesPath(EffectCache::FK_SOURCE, sources.c_str());
        cache->LoadSharedMaterial();
        return cache;
    }

    // Null stays null. The result holds no reference: a caller that passes a temporary relies on
    // the cache to keep the effect alive.
    API3DEffect_dx9c* Dx9(const RefPtr<API3DEffect>& p) { return p ? p->AsEffectDx9c() : nullptr; }

    // A cache over a sources folder of one effect file.
    std::unique_ptr<EffectCache> CacheWithSource(const std::string& file, const std::string& text)
    {
        const std::string sources = m_temp.str() + "/sources/";
        std::filesystem::create_directories(sources);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the cache can read it.
        std::ofstream(sources + file) << text;
        return MakeCache(sources);
    }

    // index counts floats, not bytes or vectors: index 5 reads bytes 20 to 23 and needs a value of
    // at least 24 bytes. A missing or shorter value gives NaN, which fails both EXPECT_EQ and
    // EXPECT_NEAR.
    float Float(API3DEffect_dx9c& e, const char* name, size_t index = 0)
    {
        const gpu::Effect& d = *e.GetDeviceEffect();
        const gpu::EffectParameterValue* v = d.GetValue(d.FindParameter(name));
        float f = NAN;
        if (v && (index + 1) * 4 <= v->bytes.size())
            std::memcpy(&f, v->bytes.data() + index * 4, 4);
        return f;
    }
    // The start value -1 is a count that no test expects, so a parameter that yields nothing is
    // noticed.
    int32_t Int(API3DEffect_dx9c& e, const char* name)
    {
        int32_t i = -1;
        e.GetDeviceEffect()->GetInt(e.GetDeviceEffect()->FindParameter(name), i);
        return i;
    }

    // Members are destroyed in reverse order, so the folder and the lock, which the caches use by
    // reference, outlive m_cache.
    testsupport::TempDir m_temp;
    RecursiveSpinLock m_lock;
    std::atomic<int32_t> m_lockEnabled{0};
    std::unique_ptr<EffectBackEnd_dx9c> m_backEnd;
    std::unique_ptr<EffectCache> m_cache;
};

struct Light {
    float x, y, z, r, g, b, range;
};

// What the lit effect computes for a point of the quad (normal towards -z).
float Expected(float x, float y, const Light* lights, int count, int channel)
{
    // Material and ambient repeat the MATERIALCOLOR and AMBIENT values that the test gives the
    // effect; change them together.
    const float material[3] = {0.9f, 0.8f, 0.7f};
    float light = 0.1f;
    for (int i = 0; i < count; ++i) {
        const Light& l = lights[i];
        // 0.5 is the depth of the quad, so dz is negative for a light in front of it. With the
        // normal (0, 0, -1), the cosine below is -dz / distance.
        const float dx = l.x - x, dy = l.y - y, dz = l.z - 0.5f;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Falls from 1 at the light to 0 at its range. Right in front of the first light, at
        // (-0.4, 0.3), d2 is 0.09 and reach 1 - 0.09 / 1.44 = 0.9375. The second light is out of
        // range there, so red is 0.9 * (0.1 + 0.8 * 0.9375) = 0.765, or 195 of 255.
        const float reach = std::clamp(1.0f - d2 / (l.range * l.range), 0.0f, 1.0f);
        const float ndotl = std::max(-dz / std::sqrt(d2), 0.0f);
        const float colour[3] = {l.r, l.g, l.b};
        light += colour[channel] * ndotl * reach;
    }
    return std::clamp(material[channel] * light, 0.0f, 1.0f);
}

TEST_F(Dx9Effects, LitQuadWithTwoPointLightsMatchesTheReference)
{
    RefPtr<API3DEffect> pEffect = m_cache->GetEffect("lit", nullptr, EF_POINT_LIGHTS);
    API3DEffect_dx9c* e = Dx9(pEffect);
    ASSERT_TRUE(e);
    // A failed build would return the shared effect, which is not null either, so the check for
    // null alone proves nothing.
    ASSERT_NE(pEffect, m_cache->GetSharedEffect()) << "the lit effect did not build";
    EXPECT_FLOAT_EQ(e->m_fRenderPriority, 10.0f);
    ASSERT_TRUE(e->m_pDecl);
    EXPECT_EQ(e->m_pDecl->m_nElements, 3u);
    // Position, normal and texture coordinate take 12 + 12 + 8 = 32 bytes, the same as the eight
    // floats of a vertex row below and the stride given to SetStreamSource.
    EXPECT_EQ(GetStreamStride(*e->m_pDecl, 0), 32u);
    ASSERT_EQ(e->m_pCurrentTechnique->m_DrawBindings.GetSize(), 2u) << "point lights and mxWorld";
    EXPECT_EQ(e->m_pCurrentTechnique->m_DrawBindings[0].dwLimit, 8u);

    // A clockwise quad over the middle of clip space at depth 0.5.
    const float v[][8] = {{-0.75f, 0.75f, 0.5f, 0, 0, -1, 0, 0}, {0.75f, 0.75f, 0.5f, 0, 0, -1, 1, 0},
                          {-0.75f, -0.75f, 0.5f, 0, 0, -1, 0, 1}, {0.75f, 0.75f, 0.5f, 0, 0, -1, 1, 0},
                          {0.75f, -0.75f, 0.5f, 0, 0, -1, 1, 1}, {-0.75f, -0.75f, 0.5f, 0, 0, -1, 0, 1}};
    auto buffer = gpu::Buffer::Create(gpu::BufferKind::Vertex, sizeof(v), 0);
    ASSERT_TRUE(buffer);
    std::memcpy(buffer->Lock(0, 0, 0), v, sizeof(v));
    buffer->Unlock();
    auto target = gpu::Surface::Create(64, 64, gpu::FMT_A8R8G8B8, gpu::USAGE_RENDERTARGET);
    ASSERT_TRUE(target);

    // Both lights stand in front of the quad, at depths 0.2 and 0.3 against 0.5, and their ranges
    // leave part of it unlit by each. The fields follow the order of Light: position, colour,
    // range.
    const Light lights[2] = {{-0.4f, 0.3f, 0.2f, 0.8f, 0.2f, 0.1f, 1.2f}, {0.5f, -0.4f, 0.3f, 0.1f, 0.3f, 0.9f, 1.0f}};
    ARRAY<API3DPOINTLIGHT> pointLights;
    for (const Light& l : lights) {
        API3DPOINTLIGHT p;
        p.Position[0] = l.x, p.Position[1] = l.y, p.Position[2] = l.z;
        p.Color[0] = l.r, p.Color[1] = l.g, p.Color[2] = l.b;
        p.Range = l.range;
        pointLights.Add(p);
    }
    SemanticValues values;
    values.pPointLights = &pointLights;
    // mxWorld is not part of SemanticValues: its provider takes the global transform when the
    // values are applied, so it has to be set by then.
    SetWorldTransform(float4x3::Identity());
    e->SetValueByName("mxViewProj", kIdentity4, 16);
    const float material[4] = {0.9f, 0.8f, 0.7f, 1.0f}, ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    e->SetValueBySemantic("MATERIALCOLOR", material, 4);
    e->SetValueBySemantic("AMBIENT", ambient, 4);

    m_device->SetRenderTarget(0, target.get());
    m_device->Clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetVertexDeclaration(static_cast<VERTEXDECLARATIONDX9c*>(e->m_pDecl.Get())->GetDeviceDeclaration());
    m_device->SetStreamSource(0, buffer.get(), 0, 32);
    e->SetDefaultTechnique();
    uint32_t passes = 0;
    e->Begin(&passes, 0);
    ASSERT_EQ(passes, 1u);
    e->BeginPass(0);
    // The values are applied inside the open pass and still have to reach the draw that follows.
    e->ApplySemanticValues(values);
    m_device->DrawPrimitive(gpu::PT_TRIANGLELIST, 0, 2);
    e->EndPass();
    e->End();
    EXPECT_EQ(Int(*e, "point_lights_count"), 2);

    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
    ASSERT_EQ(w, 64u);
    int worst = 0, inside = 0;
    for (uint32_t py = 0; py < h; ++py)
        for (uint32_t px = 0; px < w; ++px) {
            // Takes the pixel's centre into clip space, with row 0 at the top: pixel 0 has x = 0.5
            // / 32 - 1 = -0.984375. The quad's sides at 0.75 fall on pixel borders, and the
            // skipped band of 0.04 is a little more than one pixel wide on either side.
            const float x = (float(px) + 0.5f) / 32.0f - 1.0f, y = 1.0f - (float(py) + 0.5f) / 32.0f;
            if (std::fabs(std::fabs(x) - 0.75f) < 0.04f || std::fabs(std::fabs(y) - 0.75f) < 0.04f)
                continue; // edge pixels depend on rasterisation rules
            const bool in = std::fabs(x) < 0.75f && std::fabs(y) < 0.75f;
            inside += in;
            for (int c = 0; c < 3; ++c) {
                const int expected = in ? int(std::lround(Expected(x, y, lights, 2, c) * 255.0f)) : 0;
                // The image stores blue first, so channel 0, red, is byte 2 of the pixel. Outside
                // the quad the black clear colour is expected.
                const int actual = pixels[(py * w + px) * 4 + size_t(2 - c)];
                worst = std::max(worst, std::abs(actual - expected));
            }
        }
    // Guards against a loop that compares almost nothing: 46 * 46 = 2116 pixels remain inside
    // after the edges are skipped.
    EXPECT_GT(inside, 1000);
    // Allows 3 steps of 255 for the difference between shader arithmetic, with its interpolated
    // inputs, and the reference.
    EXPECT_LE(worst, 3);
    m_device->SetRenderTarget(0, nullptr);
}

TEST_F(Dx9Effects, CompileErrorsAreLoggedAndTheSharedEffectAnswers)
{
    const std::string sources = m_temp.str() + "/sources/";
    std::filesystem::create_directories(sources + "include");
    // The shared effect comes from default.fx, so that file and the headers copied below are
    // needed for the cache to have something to fall back on.
    std::filesystem::copy_file(GameEffects() + "default.fx", sources + "default.fx");
    for (const char* pszInclude : {"include/common.fxh", "include/shadows.fxh"})
        std::filesystem::copy_file(GameEffects() + pszInclude, sources + pszInclude);
    // One mistake at each stage: an initialiser never closed in the effect syntax, an unknown
    // identifier in the shader text, and a pass state whose name does not exist.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"syntax", "float4 a = {1, 2;\ntechnique T { pass { vertex { void main() {} } fragment { void main() {} } } }\n"},
        {"glsl", "technique T { pass { vertex { void main() { gl_Position = undefinedThing; } }\n"
                 " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n"},
        {"unknown_state", "technique T { pass { Wobble = 3; vertex { void main() { gl_Position = vec4(0.0); } }\n"
                          " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n"},
    };
    auto cache = MakeCache(sources);
    const RefPtr<API3DEffect> shared = cache->GetSharedEffect();
    ASSERT_TRUE(Dx9(shared));
    EXPECT_FLOAT_EQ(shared->m_fRenderPriority, 100.0f);
    for (const auto& c : cases) {
        std::ofstream(sources + c.name + ".fx") << c.text;
        // Emptied per case, so that the message found below can only come from this build.
        EffectLogCapture::Lines().clear();
        const size_t before = cache->GetEffectCount();
        EXPECT_EQ(cache->GetEffect(c.name, nullptr, 0), shared) << c.name;
        EXPECT_TRUE(EffectLogCapture::Contains(4, "Effect compile error: ")) << c.name;
        EXPECT_EQ(cache->GetEffectCount(), before) << "a failed variant is not stored";
    }
}

TEST_F(Dx9Effects, TechniquesThatDoNotValidateGetNoRecord)
{
    const std::string sources = m_temp.str() + "/sources/";
    std::filesystem::create_directories(sources);
    // The first technique's stages disagree on vUv's type: it compiles but cannot link.
    std::ofstream(sources + "two.fx")
        << "technique Broken { pass { vertex { out vec2 vUv; void main() { vUv = vec2(0.0); gl_Position = vec4(0.0); } }\n"
           " fragment { in vec3 vUv; out vec4 c; void main() { c = vec4(vUv, 1.0); } } } }\n"
           "technique useShadowMap { pass { vertex { void main() { gl_Position = vec4(0.0); } }\n"
           " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n";
    std::ofstream(sources + "none.fx")
        << "technique Broken { pass { vertex { out vec2 vUv; void main() { vUv = vec2(0.0); gl_Position = vec4(0.0); } }\n"
           " fragment { in vec3 vUv; out vec4 c; void main() { c = vec4(vUv, 1.0); } } } }\n";
    auto cache = MakeCache(sources);
    API3DEffect_dx9c* two = Dx9(cache->GetEffect("two", nullptr, 0));
    ASSERT_TRUE(two);
    // Two techniques were declared, but just the one that links is recorded. It becomes the
    // default and, by its name, also fills the shadow map slot.
    EXPECT_EQ(two->m_mapTechniques.size(), 1u);
    EXPECT_EQ(two->m_pDefaultTechnique, two->m_pUseShadowMapTechnique);
    EXPECT_EQ(two->m_pGenShadowMapTechnique, nullptr);
    // FLT_MAX is what an effect gets whose source declares no priority.
    EXPECT_EQ(two->m_fRenderPriority, FLT_MAX);
    // With no usable technique at all the effect is dropped as a whole, as after a compile error.
    EXPECT_EQ(cache->GetEffect("none", nullptr, 0), cache->GetSharedEffect());
}

TEST_F(Dx9Effects, DefaultTechniqueSwitchesTheDeviceOnce)
{
    API3DEffect_dx9c* e = Dx9(m_cache->GetEffect("default", nullptr, 0));
    ASSERT_TRUE(e);
    const uint32_t before = e->GetTechniqueSwitchCount();
    // Clearing the record makes the first call below a real switch whatever was current before.
    // The second call finds the technique already set and must not count.
    e->m_pCurrentTechnique = nullptr;
    e->SetDefaultTechnique();
    e->SetDefaultTechnique();
    EXPECT_EQ(e->GetTechniqueSwitchCount(), before + 1);
    TechniqueRecord* pDefault = e->m_pDefaultTechnique;
    // An unknown name has to leave the current technique alone rather than clear it.
    e->SetTechnique("NoSuchTechnique");
    EXPECT_EQ(e->m_pCurrentTechnique, pDefault);
    StringA mode;
    EXPECT_EQ(pDefault->m_sAnnotation.View(), "opaque");
}

TEST_F(Dx9Effects, TextureListBindsTheFirstEightSlots)
{
    const std::string sources = m_temp.str() + "/sources/";
    std::filesystem::create_directories(sources);
    std::string text;
    // Declares TEX_0 to TEX_7 and, further down, samples each in one sum, so that all eight are in
    // use in the shader.
    for (int i = 0; i < 8; ++i)
        text += "texture TEX_" + std::to_string(i) + ";\n";
    text += "technique T { pass { vertex { void main() { gl_Position = vec4(0.0); } }\n fragment { out vec4 c; void main() { c = ";
    for (int i = 0; i < 8; ++i)
        text += "texture(TEX_" + std::to_string(i) + ", vec2(0.5)) + ";
    text += "vec4(0.0); } } } }\n";
    std::ofstream(sources + "eight.fx") << text;
    auto cache = MakeCache(sources);
    API3DEffect_dx9c* e = Dx9(cache->GetEffect("eight", nullptr, 0));
    ASSERT_TRUE(e);
    // The resolver is static and serves all effects, so it is taken out again at the end of the
    // test.
    API3DEffect_dx9c::SetTextureResolver(&ResolveTestTexture);
    std::vector<std::unique_ptr<gpu::Texture>> textures;
    ARRAY<RefPtr<API3DBaseTexture>> list;
    // Ten entries for eight slots: the last two have no parameter to go to and must be ignored.
    // Entry 3 is null in the list, though its device texture is created so that both lists keep
    // the same indices; TEX_3 must then hold null and not the texture of a neighbour.
    for (int i = 0; i < 10; ++i) {
        gpu::TextureDesc desc{gpu::RT_TEXTURE, 1, 1, 1, 1, gpu::FMT_A8R8G8B8, 0, gpu::POOL_MANAGED};
        textures.push_back(gpu::Texture::Create(desc));
        list.Add(i == 3 ? RefPtr<API3DBaseTexture>() : RefPtr<API3DBaseTexture>(new TestTexture(textures.back().get())));
    }
    e->SetTextureList(list);
    const gpu::Effect& d = *e->GetDeviceEffect();
    for (int i = 0; i < 8; ++i) {
        const std::string name = "TEX_" + std::to_string(i);
        EXPECT_EQ(d.GetValue(d.FindParameter(name))->pTexture, i == 3 ? nullptr : textures[size_t(i)].get()) << name;
    }
    API3DEffect_dx9c::SetTextureResolver(nullptr);
}

TEST_F(Dx9Effects, CompiledVariantsAreReusedAndDamagedOnesRebuilt)
{
    // Building the variant once leaves it in the compiled folder, which the caches made below read
    // as well.
    ASSERT_TRUE(Dx9(m_cache->GetEffect("lit", nullptr, EF_POINT_LIGHTS)));
    const std::string compiled = m_temp.str() + "/compiled/lit_00000001.fx";
    ASSERT_TRUE(std::filesystem::exists(compiled));
    ASSERT_TRUE(std::filesystem::exists(m_temp.str() + "/compiled/lit.dcl"));
    EXPECT_EQ(std::filesystem::file_size(m_temp.str() + "/compiled/lit.dcl"), 4u + 12u * 4u);

    // A fresh cache loads the compiled file.
    auto second = MakeCache(GameEffects());
    API3DEffect_dx9c* loaded = Dx9(second->GetEffect("lit", nullptr, EF_POINT_LIGHTS));
    ASSERT_TRUE(loaded);
    // The draw bindings must come back from the compiled file just as they were after the build
    // from source.
    EXPECT_EQ(loaded->m_pCurrentTechnique->m_DrawBindings.GetSize(), 2u);

    // A damaged compiled file is refused and rebuilt from the source.
    const std::string original = testsupport::readFile(compiled);
    std::string data = original;
    // Damages the file in two ways: a stray brace in the middle and seven bytes cut from the end.
    data[data.size() / 2] = '{';
    data.resize(data.size() - 7);
    std::ofstream(compiled, std::ios::binary | std::ios::trunc) << data;
    EffectLogCapture::Lines().clear();
    // The earlier caches already hold the variant in memory; only a new one has to open the file.
    auto third = MakeCache(GameEffects());
    API3DEffect_dx9c* rebuilt = Dx9(third->GetEffect("lit", nullptr, EF_POINT_LIGHTS));
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(third->GetEffect("lit", nullptr, EF_POINT_LIGHTS), third->GetSharedEffect());
    EXPECT_TRUE(EffectLogCapture::Contains(4, "Compiled effect refused"));
    // Comparing every byte also requires that building the same source twice gives the same file.
    EXPECT_EQ(testsupport::readFile(compiled), original) << "the rebuilt file replaces the damaged one";
}

TEST_F(Dx9Effects, PassRecordsListTheInterfaceOfEachStage)
{
    // The pixel stage reads its inputs in another order than they are written.
    auto cache = CacheWithSource("io.fx",
           "technique T { pass { vertex { in vec3 POSITION; in vec2 TEXCOORD0; in vec4 COLOR0;\n"
           " out vec2 vUv; flat out int nId; out vec4 vTint, vExtra;\n"
           " void main() { vUv = TEXCOORD0; nId = 1; vTint = COLOR0; vExtra = vec4(0.0); gl_Position = vec4(POSITION, 1.0); } }\n"
           " fragment { in vec4 vTint; flat in int nId; in vec2 vUv; out vec4 c;\n"
           " void main() { c = vTint * float(nId) + vec4(vUv, 0.0, 0.0); } } } }\n");
    API3DEffect_dx9c* io = Dx9(cache->GetEffect("io", nullptr, 0));
    ASSERT_TRUE(io && io->m_pCurrentTechnique);
    ASSERT_EQ(io->m_pCurrentTechnique->m_Passes.GetSize(), 1u);
    const PassRecord& pass = io->m_pCurrentTechnique->m_Passes[0];
    using Semantics = std::vector<std::pair<uint32_t, uint32_t>>;
    // Turns a semantics array into pairs, which compare as a whole and in order.
    const auto list = [](const ARRAY<ShaderSemantic>& semantics) {
        Semantics out;
        for (uint32_t i = 0; i < semantics.GetSize(); ++i)
            out.emplace_back(semantics[i].Usage, semantics[i].UsageIndex);
        return out;
    };
    // Usages: 0 position, 5 texture coordinate, 10 colour.
    EXPECT_EQ(list(pass.VertexInputs), (Semantics{{0, 0}, {5, 0}, {10, 0}}));
    // gl_Position comes first as usage 0, then the outputs are numbered as texture coordinates in
    // the order declared: vUv 0, nId 1, vTint 2, vExtra 3. vExtra is listed although the pixel
    // stage never reads it.
    EXPECT_EQ(list(pass.VertexOutputs), (Semantics{{0, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3}}));
    // Inputs take the index of the output with the same name but keep their own order: vTint 2,
    // nId 1, vUv 0. Numbering them by position instead would join the wrong variables.
    EXPECT_EQ(list(pass.PixelInputs), (Semantics{{5, 2}, {5, 1}, {5, 0}}));
    EXPECT_EQ(list(pass.VertexOutputs2), list(pass.VertexOutputs));
}

TEST_F(Dx9Effects, SharedParametersLiveInThePool)
{
    API3DEffect_dx9c* lit = Dx9(m_cache->GetEffect("lit", nullptr, 0));
    API3DEffect_dx9c* plain = Dx9(m_cache->GetEffect("default", nullptr, 0));
    ASSERT_TRUE(lit && plain);
    // Were both the same object, as after a failed build, the shared value would prove nothing.
    ASSERT_NE(lit, plain);
    // Float 5 is the second diagonal element, so the 3 is found there whether the matrix is stored
    // by rows or by columns.
    const float viewProj[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    lit->SetValueBySemantic("VIEWPROJECTION", viewProj, 16);
    EXPECT_EQ(Float(*plain, "mxViewProj", 5), 3.0f) << "one value for every effect of the pool";
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    lit->SetValueByName("vMaterialColor", colour, 4);
    // vMaterialColor was set to 0.5 on the lit effect; the other effect must still hold its own 1.
    EXPECT_EQ(Float(*plain, "vMaterialColor", 0), 1.0f) << "unshared values stay with their effect";
}

TEST_F(Dx9Effects, PointLightProviderFillsCountsAndBlock)
{
    API3DEffect_dx9c* e = Dx9(m_cache->GetEffect("lit", nullptr, EF_POINT_LIGHTS));
    ASSERT_TRUE(e);
    // The two last numbers tell whether the first and the second group of four lights are in use:
    // 3 lights give 1 and 0, 6 give 1 and 1. Of 11 lights the first 8 are kept.
    const struct {
        uint32_t lights;
        int32_t count, count4, count8;
    } cases[] = {{0, 0, 0, 0}, {3, 3, 1, 0}, {6, 6, 1, 1}, {11, 8, 1, 1}};
    for (const auto& c : cases) {
        ARRAY<API3DPOINTLIGHT> lights;
        for (uint32_t i = 0; i < c.lights; ++i) {
            API3DPOINTLIGHT l;
            // Each light gets its own x, from 1 upwards, so a light in the wrong slot is noticed.
            l.Position[0] = float(i + 1);
            l.Range = 2.0f;
            lights.Add(l);
        }
        SemanticValues values;
        values.pPointLights = &lights;
        e->ApplySemanticValues(values);
        EXPECT_EQ(Int(*e, "point_lights_count"), c.count) << c.lights;
        EXPECT_EQ(Int(*e, "point_lights_count_4"), c.count4) << c.lights;
        EXPECT_EQ(Int(*e, "point_lights_count_8"), c.count8) << c.lights;
        // Slot i has its position at float i * 4, with 1 in the fourth component. From float 64 on
        // there is one attenuation per light, 1 / (range * range), so range 2 gives 0.25. Unused
        // slots must read 0.
        for (int32_t i = 0; i < 8; ++i) {
            const bool lit = i < c.count;
            EXPECT_EQ(Float(*e, "point_lights", size_t(i) * 4), lit ? float(i + 1) : 0.0f);
            EXPECT_EQ(Float(*e, "point_lights", size_t(i) * 4 + 3), lit ? 1.0f : 0.0f);
            EXPECT_EQ(Float(*e, "point_lights", 64 + size_t(i)), lit ? 0.25f : 0.0f);
        }
    }
    // A light without range reaches nothing: its attenuation is huge, not infinite.
    ARRAY<API3DPOINTLIGHT> dark;
    dark.Add(API3DPOINTLIGHT());
    dark[0].Range = 0.0f;
    SemanticValues values;
    values.pPointLights = &dark;
    e->ApplySemanticValues(values);
    EXPECT_GT(Float(*e, "point_lights", 64), 1e19f);
    EXPECT_TRUE(std::isfinite(Float(*e, "point_lights", 64)));
}

TEST_F(Dx9Effects, ProvidersOfSpotLightsHolesSkinningAndTheWorld)
{
    auto cache = CacheWithSource("providers.fx",
           "float4 spot_lights[32];\nint spot_lights_count = 4;\nint spot_lights_count_4;\nint spot_lights_count_8;\n"
           "float spot_lights_common[52];\nint object_holes;\nfloat3 object_holes_pos[8];\nfloat object_holes_rad[8];\n"
           "float4x3 SkinTransforms[30];\nint dwMaxSkinTransforms = 30;\nfloat4x3 mxWorld;\nfloat4x3 mxInvWorld;\n"
           "technique T { pass { vertex { void main() { gl_Position = vec4(spot_lights[0].x + float(object_holes)"
           " + SkinTransforms[0][0].x + mxWorld[0].x + mxInvWorld[0].x); } }\n"
           " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n");
    API3DEffect_dx9c* e = Dx9(cache->GetEffect("providers", nullptr, 0));
    ASSERT_TRUE(e);
    // Spot lights, object holes, skin transforms, mxWorld and mxInvWorld each make one binding.
    EXPECT_EQ(e->m_pCurrentTechnique->m_DrawBindings.GetSize(), 5u);

    ARRAY<API3DSPOTLIGHT> spots;
    API3DSPOTLIGHT spot;
    spot.Direction[2] = 1.0f; // along +z
    spot.Phi = 45.0f;
    spot.Range = 4.0f;
    spots.Add(spot);
    // pHoles is a bare pointer, so it has to lead to eight entries. The fourth component is the
    // radius: 0.01 is still too small to count, while 0.011 does.
    float4 holes[8] = {};
    holes[0].w = 0.01f;
    holes[5] = {1, 2, 3, 0.011f};
    ARRAY<float4x3> skin;
    for (int i = 0; i < 12; ++i)
        skin.Add(float4x3());
    // Scales by 2, 4 and 0.5 and then moves by (1, 2, 3); the last row is the translation. The
    // inverse therefore moves by -1 / 2, -2 / 4 and -3 / 0.5, that is -0.5, -0.5 and -6.
    const float4x3 world({2, 0, 0}, {0, 4, 0}, {0, 0, 0.5f}, {1, 2, 3});
    SetWorldTransform(world);
    SemanticValues values;
    values.pSpotLights = &spots;
    values.pHoles = holes;
    values.pSkinTransforms = &skin;
    e->ApplySemanticValues(values);

    EXPECT_EQ(Int(*e, "spot_lights_count"), 1);
    // Row B holds k·V and row C k·U: V = (1, 0, 0), U = (0, -1, 0), k = 1 / tan 45°.
    EXPECT_NEAR(Float(*e, "spot_lights", 32 + 0), 1.0f, 1e-5);
    EXPECT_NEAR(Float(*e, "spot_lights", 64 + 1), -1.0f, 1e-5);
    EXPECT_NEAR(Float(*e, "spot_lights_common", 4), -0.25f, 1e-6);
    // The one hole that counts stays in slot 5 and is not moved to the front: its x is float 5 * 3
    // = 15, and slot 0 keeps radius 0.
    EXPECT_EQ(Int(*e, "object_holes"), 1);
    EXPECT_EQ(Float(*e, "object_holes_pos", 15), 1.0f);
    EXPECT_EQ(Float(*e, "object_holes_rad", 5), 0.011f);
    EXPECT_EQ(Float(*e, "object_holes_rad", 0), 0.0f);
    // Applying the values changes the caller's array: it grows from 12 to the 30 transforms the
    // effect declares, filled up with identity. The twelve given are left as they were.
    ASSERT_EQ(skin.GetSize(), 30u);
    EXPECT_EQ(skin[29], float4x3::Identity());
    EXPECT_EQ(skin[11], float4x3());
    // A float4x3 takes 12 floats, so this is the second diagonal element of the last transform.
    EXPECT_EQ(Float(*e, "SkinTransforms", 29 * 12 + 4), 1.0f);
    EXPECT_EQ(Float(*e, "mxWorld", 9), 1.0f);
    // The inverse maps the world's translation back to the origin.
    const float4x3& inv = GetInverseWorldTransform();
    EXPECT_NEAR(inv.m[0][0], 0.5f, 1e-6);
    EXPECT_NEAR(inv.m[3][0], -0.5f, 1e-6);
    EXPECT_NEAR(inv.m[3][1], -0.5f, 1e-6);
    EXPECT_NEAR(inv.m[3][2], -6.0f, 1e-5);
    EXPECT_NEAR(Float(*e, "mxInvWorld", 11), -6.0f, 1e-5);
    SetWorldTransform(world);
    EXPECT_TRUE(IsInverseWorldTransformValid()) << "the same matrix keeps the inverse";
}

} // namespace
