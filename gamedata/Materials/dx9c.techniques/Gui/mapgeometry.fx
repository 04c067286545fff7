// Material "Gui/mapgeometry": the detection areas of the tactical map. The
// discs write no colour: they mark the stencil, and the map's stencil image
// ("Gui/mapstencil") then lays the naval-area tint over the marked pixels
// once, however many discs overlap there. The 16-byte vertex: x and z of
// the unit disc, then two unused floats. The 2x3 transform takes the disc
// to normalised device coordinates; the renderer's scissor clips it.
// VDADD(0, POSITION2)
// VDADD(0, TEX2)
#include "../include/common.fxh"

float vTransform[6] : SS_TRANSFORM;
float fDepth : SS_DEPTH;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ScissorTestEnable = true;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        ColorWriteEnable = 0;
        StencilEnable = true;
        StencilFunc = Always;
        StencilRef = 1;
        StencilFail = Keep;
        StencilZFail = Keep;
        StencilPass = Replace;
        vertex {
            in vec2 POSITION;
            in vec2 TEXCOORD0;
            void main() {
                vec2 p = vec2(POSITION.x * vTransform[0] + POSITION.y * vTransform[2] + vTransform[4],
                              POSITION.x * vTransform[1] + POSITION.y * vTransform[3] + vTransform[5]);
                gl_Position = vec4(p, fDepth, 1.0);
            }
        }
        fragment { out vec4 oColour; void main() { oColour = vec4(0.0); } }
    }
}
