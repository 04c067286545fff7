// A wave crest spot: its blob bends the normal along the spot's drift and
// lays a little foam on the crest.
// VDADD(0, TEX2)
#include "../sea3.fxh"
#include "../patch.fxh"

float fRenderPriority = 4;
texture TEX_1;
float fAlpha : SS_ALPHA;
float fPersp : SS_PERSPCORRECTION = 1;
float2 vcCorners[4] : SS_POS_CORNERS;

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
                vec2 local = SpotLocal(vWorld.xz, vcCorners[0], vcCorners[1], vcCorners[3]);
                float shape = SpotShape(local);
                if (shape <= 0.001)
                    discard;
                vec2 along = vcCorners[1] - vcCorners[0];
                vec2 bend = along / max(length(along), 1e-4) * 0.25 * (local.x * 2.0 - 1.0);
                float a = clamp(shape * fAlpha * fPersp, 0.0, 1.0);
                oColour = vec4(0.5 + bend.x, 0.5 + bend.y, 0.3 * shape, a);
            }
        }
    }
}
