// Floating garbage drawn many pieces to a call: the mesh's geometry is
// replicated nClonesCount times, each copy carrying its index in the third
// texture coordinate, and the engine hands one matrix per piece (its world
// placement) in SkinTransforms, the world transform itself being the
// identity. Lit by an ambient term and the light direction.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX3)
#include "include/common.fxh"

#define MAX_CLONES 16

float fRenderPriority = 10;
int nClonesCount = MAX_CLONES;
float4 vAmbient : AMBIENT = {0.3, 0.3, 0.3, 1};
float4 vLightDir : LIGHTDIRECTION = {0.3, 0.8, 0.5, 0};
float4x3 SkinTransforms[MAX_CLONES];
int dwMaxSkinTransforms = MAX_CLONES;

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = CCW;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec3 TEXCOORD0;
            out vec3 vNormal;
            out vec2 vUv;
            void main() {
                int piece = clamp(int(TEXCOORD0.z + 0.5), 0, MAX_CLONES - 1);
                vec3 placed = SkinTransforms[piece] * vec4(POSITION, 1.0);
                vNormal = mat3(mxWorld) * (SkinTransforms[piece] * vec4(NORMAL, 0.0));
                vUv = TEXCOORD0.xy;
                gl_Position = ToClip(ToWorld(placed));
            }
        }
        fragment {
            in vec3 vNormal;
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 texel = bUseTexture ? texture(TEX_0, vUv) : vec4(1.0);
                float diffuse = max(dot(normalize(vNormal), normalize(vLightDir.xyz)), 0.0);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * (vAmbient.rgb + vec3(diffuse)), vMaterialColor.a);
            }
        }
    }
}
