// The lens flare's sprites: each a quad of the texture strip placed along
// the line from the sun through the centre of the picture (its place 0 on
// the sun, 1 on the far side), sized in the picture's height, turned by its
// own angle in degrees, tinted by its colour and dimmed by the share of the
// sun that shows (the one-pixel TEX_INTENSITY) and by the clouds.
// VDADD(0, POSITION3)
// VDADD(0, TEX2)
// VDADD(0, TEX1)
// VDADD(0, DIFFUSE)
#include "include/common.fxh"

float fRenderPriority = 5002;
float4x4 mxFlareWvp : SS_WVPMATRIX;
float4 vFlareAxis : SS_FLAREAXIS;
float fCloudFade : SS_EXTINFL = 1;
texture TEX_INTENSITY;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ONE;
        DestBlend = ONE;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            in float TEXCOORD1;
            in vec4 COLOR0;
            out vec2 vUv;
            out vec4 vColour;
            void main() {
                vec3 view = mxView * vec4(-vFlareAxis.xyz, 0.0);
                vec4 clip = mxProj * vec4(view, 1.0);
                vec2 sun = clip.xy / max(abs(clip.w), 1e-20) * sign(clip.w);
                vec2 centre = mix(sun, -sun, POSITION.z);
                float angle = radians(TEXCOORD1);
                vec2 corner = vec2(POSITION.x * cos(angle) - POSITION.y * sin(angle),
                                   POSITION.x * sin(angle) + POSITION.y * cos(angle));
                float aspect = max(vFlareAxis.w, 0.01);
                gl_Position = vec4(centre + vec2(corner.x / aspect, corner.y), 0.5, 1.0);
                vUv = TEXCOORD0;
                vColour = COLOR0;
            }
        }
        fragment {
            in vec2 vUv;
            in vec4 vColour;
            out vec4 oColour;
            void main() {
                float shown = textureLod(TEX_INTENSITY, vec2(0.5, 0.5), 0.0).r * fCloudFade;
                vec4 texel = texture(TEX_0, vUv) * vColour;
                oColour = vec4(texel.rgb * texel.a * shown, 0.0);
            }
        }
    }
}
