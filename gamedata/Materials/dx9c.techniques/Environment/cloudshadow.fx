// A cloud's shadow on the land: a top, mid or shore range of a land piece
// drawn once more with the cloud's shadow texture projected along the sun
// (the projection takes an origin-relative point to its texture coordinate
// in u and w), darkening the ground under it by the shadow's strength.
// VDADD(0, POSITION3)
#include "../include/common.fxh"

float fRenderPriority = 11;
float fShadowAlpha : SS_ALPHA = 1;
float2 vcShadowHide : SS_HIDEDISTSQ = {-0.001, 15};
float4x3 mxShadow : SS_MXTEXCRDS;
texture TEX_1;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec3 POSITION;
            out vec3 vWorld;
            void main() {
                vWorld = ToWorld(POSITION);
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            out vec4 oColour;
            void main() {
                vec2 uv = (mxShadow * vec4(vWorld, 1.0)).xz;
                if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
                    discard;
                float fade = clamp(length(vWorld - vcCamPos) * vcShadowHide.x + vcShadowHide.y, 0.0, 1.0);
                float a = texture(TEX_0, uv).a * fShadowAlpha * fade;
                oColour = vec4(0.0, 0.0, 0.0, clamp(a, 0.0, 1.0));
            }
        }
    }
}
