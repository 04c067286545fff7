// Grass and stones: a square window of cells around the eye. Each vertex
// carries its mesh position (already turned), texture coordinate, its cell's
// slot in the group of 81 and the cell's base offset; the cell stands at the
// base offset's image within "SS_DISTANCE".z of the eye, lifted by the
// group's "SS_INSTANCEDATA" (ground normal times height).
// VDADD(0, POSITION3)
// VDADD(0, TEX2)
// VDADD(0, TEX1)
// VDADD(0, TEX2)
#include "include/common.fxh"

float fRenderPriority = 10;
float3 vcDistance : SS_DISTANCE = {-1, -1, 10};
float fStep : SS_STEP = 1;
float3 vcMeshScale : SS_MESH_SCALE = {1, 1, 1};
float2 vcBlendPos : SS_BLENDTEXPOS = {0, 0};
float2 vcBlendScale : SS_BLENDTEXSCALE = {1, 1};
float afInstances[243] : SS_INSTANCEDATA;

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            in float TEXCOORD1;
            in vec2 TEXCOORD2;
            out vec2 vUv;
            void main() {
                float reach = max(vcDistance.z, 0.001);
                vec2 eye = vcCamPos.xz + vcPivot.xz;
                vec2 cell = eye + mod(TEXCOORD2 - eye + reach, 2.0 * reach) - reach;
                int slot = int(TEXCOORD1 + 0.5) * 3;
                vec3 ground = vec3(afInstances[slot], afInstances[slot + 1], afInstances[slot + 2]);
                float height = sign(ground.y) * length(ground);
                vec3 world = vec3(cell.x, height, cell.y) + POSITION * vcMeshScale;
                vUv = TEXCOORD0;
                gl_Position = ToClip(ToWorld(world - vec3(vcPivot.x, 0.0, vcPivot.z)));
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = vec4(texture(TEX_0, vUv).rgb, 1.0); }
        }
    }
}
