// A half of a wave ribbon behind a hull: the wake's profile texture (across
// the band from its middle, along it by age) bends the normal outwards by its
// slope and lays its foam, faded by the opacities of the segment's ends.
// VDADD(0, TEX2)
#include "../sea3.fxh"
#include "../patch.fxh"

float fRenderPriority = 3;
float fAlpha0 : SS_ALPHA0;
float fAlpha1 : SS_ALPHA1;
// Ages of the second and the first point, and the half's range of u.
float4 vcRange : SS_TEXCOORD_RANGE;
float fNormalPower : SS_NORMAL_POWER = 1;
float3x3 mxTexture : SS_TEXTURE_PROJ_MX;
float2 vcTangent0 : SS_TANGENT0;
float2 vcTangent1 : SS_TANGENT1;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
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
                vec2 t = MapPoint(mxTexture, vWorld.xz);
                float lo = min(vcRange.x, vcRange.y), hi = max(vcRange.x, vcRange.y);
                if (t.x < vcRange.z || t.x > vcRange.w || t.y < lo - 1e-4 || t.y > hi + 1e-4)
                    discard;
                float span = vcRange.x - vcRange.y;
                float s = abs(span) > 1e-6 ? clamp((t.y - vcRange.y) / span, 0.0, 1.0) : 0.0;
                float alpha = mix(fAlpha0, fAlpha1, s);
                vec4 w = texture(TEX_0, vec2(abs(t.x), t.y));
                vec2 side = mix(vcTangent0, vcTangent1, s);
                vec2 outward = -sign(t.x) * side / max(length(side), 1e-6);
                vec2 bend = outward * (w.r - 0.5) * 0.6 * fNormalPower;
                oColour = vec4(0.5 + bend.x, 0.5 + bend.y, w.b, clamp(alpha, 0.0, 1.0));
            }
        }
    }
}
