// The height pass of a wave ribbon's half: the wake's profile texture (its
// height in alpha, biased by 128) raises the grid vertices under the patch's
// cells by the trail's height, faded by the opacities of the segment's ends.
#include "quad.fxh"
#include "../patch.fxh"

float fRenderPriority = 0;
float fAlpha0 : SS_ALPHA0;
float fAlpha1 : SS_ALPHA1;
float4 vcRange : SS_TEXCOORD_RANGE;
float3x3 mxTexture : SS_TEXTURE_PROJ_MX;
float fPathAmp : SS_PATH_AMP;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ONE;
        DestBlend = ONE;
        vertex {
            in float TEXCOORD0;
            void main() { gl_Position = QuadPosition(TEXCOORD0); }
        }
        fragment {
            out vec4 oHeight;
            void main() {
                vec2 t = MapPoint(mxTexture, SeaPlane(QuadGrid(gl_FragCoord.xy)));
                float lo = min(vcRange.x, vcRange.y), hi = max(vcRange.x, vcRange.y);
                if (t.x < vcRange.z || t.x > vcRange.w || t.y < lo || t.y > hi)
                    discard;
                float span = vcRange.x - vcRange.y;
                float s = abs(span) > 1e-6 ? clamp((t.y - vcRange.y) / span, 0.0, 1.0) : 0.0;
                float h = (texture(TEX_0, vec2(abs(t.x), t.y)).a * 255.0 - 128.0) / 128.0;
                oHeight = vec4(h * fPathAmp * mix(fAlpha0, fAlpha1, s), 0.0, 0.0, 0.0);
            }
        }
    }
}
