#pragma once
// Device render states by their Direct3D 9 numbers, applied to the GL
// context. States GL has no counterpart for in a core profile (fog, point
// size) are only kept, for the effect layer to read. Needs the device's GL
// context current.

#include <array>
#include <cstdint>

namespace gpu {

enum RenderStateType : uint32_t {
    RS_FILLMODE = 8,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_FOGCOLOR = 34,
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_POINTSIZE = 154,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_MULTISAMPLEMASK = 162,
    RS_BLENDFACTOR = 193,
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_DEPTHBIAS = 195,
};

enum BlendValue : uint32_t {
    BLEND_ZERO = 1, BLEND_ONE, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, BLEND_SRCALPHA, BLEND_INVSRCALPHA,
    BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_DESTCOLOR, BLEND_INVDESTCOLOR, BLEND_SRCALPHASAT,
    BLEND_BOTHSRCALPHA, BLEND_BOTHINVSRCALPHA, BLEND_BLENDFACTOR, BLEND_INVBLENDFACTOR,
};

class RenderStates {
public:
    static constexpr uint32_t kStateCount = 256;

    RenderStates();
    // Applies and keeps the value; false (and nothing changes) for state 0,
    // unknown states and values the state does not take.
    bool Set(uint32_t state, uint32_t value);
    uint32_t Get(uint32_t state) const { return state < kStateCount ? m_values[state] : 0; }
    // Float states travel as the bit pattern of a 32-bit float.
    float GetFloat(uint32_t state) const;
    // Applies every kept value again (a new context, or state changed behind our back).
    void Reapply();

private:
    bool Apply(uint32_t state, uint32_t value);
    void ApplyBlend();
    void ApplyDepthBias();

    std::array<uint32_t, kStateCount> m_values{};
};

} // namespace gpu
