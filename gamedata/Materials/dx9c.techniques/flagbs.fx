// Flags waved by blend shapes. Streams 1 and 2 each hold one shape: a
// position change and a normal change per vertex (24 bytes). The flag sets
// "BS_PARAM" per draw to (weight, 1 - weight): the first shape is added with
// the weight, the second with its complement. Both faces of the cloth show.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(1, TEX3)
// VDADD(1, TEX3)
// VDADD(2, TEX3)
// VDADD(2, TEX3)
#include "include/common.fxh"

#define MAX_POINT_LIGHTS 8

float fRenderPriority = 10;
int nBShapes = 2;
float BS_PARAM[2] : BS_PARAM;
float4 vAmbient : AMBIENT = {0.2, 0.2, 0.2, 1};
#ifdef USE_POINT_LIGHTS
// Eight positions, eight colours, then eight attenuations (1 / range^2).
float4 point_lights[18];
int point_lights_count = MAX_POINT_LIGHTS;
int point_lights_count_4 = 0;
int point_lights_count_8 = 0;
#endif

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
                vec3 n = normalize(vNormal);
                // The side facing away from the light is lit as well.
                vec3 light = vAmbient.rgb + vec3(0.6) * abs(n.y);
#ifdef USE_POINT_LIGHTS
                for (int i = 0; i < point_lights_count && i < MAX_POINT_LIGHTS; ++i) {
                    vec3 toLight = point_lights[i].xyz - vWorld;
                    float reach = clamp(1.0 - dot(toLight, toLight) * point_lights[16 + i / 4][i % 4], 0.0, 1.0);
                    light += point_lights[8 + i].rgb * abs(dot(n, normalize(toLight))) * reach;
                }
#endif
                vec4 texel = bUseTexture ? texture(TEX_0, vUv) : vec4(1.0);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * light, vMaterialColor.a * texel.a);
            }
        }
    }
}
