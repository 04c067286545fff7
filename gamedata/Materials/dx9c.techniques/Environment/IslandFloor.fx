// The sea floor round an island: the fourth terrain layer tiled by its
// "ISL_TILE" value and scaled by its "ISL_SCALE" value, lit by the ambient
// term and darkened where the island shades it from the sun.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../include/common.fxh"
#include "../include/shadows.fxh"
#include "../include/lit.fxh"

float fRenderPriority = 9;
float fShadowDarkness = 0.5;
float ISL_TILE[1] : ISL_TILE = {1};
float ISL_SCALE[1] : ISL_SCALE = {1};

glsl {
    vec4 FloorColour(vec3 world, vec3 normal, vec2 uv) {
        vec3 texel = texture(TEX_0, uv * ISL_TILE[0]).rgb * ISL_SCALE[0];
        return vec4(texel * LitLight(world, normal), 1.0);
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
            void main() { oColour = FloorColour(vWorld, vNormal, vUv); }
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
                vec4 colour = FloorColour(vWorld, vNormal, vUv);
                colour.rgb *= 1.0 - fShadowDarkness * (1.0 - SunVisibility(vWorld));
                oColour = colour;
            }
        }
    }
}
