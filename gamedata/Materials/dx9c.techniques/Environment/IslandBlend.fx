// An island's terrain: four layers, each tiled by its "ISL_TILE" value and
// brightened by its "ISL_SCALE" value, mixed by the blend map (red, green
// and blue give the first three layers, what they leave the fourth) and
// lit by the ambient term and the sun.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../include/common.fxh"
#include "../include/shadows.fxh"
#include "../include/lit.fxh"

float fRenderPriority = 10;
float fShadowDarkness = 0.5;
texture TEX_1;
texture TEX_2;
texture TEX_3;
texture TEX_4;
float ISL_TILE[4] : ISL_TILE = {1, 1, 1, 1};
float ISL_SCALE[4] : ISL_SCALE = {1, 1, 1, 1};

glsl {
    vec4 IslandColour(vec3 world, vec3 normal, vec2 uv) {
        vec4 weights = texture(TEX_4, uv);
        float rest = clamp(1.0 - weights.r - weights.g - weights.b, 0.0, 1.0);
        vec3 colour = texture(TEX_0, uv * ISL_TILE[0]).rgb * ISL_SCALE[0] * weights.r +
                      texture(TEX_1, uv * ISL_TILE[1]).rgb * ISL_SCALE[1] * weights.g +
                      texture(TEX_2, uv * ISL_TILE[2]).rgb * ISL_SCALE[2] * weights.b +
                      texture(TEX_3, uv * ISL_TILE[3]).rgb * ISL_SCALE[3] * rest;
        return vec4(colour * LitLight(world, normal), 1.0);
    }
}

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
            void main() { oColour = IslandColour(vWorld, vNormal, vUv); }
        }
    }
}

technique useShadowMap < string Mode = "opaque"; > {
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
                vec4 colour = IslandColour(vWorld, vNormal, vUv);
                colour.rgb *= 1.0 - fShadowDarkness * (1.0 - SunVisibility(vWorld));
                oColour = colour;
            }
        }
    }
}

technique genShadowMap < string Mode = "opaque"; > {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            out vec4 vLight;
            void main() {
                vLight = mxViewProj * ToShadowGeneration(ToWorld(POSITION));
                gl_Position = vLight;
            }
        }
        fragment {
            in vec4 vLight;
            out vec4 oColour;
            void main() { oColour = vec4(vLight.z / vLight.w); }
        }
    }
}
