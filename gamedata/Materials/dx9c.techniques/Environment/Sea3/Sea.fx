// The sea of water mode 3: the projected grid lifted by the designer's
// heights, coloured by depth scattering, the reflection cube through the
// Fresnel table and the sun's shine; the screen texture bends the normal and lays the foam.
// VDADD(0, TEX2)
#include "sea3.fxh"

float fRenderPriority = 2;
textureCUBE TEX_1;
texture TEX_2;
float fScattering : SS_SEA_SCATTERING_INTENSITY = 1;
float3 vcDeltaColor : SS_SEA_DELTA_COLOR;
float2 vcScreenSize : SS_SCREEN_RESOLUTION;
float fSeaAmp : SS_SEA_AMP = 1;
// Towards the sun, as the first water surface reads it.
shared float3 vSunDirection = {0.3, 0.45, 0.84};

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec2 TEXCOORD0;
            out vec3 vWorld;
            void main() {
                vWorld = SeaVertex(TEXCOORD0);
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            out vec4 oColour;
            void main() {
                vec2 screen = gl_FragCoord.xy / max(vcScreenSize, vec2(1.0));
                // The frames keep gentle slopes in a few steps of the byte.
                vec2 bend = (texture(TEX_0, screen).rg - 0.5) * 6.0 * vSeaProps[26];
                vec3 n = normalize(vec3(bend.x, 1.0, bend.y));
                vec3 toEye = vcCamPos - vWorld;
                vec3 v = toEye / max(length(toEye), 1e-4);
                float c = dot(v, n);
                float fresnel = texture(TEX_2, vec2(clamp(c * 0.5 + 0.5, 0.0, 1.0), 0.5)).r;
                // Until the reflection cameras have drawn the cube it is
                // black: the top colour stands in for the sky.
                vec3 reflected = max(texture(TEX_1, reflect(-v, n)).rgb, SeaPropVec3(28) * 1.5) * vSeaProps[27];
                float lift = clamp(vWorld.y / max(fSeaAmp, 1e-3) * 0.5 + 0.5, 0.0, 1.0);
                vec3 sun = normalize(vSunDirection + vec3(0.0, 1e-4, 0.0));
                // The slopes facing the sun catch more of its light.
                float lit = 0.6 + 0.8 * max(dot(n, sun), 0.0);
                vec3 water = (SeaPropVec3(31) + vcDeltaColor * lift * fScattering) * lit;
                float shine = pow(max(dot(reflect(-v, n), sun), 0.0), max(vSeaProps[37], 1.0));
                vec3 colour = mix(water, reflected, clamp(fresnel, 0.0, 1.0));
                colour += SeaPropVec3(34) * shine * vSeaProps[38] * 4.0;
                // The wakes, spots and rings lay their foam in the screen
                // texture's blue channel.
                float foam = clamp(texture(TEX_0, screen).b, 0.0, 1.0);
                colour = mix(colour, SeaPropVec3(5), foam);
                oColour = vec4(colour, 1.0);
            }
        }
    }
}
