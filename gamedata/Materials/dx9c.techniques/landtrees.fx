// One tree of the land's trees environment per draw: "SS_GLOBALPOS" holds
// its x, z, ground height and scale, "SS_MESH_SCALE" the mesh's scale.
// VDADD(0, POSITION3)
// VDADD(0, TEX2)
#include "include/common.fxh"

float fRenderPriority = 10;
float4 vcTree : SS_GLOBALPOS = {0, 0, 0, 1};
float3 vcMeshScale : SS_MESH_SCALE = {1, 1, 1};
float3 vcDistance : SS_DISTANCE = {-1, -1, 0};

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            out vec2 vUv;
            void main() {
                vec3 world = vec3(vcTree.x, vcTree.z, vcTree.y) + POSITION * vcMeshScale * vcTree.w;
                vUv = TEXCOORD0;
                gl_Position = ToClip(ToWorld(world));
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = vec4(texture(TEX_0, vUv).rgb, 1.0); }
        }
    }
}
