// Material "Gui/radarland": an island's outline on the tactical map's radar
// form, drawn from its own static buffers. The 16-byte vertex: x and z in
// map space, then the first texture coordinates. The map's 2x3 transform takes map
// space to normalised device coordinates; the renderer's scissor clips it.
// VDADD(0, POSITION2)
// VDADD(0, TEX2)
#include "../include/common.fxh"

float vTransform[6] : SS_TRANSFORM;
float fDepth : SS_DEPTH;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ScissorTestEnable = true;
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = true;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec2 POSITION;
            in vec2 TEXCOORD0;
            out vec2 vUv;
            void main() {
                vUv = TEXCOORD0;
                vec2 p = vec2(POSITION.x * vTransform[0] + POSITION.y * vTransform[2] + vTransform[4],
                              POSITION.x * vTransform[1] + POSITION.y * vTransform[3] + vTransform[5]);
                gl_Position = vec4(p, fDepth, 1.0);
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            // The radar screen's echo green.
            void main() { oColour = vec4(0.25, 0.75, 0.35, 0.9); }
        }
    }
}
