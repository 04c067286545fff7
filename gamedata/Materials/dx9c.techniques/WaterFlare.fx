// The sun's glint on the water, a camera-facing quad drawn by the flare
// camera: its texture times the vertex colour, added to the picture.
// VDADD(0, POSITION3)
// VDADD(0, DIFFUSE)
// VDADD(0, TEX2)
#include "include/common.fxh"

float fRenderPriority = 200;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = ONE;
        vertex {
            in vec3 POSITION;
            in vec4 COLOR0;
            in vec2 TEXCOORD0;
            out vec4 vColour;
            out vec2 vUv;
            void main() {
                vColour = COLOR0;
                vUv = TEXCOORD0;
                gl_Position = ToClip(ToWorld(POSITION));
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                oColour = texture(TEX_0, vUv) * vColour;
            }
        }
    }
}
