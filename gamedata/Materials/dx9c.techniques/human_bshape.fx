// People's faces: up to four blend shapes mixed at once. Streams 1 to 4 each
// hold one shape, a position change and a normal change per vertex (24
// bytes); the mesh puts the shapes it shows into them and their weights into
// "BS_PARAM". The fourth shape comes in as tangent and binormal, the
// texture coordinates running out after the third. Drawn from both sides,
// as the shapes may fold the grid.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(1, TEX3)
// VDADD(1, TEX3)
// VDADD(2, TEX3)
// VDADD(2, TEX3)
// VDADD(3, TEX3)
// VDADD(3, TEX3)
// VDADD(4, TANGENT)
// VDADD(4, BINORMAL)
#include "include/common.fxh"
#include "include/lit.fxh"

float fRenderPriority = 10;
int nBShapes = 4;
float BS_PARAM[4] : BS_PARAM;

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
            in vec3 TEXCOORD5;
            in vec3 TEXCOORD6;
            in vec3 TANGENT;
            in vec3 BINORMAL;
            out vec3 vWorld;
            out vec3 vNormal;
            out vec2 vUv;
            void main() {
                vec3 position = POSITION + BS_PARAM[0] * TEXCOORD1 + BS_PARAM[1] * TEXCOORD3 +
                                BS_PARAM[2] * TEXCOORD5 + BS_PARAM[3] * TANGENT;
                vec3 normal = NORMAL + BS_PARAM[0] * TEXCOORD2 + BS_PARAM[1] * TEXCOORD4 +
                              BS_PARAM[2] * TEXCOORD6 + BS_PARAM[3] * BINORMAL;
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
                vec3 light = LitLight(vWorld, vNormal);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * light, vMaterialColor.a * texel.a);
            }
        }
    }
}
