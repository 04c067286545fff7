/*
 * Keeps the last accepted value of each render state in one table and turns it into GL calls on
 * the current context. Set stores a value before applying it, because states that share one GL
 * call read their partners from the table, and it puts the old value back when Apply refuses.
 * Reapply replays the table through one state of each such group. The constructor only fills the
 * table, so a context follows these defaults only once Reapply has run.
 */
#include "platform/gpu/RenderStates.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace gpu {
namespace {

// Direct3D 9 blend values 1..15 as GL factors; 12 and 13 stand for a pair.
constexpr GLenum kBlendFactors[16] = {
    0, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR};
// Direct3D 9 compare functions 1..8.
constexpr GLenum kCompareFuncs[9] = {0, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                GL_ALWAYS};
// A 24-bit depth buffer resolves 2^-24; Direct3D's bias is in depth units.
constexpr float kDepthUnitsPerBias = 16777216.0f;

// Reinterprets the bits and does not convert the number: 0x3F800000 gives 1.0f, not 1065353216.0f.
// The memcpy avoids the undefined behaviour of reading through a cast pointer.
float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Accepts 1 to 15, which are also the usable indices of kBlendFactors; entry 0 is only a filler.
bool IsBlend(uint32_t value)
{
    return value >= BLEND_ZERO && value <= BLEND_INVBLENDFACTOR;
}

} // namespace

RenderStates::RenderStates()
{
    // The plain numbers are Direct3D values that Apply decodes: fill mode 3 is solid, cull mode 3
    // drops back faces and stencil function 8 always passes. States not set here stay 0.
    m_values[RS_FILLMODE] = 3;
    m_values[RS_SRCBLEND] = BLEND_ONE;
    m_values[RS_DESTBLEND] = BLEND_ZERO;
    m_values[RS_CULLMODE] = 3;
    m_values[RS_STENCILFUNC] = 8;
    m_values[RS_STENCILMASK] = 0xFFFFFFFFu;
    m_values[RS_FOGEND] = 0x3F800000u;  // 1.0
    m_values[RS_POINTSIZE] = 0x3F800000u;
    m_values[RS_MULTISAMPLEANTIALIAS] = 1;
    m_values[RS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    m_values[RS_BLENDFACTOR] = 0xFFFFFFFFu;
}

float RenderStates::GetFloat(uint32_t state) const
{
    return AsFloat(Get(state));
}

bool RenderStates::Set(uint32_t state, uint32_t value)
{
    if (state == 0 || state >= kStateCount)
        return false;
    // The old value is saved because the table must hold the new one before Apply runs: the blend,
    // stencil and depth bias paths read the table, not only the argument.
    const uint32_t old = m_values[state];
    m_values[state] = value;
    // Apply tests a value before it makes a GL call, so after a refusal restoring the table entry
    // is enough.
    if (!Apply(state, value)) {
        m_values[state] = old;
        return false;
    }
    return true;
}

void RenderStates::Reapply()
{
    // One state stands for each group: RS_SRCBLEND also sends the destination factor,
    // RS_STENCILREF the function and mask, and RS_DEPTHBIAS the slope. A new state with a GL call
    // of its own must be added here.
    for (const uint32_t state : {RS_FILLMODE, RS_SRCBLEND, RS_CULLMODE, RS_STENCILREF, RS_MULTISAMPLEANTIALIAS,
                                 RS_MULTISAMPLEMASK, RS_BLENDFACTOR, RS_DEPTHBIAS})
        Apply(state, m_values[state]);
}

void RenderStates::ApplyBlend()
{
    const uint32_t src = m_values[RS_SRCBLEND];
    uint32_t dest = m_values[RS_DESTBLEND];
    // The "both" values set the destination factor from the source one.
    if (src == BLEND_BOTHSRCALPHA)
        dest = BLEND_INVSRCALPHA;
    else if (src == BLEND_BOTHINVSRCALPHA)
        dest = BLEND_SRCALPHA;
    // A source of 12 gives GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA, whatever destination is
    // stored. The stored destination is kept and takes effect again once the source is an ordinary
    // value.
    glBlendFunc(kBlendFactors[IsBlend(src) ? src : BLEND_ONE], kBlendFactors[IsBlend(dest) ? dest : BLEND_ZERO]);
}

void RenderStates::ApplyDepthBias()
{
    const float slope = AsFloat(m_values[RS_SLOPESCALEDEPTHBIAS]);
    const float bias = AsFloat(m_values[RS_DEPTHBIAS]);
    if (slope == 0.0f && bias == 0.0f) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The slope passes unchanged, while a bias of 0.0001 becomes about 1678 units.
    glPolygonOffset(slope, bias * kDepthUnitsPerBias);
}

bool RenderStates::Apply(uint32_t state, uint32_t value)
{
    switch (state) {
    case RS_CULLMODE:
        if (value < 1 || value > 3)
            return false;
        // Vertex programs flip y, which turns Direct3D's clockwise into GL's counter-clockwise.
        glFrontFace(GL_CCW);
        if (value == 1) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // Value 3 drops Direct3D's counter-clockwise triangles, which are GL's back faces
            // after the flip; value 2 drops the front ones.
            glCullFace(value == 3 ? GL_BACK : GL_FRONT);
        }
        return true;
    case RS_FILLMODE:
        if (value < 1 || value > 3)
            return false;
        glPolygonMode(GL_FRONT_AND_BACK, value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL);
        return true;
    case RS_SRCBLEND:
    case RS_DESTBLEND:
        if (!IsBlend(value))
            return false;
        ApplyBlend();
        return true;
    case RS_STENCILFUNC:
    case RS_STENCILREF:
    case RS_STENCILMASK: {
        // Any of the three states lands here, so the function comes from the table; when it is the
        // one being set, the table already holds the new value and this check covers it.
        const uint32_t func = m_values[RS_STENCILFUNC];
        if (func < 1 || func > 8)
            return false;
        glStencilFunc(kCompareFuncs[func], GLint(m_values[RS_STENCILREF]), m_values[RS_STENCILMASK]);
        return true;
    }
    case RS_DEPTHBIAS:
    case RS_SLOPESCALEDEPTHBIAS:
        ApplyDepthBias();
        return true;
    case RS_MULTISAMPLEANTIALIAS:
        value ? glEnable(GL_MULTISAMPLE) : glDisable(GL_MULTISAMPLE);
        return true;
    case RS_MULTISAMPLEMASK:
        if (value == 0xFFFFFFFFu) {
            glDisable(GL_SAMPLE_MASK);
        } else {
            glEnable(GL_SAMPLE_MASK);
            glSampleMaski(0, value);
        }
        return true;
    case RS_BLENDFACTOR:
        // The colour is packed as 0xAARRGGBB: 0x80FF0000 gives red 1, green 0, blue 0 and alpha
        // 128 / 255, about 0.5.
        glBlendColor(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                     float(value & 0xFF) / 255.0f, float(value >> 24) / 255.0f);
        return true;
    case RS_FOGCOLOR:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_POINTSIZE:
        return true;  // read by the effects; no fixed-function state in a core profile
    default:
        return false;
    }
}

} // namespace gpu
