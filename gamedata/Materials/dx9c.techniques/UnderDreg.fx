// Specks floating in the water around the eye, on the weather's rain quads
// (a place in the unit box, a weight and a corner each): spread over the
// emitter box, drifting by their speed over the game time, wrapped back
// into the box and faded at its edges. One block per draw:
//   0-2 eye, 15-30 projection, 31-33 emitter box, 34-36 speed (y, x, z),
//   37 alpha, 38-39 scale, 43 random scale, 44-46 random speed, 47-49 colour.
// VDADD(0, POSITION3)
// VDADD(0, TEX1)
// VDADD(0, TEX2)
#include "include/common.fxh"

float fRenderPriority = 310;
float vDreg[51] : SS_SHADERDATA;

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
            out float vAlpha;
            void main() {
                vec3 eye = vec3(vDreg[0], vDreg[1], vDreg[2]);
                vec3 box = max(vec3(vDreg[31], vDreg[32], vDreg[33]), vec3(0.001));
                float spread = TEXCOORD0 - 0.75;
                vec3 speed = vec3(vDreg[35], vDreg[34], vDreg[36]) + vec3(vDreg[44], vDreg[45], vDreg[46]) * spread;
                vec3 place = POSITION * 0.5 * box + speed * fTime;
                vec3 rel = mod(place - eye + 0.5 * box, box) - 0.5 * box;
                vec3 edge = abs(rel) / (0.5 * box);
                float fade = clamp((1.0 - max(edge.x, max(edge.y, edge.z))) * 4.0, 0.0, 1.0);
                float size = vDreg[38] * (1.0 + vDreg[43] * spread);
                vec3 world = eye - vcPivot + rel + (mxInvView[0] * (TEXCOORD1.x - 0.5) + mxInvView[1] * (TEXCOORD1.y - 0.5)) * size;
                gl_Position = ToClip(world);
                vUv = TEXCOORD1;
                vAlpha = fade * vDreg[37];
            }
        }
        fragment {
            in vec2 vUv;
            in float vAlpha;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                oColour = vec4(texel.rgb * vec3(vDreg[47], vDreg[48], vDreg[49]), texel.a * clamp(vAlpha, 0.0, 1.0));
            }
        }
    }
}
