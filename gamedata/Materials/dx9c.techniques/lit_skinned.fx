// Lit objects whose vertices follow up to four bones: three blend weights
// (the fourth is what remains of 1) and four bone indices packed as a colour.
// The bone palette holds each bone's offset times its current object-space
// matrix, filled by the engine up to dwMaxSkinTransforms.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(0, BLENDWEIGHT3)
// VDADD(0, BLENDINDEX4)
#include "include/common.fxh"

#define MAX_BONES 32

float fRenderPriority = 10;
float4 vAmbient : AMBIENT = {0.2, 0.2, 0.2, 1};
float4 vLightDir : LIGHTDIRECTION = {0.3, 0.8, 0.5, 0};
float4x3 SkinTransforms[MAX_BONES];
int dwMaxSkinTransforms = MAX_BONES;

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = CCW;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            in vec3 BLENDWEIGHT;
            in vec4 BLENDINDICES;
            out vec3 vNormal;
            out vec2 vUv;
            // Bone indices arrive as colour bytes in b, g, r, a order.
            vec3 Skin(vec3 p, float w) {
                ivec4 bones = ivec4(BLENDINDICES.zyxw * 255.0 + 0.5);
                float weights[4] = float[4](BLENDWEIGHT.x, BLENDWEIGHT.y, BLENDWEIGHT.z,
                                            1.0 - BLENDWEIGHT.x - BLENDWEIGHT.y - BLENDWEIGHT.z);
                vec3 sum = vec3(0.0);
                for (int i = 0; i < 4; ++i) {
                    int b = clamp(bones[i], 0, MAX_BONES - 1);
                    sum += weights[i] * (SkinTransforms[b] * vec4(p, w));
                }
                return sum;
            }
            void main() {
                vNormal = mat3(mxWorld) * Skin(NORMAL, 0.0);
                vUv = TEXCOORD0;
                gl_Position = ToClip(ToWorld(Skin(POSITION, 1.0)));
            }
        }
        fragment {
            in vec3 vNormal;
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 texel = bUseTexture ? texture(TEX_0, vUv) : vec4(1.0);
                float diffuse = max(dot(normalize(vNormal), normalize(vLightDir.xyz)), 0.0);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * (vAmbient.rgb + vec3(diffuse)), vMaterialColor.a);
            }
        }
    }
}
