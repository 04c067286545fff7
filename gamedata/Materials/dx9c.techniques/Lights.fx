// Slanted shafts of light under the surface: each shaft a quad standing at
// its base point, spread sideways across the view and raised along the
// light; brightest at its glowing top, faded out beyond "SS_DISTANCE" tiles
// of the eye and added to the picture.
// VDADD(0, POSITION3)
// VDADD(0, TEX1)
// VDADD(0, TEX3)
// VDADD(0, TEX1)
#include "include/common.fxh"
#include "include/underwater.fxh"

float fRenderPriority = 305;
float SS_LIGHTS_COLOR[4] : SS_LIGHTS_COLOR = {1, 1, 1, 0.5};
float SS_DISTANCE[1] : SS_DISTANCE = {40};

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = ONE;
        vertex {
            in vec3 POSITION;
            in float TEXCOORD0;
            in vec3 TEXCOORD1;
            in float TEXCOORD2;
            out float vAlpha;
            void main() {
                vec3 world = POSITION - vcPivot + TEXCOORD1 + mxInvView[0] * TEXCOORD0;
                gl_Position = ToClip(world);
                float far = max(SS_DISTANCE[0] * 50.0, 1.0);
                float near = 1.0 - clamp(distance(world, UnderEye()) / far, 0.0, 1.0);
                vAlpha = SS_LIGHTS_COLOR[3] * TEXCOORD2 * near;
            }
        }
        fragment {
            in float vAlpha;
            out vec4 oColour;
            void main() {
                oColour = vec4(SS_LIGHTS_COLOR[0], SS_LIGHTS_COLOR[1], SS_LIGHTS_COLOR[2], clamp(vAlpha, 0.0, 1.0));
            }
        }
    }
}
