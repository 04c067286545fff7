// Flags waved by blend shapes. Streams 1 and 2 each hold one shape: a
// position change and a normal change per vertex (24 bytes). The flag sets
// "BS_PARAM" per draw to (weight, 1 - weight): the first shape is added with
// the weight, the second with its complement. Lit as flag.fx and seen from
// both sides; white where no texture is bound.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(1, TEX3)
// VDADD(1, TEX3)
// VDADD(2, TEX3)
// VDADD(2, TEX3)
#include "include/common.fxh"
#include "include/lit.fxh"

float fRenderPriority = 10;
int nBShapes = 2;
float BS_PARAM[2] : BS_PARAM;

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            in vec3 TEXCOORD1;
            in vec3 TEXCOORD2;
            in vec3 TEXCOORD3;
            in vec3 TEXCOORD4;
            out vec3 vWorld;
            out vec3 vNormal;
            out vec2 vUv;
            void main() {
                vec3 position = POSITION + BS_PARAM[0] * TEXCOORD1 + BS_PARAM[1] * TEXCOORD3;
                vec3 normal = NORMAL + BS_PARAM[0] * TEXCOORD2 + BS_PARAM[1] * TEXCOORD4;
                vWorld = ToWorld(position);
                vNormal = mat3(mxWorld) * normal;
                vUv = TEXCOORD0;
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            in vec3 vNormal;
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 texel = bUseTexture ? texture(TEX_0, vUv) : vec4(1.0);
                vec3 light = LitLight(vWorld, gl_FrontFacing ? vNormal : -vNormal);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * light, vMaterialColor.a * texel.a);
            }
        }
    }
}
