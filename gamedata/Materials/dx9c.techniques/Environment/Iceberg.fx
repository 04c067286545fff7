// An iceberg: its ice sides (TEX_0) and snow top (TEX_1), each tiled by its
// "ICE_TILE" value and brightened by its "ICE_SCALE" value, mixed by how
// steeply the surface faces up, and lit by the ambient term and the sun.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../include/common.fxh"
#include "../include/shadows.fxh"
#include "../include/lit.fxh"

float fRenderPriority = 10;
float fShadowDarkness = 0.5;
texture TEX_1;
float ICE_TILE[2] : ICE_TILE = {1, 1};
float ICE_SCALE[2] : ICE_SCALE = {1, 1};

glsl {
    vec4 IceColour(vec3 world, vec3 normal, vec2 uv) {
        float top = smoothstep(0.6, 0.9, normalize(normal).y);
        vec3 colour = mix(texture(TEX_0, uv * ICE_TILE[0]).rgb * ICE_SCALE[0],
                          texture(TEX_1, uv * ICE_TILE[1]).rgb * ICE_SCALE[1], top);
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
            void main() { oColour = IceColour(vWorld, vNormal, vUv); }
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
                vec4 colour = IceColour(vWorld, vNormal, vUv);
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
