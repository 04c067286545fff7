// The shared effect: what every object is drawn with when its own effect
// cannot be built. Unlit, its material colour times TEX_0 when one is bound.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/common.fxh"
#include "include/shadows.fxh"

float fRenderPriority = 100;

// The current environment's values, written whenever it initialises: the
// sun (direction, diffuse and specular colours), the ambient colour, the
// scattering power, the sky cube's HDR decompression, the lighting cube and
// the factures' bump maps.
float DirLight[9];
float4 EnvironmentAmbient;
float ENV_SCATTERING_POWER;
float2 ENV_HDR_DECOMPRESS;
textureCUBE ENVIRONMENT_CUBEMAP;
texture2D METAL_FACTURE_BUMP;
texture2D WOOD_FACTURE_BUMP;
texture2D PAINT_FACTURE_BUMP;

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = CCW;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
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
                oColour = vMaterialColor * texel;
            }
        }
    }
}
