// Cloth and rope: always textured (TEX_0), lit like the lit objects, seen
// from both sides (a back face turns its normal toward the eye).
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/common.fxh"
#include "include/lit.fxh"

float fRenderPriority = 10;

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
            out vec3 vWorld;
            out vec3 vNormal;
            out vec2 vUv;
            void main() {
                vWorld = ToWorld(POSITION);
                vNormal = mat3(mxWorld) * NORMAL;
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
                vec4 texel = texture(TEX_0, vUv);
                vec3 light = LitLight(vWorld, gl_FrontFacing ? vNormal : -vNormal);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * light, vMaterialColor.a * texel.a);
            }
        }
    }
}
