// The cloud layer: camera-facing billboards of every cloud. A vertex holds
// the particle's place in its cloud, its spin, its lit colour, its texture
// coordinate (the whole part picks one of the four puffs of the texture,
// the rest lies within it) and its corner already scaled by the particle's
// size. The cloud's matrix comes per draw; the layer's block holds:
//   0 game time, 1-2 the fade slope and offset over the distance to the eye,
//   3 rotate speed, 4 twist speed, 5 the sideways stretch of the billboards.
// VDADD(0, POSITION3)
// VDADD(0, TEX1)
// VDADD(0, TEX4)
// VDADD(0, TEX2)
// VDADD(0, TEX2)
#include "include/common.fxh"

float fRenderPriority = 250;
float vCloudLayer[6] : SS_DATA;
// The cloud's 4x3 matrix row by row, then the larger of its scales.
float vCloud[13] : SS_DYNAMIC_DATA;

glsl {
    vec3 CloudWorld(vec3 p) {
        return vec3(vCloud[0] * p.x + vCloud[3] * p.y + vCloud[6] * p.z + vCloud[9],
                    vCloud[1] * p.x + vCloud[4] * p.y + vCloud[7] * p.z + vCloud[10],
                    vCloud[2] * p.x + vCloud[5] * p.y + vCloud[8] * p.z + vCloud[11]);
    }
}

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
            in vec4 TEXCOORD1;
            in vec2 TEXCOORD2;
            in vec2 TEXCOORD3;
            out vec4 vColour;
            out vec2 vUv;
            out float vFog;
            void main() {
                vec3 centre = CloudWorld(POSITION);
                // Each billboard turns slowly about the view by its spin.
                float angle = TEXCOORD0 * vCloudLayer[0] * vCloudLayer[3] * 0.01;
                float c = cos(angle), s = sin(angle);
                vec2 corner = vec2(c * TEXCOORD3.x - s * TEXCOORD3.y, s * TEXCOORD3.x + c * TEXCOORD3.y);
                corner.x *= vCloudLayer[5];
                vec3 right = mxInvView[0];
                vec3 up = mxInvView[1];
                vec3 world = centre + right * corner.x + up * corner.y;
                float dist = length(world - vcCamPos);
                float fade = clamp(vCloudLayer[1] * dist + vCloudLayer[2], 0.0, 1.0);
                vColour = vec4(TEXCOORD1.rgb, clamp(TEXCOORD1.a, 0.0, 1.0) * fade);
                vec2 cell = floor(TEXCOORD2);
                vUv = (TEXCOORD2 - cell) + cell * 0.5;
                float span = max(UnifiedFog[1] - UnifiedFog[0], 1.0);
                vFog = clamp((dist - UnifiedFog[0]) / span, 0.0, 1.0) * 0.6;
                gl_Position = ToClip(world);
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vUv;
            in float vFog;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                // The fog block: start, end, colour, bottom colour, black height.
                vec3 fog = vec3(UnifiedFog[2], UnifiedFog[3], UnifiedFog[4]);
                oColour = vec4(mix(vColour.rgb * texel.rgb, fog, vFog), vColour.a * texel.a);
            }
        }
    }
}
