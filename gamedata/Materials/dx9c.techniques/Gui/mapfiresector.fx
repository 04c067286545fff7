// Material "Gui/mapfiresector": a vessel's fire range on the tactical map,
// the texture's ring in the colour of the vessel's side. The 20-byte
// vertex: a corner of the unit square (-1..1), a packed colour and texture
// coordinates. The 2x3 transform scales the square by the range and takes
// it to normalised device coordinates; the renderer's scissor clips it.
// VDADD(0, POSITION2)
// VDADD(0, DIFFUSE)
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
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec2 POSITION;
            in vec4 COLOR0;
            in vec2 TEXCOORD0;
            out vec4 vColour;
            out vec2 vUv;
            void main() {
                vColour = COLOR0;
                vUv = TEXCOORD0;
                vec2 p = vec2(POSITION.x * vTransform[0] + POSITION.y * vTransform[2] + vTransform[4],
                              POSITION.x * vTransform[1] + POSITION.y * vTransform[3] + vTransform[5]);
                gl_Position = vec4(p, fDepth, 1.0);
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = vColour * texture(TEX_0, vUv); }
        }
    }
}
