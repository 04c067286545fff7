// Objects lit by an ambient term and, with USE_POINT_LIGHTS, by up to eight
// point lights from the light provider. A light's reach falls off as
// 1 - d^2 / range^2. "useShadowMap" darkens what the sun's shadow map
// covers; "genShadowMap" writes the casters' light-space depth into it.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/common.fxh"
#include "include/shadows.fxh"

#include "include/lit.fxh"

float fRenderPriority = 10;
// How much of its light a receiver loses in full shadow.
float fShadowDarkness = 0.5;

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
            void main() { oColour = LitColour(vWorld, vNormal, vUv); }
        }
    }
}

technique useShadowMap < string Mode = "opaque"; > {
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
                vec4 colour = LitColour(vWorld, vNormal, vUv);
                colour.rgb *= 1.0 - fShadowDarkness * (1.0 - SunVisibility(vWorld));
                oColour = colour;
            }
        }
    }
}

// The view-projection is the light's while the casters draw. The cull mode
// and depth biases are the shadow map's to set.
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
