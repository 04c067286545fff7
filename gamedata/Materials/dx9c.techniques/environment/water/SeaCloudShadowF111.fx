// Textures projected flat onto the sea (drops outside the grid, cloud
// shadows): the projected texture darkens the water under it.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../../include/common.fxh"

float fRenderPriority = 30;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ZERO;
        DestBlend = SRCCOLOR;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            out vec2 vUv;
            void main() {
                vUv = TEXCOORD0;
                gl_Position = ToClip(ToWorld(POSITION));
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 texel = bUseTexture ? texture(TEX_0, vUv) : vec4(1.0);
                oColour = vec4(mix(vec3(1.0), texel.rgb * vMaterialColor.rgb, texel.a * vMaterialColor.a), 1.0);
            }
        }
    }
}
