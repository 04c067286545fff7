// Objects lit by an ambient term and, with USE_POINT_LIGHTS, by up to eight
// point lights from the light provider. A light's reach falls off as
// 1 - d^2 / range^2.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/common.fxh"

#define MAX_POINT_LIGHTS 8

float fRenderPriority = 10;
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
        CullMode = CCW;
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
                vec3 n = normalize(vNormal);
                vec3 light = vAmbient.rgb;
#ifdef USE_POINT_LIGHTS
                for (int i = 0; i < point_lights_count && i < MAX_POINT_LIGHTS; ++i) {
                    vec3 toLight = point_lights[i].xyz - vWorld;
                    float reach = clamp(1.0 - dot(toLight, toLight) * point_lights[16 + i / 4][i % 4], 0.0, 1.0);
                    light += point_lights[8 + i].rgb * max(dot(n, normalize(toLight)), 0.0) * reach;
                }
#endif
                vec4 texel = bUseTexture ? texture(TEX_0, vUv) : vec4(1.0);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * light, vMaterialColor.a * texel.a);
            }
        }
    }
}
