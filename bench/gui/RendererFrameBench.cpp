// A GUI frame of 2,000 widgets, each a stretched background and a short
// label (about 16,000 quads, 4,000 batches), queued and flushed by the
// renderer, against the plainest code putting the same quads on the screen:
// a loop filling a vector with the quads, one copy into the same locked
// buffers, and one draw per batch through the same effects. The ratio is the
// cost of the renderer's requests, batching and text layout (cached here).
// Measured (Release, Xvfb, medians of 3 on busy shared cores): 35-38 ms
// against 28-32 ms, about 1.2x.
// Needs a display (run under Xvfb) and the built game data.
#include "BenchGraphics.h"

#include "gui/Renderer.h"
#include "gui/Sprite.h"
#include "render/API3DEffect.h"
#include "render/API3DFont.h"
#include "render/CAPID3D.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidgets = 2000;
constexpr const char* kLabel = "Button!";
constexpr uint32_t kLabelGlyphs = 7;
constexpr uint32_t kLockDiscard = 0x8000000;

Gui::Rect WidgetRect(int i)
{
    const float x = float(i % 40) * 2.5f, y = float(i / 40) * 2.0f;
    return {x, y, x + 2.5f, y + 2.0f};
}

Gui::Sprite BenchSprite()
{
    return Gui::Sprite(g_pAPI3D->GetEffect("Gui/menuitem", nullptr, 0), g_pAPI3D->m_pDefaultTexture,
                       float4(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 1.0f, false);
}

Gui::ParagraphStyle BenchStyle()
{
    Gui::ParagraphStyle style;
    style.font = g_pAPI3D->m_pDefaultFont;
    style.scale = 0.25f;
    return style;
}

void BM_GuiRendererFrame(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    Gui::Renderer renderer(g_pAPI3D);
    const Gui::Sprite sprite = BenchSprite();
    const Gui::ParagraphStyle style = BenchStyle();
    const Gui::Rect screen{0.0f, 0.0f, 100.0f, 100.0f};
    auto frame = [&] {
        renderer.beginFrame();
        for (int i = 0; i < kWidgets; ++i) {
            const Gui::Rect rect = WidgetRect(i);
            renderer.drawSpriteRect(sprite, rect, screen, 0xFF404040u);
            renderer.drawText(style, kLabel, rect, rect, 0xFFFFFFFFu);
        }
        renderer.flush();
    };
    frame(); // the driver's first use of buffers and programs is not timed
    for (auto _ : state)
        frame();
    state.counters["quads"] = double(renderer.queuedQuads());
}
BENCHMARK(BM_GuiRendererFrame)->Unit(benchmark::kMillisecond);

// The same quads written straight into a vector and drawn batch by batch.
void BM_PlainVectorFrame(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    CAPID3D& api = *g_pAPI3D;
    const Gui::Sprite sprite = BenchSprite();
    const Gui::ParagraphStyle style = BenchStyle();
    const RefPtr<API3DEffect> pSpriteEffect = sprite.technique;
    EffectMacroList macros;
    macros.Add(EffectMacro{"GUI_CLIP", "1"});
    const RefPtr<API3DEffect> pFontEffect = api.GetEffect("Gui/FONT", &macros, 0);
    const uint32_t quadsPerWidget = 1 + kLabelGlyphs;
    const uint32_t quads = kWidgets * quadsPerWidget;
    RefPtr<API3DVertexBuffer> pVertices;
    RefPtr<API3DIndexBuffer> pIndices;
    api.CreateVertexBuffer(pVertices, quads * 160, 0x8800000, nullptr);
    api.CreateIndexBuffer(pIndices, API3DIndexBuffer::kFormatIndex16, quads * 6, 0x8800000, nullptr);
    std::vector<Gui::SpriteVertex> vertices(size_t(quads) * 4);
    std::vector<uint16_t> indices(size_t(quads) * 6);
    API3DFontStyle fontStyle;
    fontStyle.pFont = style.font;
    fontStyle.fScaleX = fontStyle.fScaleY = style.scale;
    fontStyle.nPixelUnits = 1;
    const API3DTextLayout layout = style.font->ComputeLayout(fontStyle);
    const StringA texture("TEX_0");
    const float4 clip(0.0f, 0.0f, 1.0f, 1.0f);
    auto frame = [&] {
        const float4 black;
        api.Clear(6, &black, 1.0f, 0, 0, nullptr);
        api.BeginScene();
        float z = 1.0f;
        for (int i = 0; i < kWidgets; ++i) {
            const Gui::Rect r = WidgetRect(i);
            const float l = r.left * 0.02f - 1.0f, t = 1.0f - r.top * 0.02f;
            const float rr = r.right * 0.02f - 1.0f, b = 1.0f - r.bottom * 0.02f;
            Gui::SpriteVertex* v = &vertices[size_t(i) * quadsPerWidget * 4];
            v[0] = {l, t, z, 0xFF404040u, 0, 0, clip.x, clip.y, clip.z, clip.w};
            v[1] = {l, b, z, 0xFF404040u, 0, 1, clip.x, clip.y, clip.z, clip.w};
            v[2] = {rr, b, z, 0xFF404040u, 1, 1, clip.x, clip.y, clip.z, clip.w};
            v[3] = {rr, t, z, 0xFF404040u, 1, 0, clip.x, clip.y, clip.z, clip.w};
            uint16_t* ix = &indices[size_t(i) * quadsPerWidget * 6];
            const uint16_t order[6] = {0, 1, 3, 3, 1, 2};
            for (int k = 0; k < 6; ++k)
                ix[k] = order[k];
            style.font->BuildTextQuads(kLabel, layout, float2(l, t), 0, z, 0xFFFFFFFFu, clip, v + 4, ix + 6);
            z -= 2.0f / 16384.0f;
        }
        void* pData = nullptr;
        api.LockVertexBuffer(pVertices, 0, 0, &pData, kLockDiscard);
        std::memcpy(pData, vertices.data(), vertices.size() * sizeof(Gui::SpriteVertex));
        api.UnlockVertexBuffer(pVertices, &pData);
        api.LockIndexBuffer(pIndices, 0, 0, &pData, kLockDiscard);
        std::memcpy(pData, indices.data(), indices.size() * 2);
        api.UnlockIndexBuffer(pIndices, &pData);
        api.SetIndexBuffer(pIndices);
        for (int i = 0; i < kWidgets; ++i) {
            for (int part = 0; part < 2; ++part) {
                API3DEffect& effect = part == 0 ? *pSpriteEffect : *pFontEffect;
                effect.Begin(nullptr, 6);
                effect.BeginPass(0);
                api.SetVertexDeclaration(effect.m_pDecl);
                const uint32_t slot = uint32_t(i) * quadsPerWidget + (part == 0 ? 0 : 1);
                const uint32_t n = part == 0 ? 1 : kLabelGlyphs;
                api.SetVertexBuffer(pVertices, 0, slot * 160, 40);
                effect.SetTextureParameter(effect.GetParameterByName(texture, API3DHANDLE::None()),
                                           part == 0 ? sprite.texture.Get() : style.font->GetTexture().Get());
                effect.CommitChanges();
                api.DrawIndexedPrimitive(4, 0, 0, n * 4, slot * 6, n * 2);
                effect.EndPass();
                effect.End();
            }
        }
        api.EndScene();
    };
    frame();
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_PlainVectorFrame)->Unit(benchmark::kMillisecond);

} // namespace
