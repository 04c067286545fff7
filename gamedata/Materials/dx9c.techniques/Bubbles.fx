// The bubbles of a dive on the weather's rain quads: spread within
// "SS_DISTANCE" of the eye, rising and wobbling over the game time, each
// "SS_SCALE" across with its weight, drawn with the bubble texture.
// VDADD(0, POSITION3)
// VDADD(0, TEX1)
// VDADD(0, TEX2)
#include "include/common.fxh"

float fRenderPriority = 320;
float SS_BUBBLES_COLOR[4] : SS_BUBBLES_COLOR = {1, 1, 1, 0.5};
float SS_DISTANCE[1] : SS_DISTANCE = {3};
float SS_SCALE[1] : SS_SCALE = {1};

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec3 POSITION;
            in float TEXCOORD0;
            in vec2 TEXCOORD1;
            out vec2 vUv;
            void main() {
                float d = max(SS_DISTANCE[0], 0.001);
                float rise = mod(fTime * (1.0 + TEXCOORD0) + POSITION.y * d, 2.0 * d) - d;
                vec3 wobble = vec3(sin(fTime * 5.0 + POSITION.x * 9.0), 0.0, cos(fTime * 4.0 + POSITION.z * 7.0)) * 0.05;
                vec3 rel = vec3(POSITION.x * d, rise, POSITION.z * d) + wobble;
                float size = SS_SCALE[0] * 0.05 * TEXCOORD0;
                vec3 world = mxInvView[3] + rel + (mxInvView[0] * (TEXCOORD1.x - 0.5) + mxInvView[1] * (TEXCOORD1.y - 0.5)) * size;
                gl_Position = ToClip(world);
                vUv = TEXCOORD1;
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                oColour = vec4(texel.rgb * vec3(SS_BUBBLES_COLOR[0], SS_BUBBLES_COLOR[1], SS_BUBBLES_COLOR[2]),
                               texel.a * SS_BUBBLES_COLOR[3]);
            }
        }
    }
}
