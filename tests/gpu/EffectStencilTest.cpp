// Stencil states of effect passes on the real device (Xvfb): a pass marks
// where it draws, a later pass draws only where the mark is, and the marking
// ends with its pass; so do a pass's colour mask and its scissor clipping.
#include "platform/gpu/Buffer.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/EffectCompiler.h"
#include "platform/gpu/VertexDeclaration.h"
#include "GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace gpu;

// A flat colour over the quad given, at depth 0.5, depth test off.
std::string Technique(const std::string& name, const std::string& states, const char* colour)
{
    return "technique " + name + " { pass P { ZEnable = false; CullMode = None; " + states +
           " vertex { in vec3 POSITION; void main() { gl_Position = vec4(POSITION, 1.0); } }"
           " fragment { out vec4 o; void main() { o = vec4(" + colour + "); } } } }\n";
}

class EffectStencil : public testsupport::GlDeviceFixture {
protected:
    std::unique_ptr<Effect> Compile(const std::string& source, std::string& error)
    {
        std::string text;
        EffectDesc desc;
        if (!EffectCompiler::Compile(source, {}, text, desc, &error))
            return nullptr;
        return Effect::Create(desc, nullptr, *m_device, &error);
    }

    // Two triangles from x0 to x1 over the full height (clip space; the
    // effect flips y, which a full-height quad does not mind).
    void DrawQuad(Effect& effect, const char* technique, float x0, float x1)
    {
        const float vertices[] = {x0, -1, 0.5f, x1, -1, 0.5f, x0, 1, 0.5f, x1, 1, 0.5f, x0, 1, 0.5f, x1, -1, 0.5f};
        auto vb = Buffer::Create(BufferKind::Vertex, sizeof(vertices), 0);
        std::memcpy(vb->Lock(0, 0, 0), vertices, sizeof(vertices));
        vb->Unlock();
        VertexDeclaration decl({{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}});
        ASSERT_TRUE(effect.SetTechnique(effect.FindTechnique(technique))) << technique;
        uint32_t passes = 0;
        ASSERT_TRUE(effect.Begin(passes));
        ASSERT_TRUE(effect.BeginPass(0));
        m_device->SetStreamSource(0, vb.get(), 0, 12);
        m_device->SetVertexDeclaration(&decl);
        m_device->DrawPrimitive(PT_TRIANGLELIST, 0, 2);
        effect.EndPass();
        effect.End();
        m_device->SetStreamSource(0, nullptr, 0, 0);
    }

    // Per column of the back buffer's middle row: 'r', 'g', 'b' or '.'.
    std::string MiddleRow()
    {
        std::vector<uint8_t> bgra;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(m_device->ReadRenderTarget(bgra, w, h));
        std::string row;
        for (uint32_t x = 0; x < w; x += 8) {
            const uint8_t* p = &bgra[(h / 2 * w + x) * 4];
            row += p[2] > 200 ? 'r' : p[1] > 200 ? 'g' : p[0] > 200 ? 'b' : '.';
        }
        return row;
    }
};

TEST_F(EffectStencil, MarkedPixelsAloneTakeTheTestedPassAndTheMarkEndsWithItsPass)
{
    const std::string source =
        Technique("mark", "StencilEnable = true; StencilFunc = Always; StencilRef = 1; StencilPass = Replace; "
                          "ColorWriteEnable = 0;", "1, 0, 0, 1") +
        Technique("inside", "ColorWriteEnable = 15; StencilEnable = true; StencilFunc = Equal; StencilRef = 0x1; "
                            "StencilMask = 255; StencilFail = Keep; StencilPass = Zero;", "0, 1, 0, 1") +
        Technique("again", "StencilEnable = true; StencilFunc = Equal; StencilRef = 1;", "1, 0, 0, 1") +
        Technique("plain", "ColorWriteEnable = 0xF;", "1, 0, 0, 1");
    std::string error;
    const std::unique_ptr<Effect> effect = Compile(source, error);
    ASSERT_TRUE(effect) << error;
    m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF0000FF, 1.0f, 0);

    DrawQuad(*effect, "mark", -1.0f, 0.0f);
    EXPECT_EQ(MiddleRow(), "bbbbbbbb") << "the marking pass writes no colour";
    DrawQuad(*effect, "inside", -1.0f, 1.0f);
    EXPECT_EQ(MiddleRow(), "ggggbbbb") << "only the marked half passes";
    DrawQuad(*effect, "again", -1.0f, 1.0f);
    EXPECT_EQ(MiddleRow(), "ggggbbbb") << "the tested pass cleared its marks";
    DrawQuad(*effect, "plain", 0.0f, 1.0f);
    EXPECT_EQ(MiddleRow(), "ggggrrrr") << "a pass naming no stencil state is not tested";
}

// A pass that marks without colour, or clips to the scissor box, leaves a
// later pass that names neither drawing everywhere in colour.
TEST_F(EffectStencil, ColourMaskAndScissorEndWithTheirPass)
{
    const std::string source = Technique("mark", "ColorWriteEnable = 0;", "1, 0, 0, 1") +
                               Technique("clipped", "ScissorTestEnable = true;", "0, 1, 0, 1") +
                               Technique("plain", "", "1, 0, 0, 1");
    std::string error;
    const std::unique_ptr<Effect> effect = Compile(source, error);
    ASSERT_TRUE(effect) << error;
    m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF0000FF, 1.0f, 0);

    DrawQuad(*effect, "mark", -1.0f, 1.0f);
    EXPECT_EQ(MiddleRow(), "bbbbbbbb") << "the masked pass writes no colour";
    DrawQuad(*effect, "plain", -1.0f, 0.0f);
    EXPECT_EQ(MiddleRow(), "rrrrbbbb") << "the next pass writes colour again";

    // The scissor box is the left quarter; the clipped pass stays inside it.
    constexpr int32_t kSide = int32_t(kDeviceSize);
    m_device->SetScissorRect({0, 0, kSide / 4, kSide});
    DrawQuad(*effect, "clipped", -1.0f, 1.0f);
    EXPECT_EQ(MiddleRow(), "ggrrbbbb") << "the clipping pass stays in the box";
    DrawQuad(*effect, "plain", 0.0f, 1.0f);
    EXPECT_EQ(MiddleRow(), "ggrrrrrr") << "a pass naming no scissor state is not clipped";
}

TEST_F(EffectStencil, BadStencilValuesFailTheEffectNamingTheirLine)
{
    const struct {
        const char* states;
        const char* expected;
    } cases[] = {
        {"StencilFunc = Sometimes;", "bad value 'Sometimes' for StencilFunc"},
        {"StencilRef = -1;", "bad value '-1' for StencilRef"},
        {"StencilWriteMask = 0x1FFFFFFFF;", "bad value '0x1FFFFFFFF' for StencilWriteMask"},
        {"StencilPass = Bounce;", "bad value 'Bounce' for StencilPass"},
        {"StencilEnable = maybe;", "bad value 'maybe' for StencilEnable"},
        {"ColorWriteEnable = 16;", "bad value '16' for ColorWriteEnable"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Compile(Technique("t", c.states, "1, 1, 1, 1"), error)) << c.states;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.rfind("(1)", 0), 0u) << error;
    }
}

} // namespace
