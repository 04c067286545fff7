// The lens flare's intensity stage: 256 points, a 16 by 16 grid over -1..1,
// each taking the sky mask at its place on the sun's disc (the grid scaled
// by the sun's size around where the sun shows) and all adding their 1/256
// into one pixel: the share of the sun that is not hidden.
// VDADD(0, POSITION2)
#include "../include/common.fxh"

float fRenderPriority = 5001;
float3 SUN_DIRECTION;
float SUN_SIZE;
texture TEX_SCREEN;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ONE;
        DestBlend = ONE;
        vertex {
            in vec2 POSITION;
            out float vShare;
            void main() {
                vec3 view = mxView * vec4(-SUN_DIRECTION, 0.0);
                vec4 clip = mxProj * vec4(view, 1.0);
                vec2 sun = clip.xy / max(abs(clip.w), 1e-20) * sign(clip.w);
                // The sun's disc: a few hundredths of the picture per unit
                // of the sky's sun size.
                vec2 at = sun + POSITION * max(SUN_SIZE, 0.1) * 0.01;
                vec2 uv = vec2(at.x * 0.5 + 0.5, 0.5 - at.y * 0.5);
                bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
                vShare = inside ? textureLod(TEX_SCREEN, uv, 0.0).r / 256.0 : 0.0;
                gl_Position = vec4(0.0, 0.0, 0.5, 1.0);
                gl_PointSize = 1.0;
            }
        }
        fragment {
            in float vShare;
            out vec4 oColour;
            void main() {
                oColour = vec4(vShare, vShare, vShare, vShare);
            }
        }
    }
}
