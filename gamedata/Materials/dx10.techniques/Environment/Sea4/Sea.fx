// The sea of water mode 4: the projected grid lifted by the designer's
// heights, coloured by depth scattering and the reflection cube through the
// Fresnel table; the screen texture bends the normal and lays the foam.
// VDADD(0, TEX2)
#include "../../../dx9c.techniques/Environment/Sea3/sea3.fxh"

float fRenderPriority = 2;
textureCUBE TEX_1;
texture TEX_2;
float fScattering : SS_SEA_SCATTERING_INTENSITY = 1;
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
                vec2 screen = gl_FragCoord.xy / vec2(max(textureSize(TEX_0, 0), ivec2(1)));
                vec4 detail = texture(TEX_0, screen);
                vec2 bend = (detail.rg - 0.5) * 6.0 * vSeaProps[26];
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
                float lit = 0.6 + 0.8 * max(dot(n, sun), 0.0);
                vec3 delta = SeaPropVec3(28) - SeaPropVec3(31);
                vec3 water = (SeaPropVec3(31) + delta * lift * fScattering) * lit;
                vec3 colour = mix(water, reflected, clamp(fresnel, 0.0, 1.0));
                colour = mix(colour, SeaPropVec3(5), clamp(detail.b, 0.0, 1.0));
                oColour = vec4(colour, 1.0);
            }
        }
    }
}
