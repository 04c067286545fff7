// The land's items (houses, sheds): merged per patch in world space, each
// vertex carrying its item's base point, its texture coordinate in TEX_0 and
// the brightness of the land's colour map under the item. "SS_PATCHALPHA"
// is the patch's fade, "SS_FADEDIST" the trees' distances (unused here).
// VDADD(0, POSITION3)
// VDADD(0, TEX3)
// VDADD(0, TEX2)
// VDADD(0, TEX1)
#include "../include/common.fxh"

float fRenderPriority = 10;
float fPatchAlpha : SS_PATCHALPHA = 1;
float3 vcFadeDist : SS_FADEDIST = {-1, -1, 0};

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 TEXCOORD0;
            in vec2 TEXCOORD1;
            in float TEXCOORD2;
            out vec2 vUv;
            out float vLight;
            void main() {
                vUv = TEXCOORD1;
                vLight = clamp(TEXCOORD2, 0.35, 2.0);
                gl_Position = ToClip(ToWorld(POSITION));
            }
        }
        fragment {
            in vec2 vUv;
            in float vLight;
            out vec4 oColour;
            void main() { oColour = vec4(texture(TEX_0, vUv).rgb * vLight, 1.0); }
        }
    }
}
