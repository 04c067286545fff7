// The screen texture of the sea: the whole grid with the slopes of the
// animated height frames as a bent normal (red x, green z, 0.5 flat).
// VDADD(0, TEX2)
#include "sea3.fxh"

float fRenderPriority = -9;
texture TEX_1;
float2 vcTextureScale : SS_TEXTURE_SCALE;
float fFrameBlend : SS_DEPTH_PARAM;

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec2 TEXCOORD0;
            out vec3 vWorld;
            void main() {
                vWorld = SeaVertex(TEXCOORD0);
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            out vec4 oColour;
            void main() {
                vec2 tc = (vWorld.xz + vcPivot.xz) * vcTextureScale;
                vec2 a = texture(TEX_0, tc).rg;
                vec2 b = texture(TEX_1, tc).rg;
                oColour = vec4(mix(a, b, fFrameBlend), 0.0, 1.0);
            }
        }
    }
}
