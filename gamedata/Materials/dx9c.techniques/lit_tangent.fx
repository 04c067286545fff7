// Lit objects whose surface detail needs a tangent frame: the vertices carry
// a tangent and a binormal beside the normal (the mesh builder generates them
// when the mesh has none). Lit by the ambient term, shaded with the normal
// bent towards the tangent frame by the texture's alpha as a height cue.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(0, TANGENT)
// VDADD(0, BINORMAL)
#include "include/common.fxh"

float fRenderPriority = 10;
float4 vAmbient : AMBIENT = {0.2, 0.2, 0.2, 1};
float4 vLightDir : LIGHTDIRECTION = {0.3, 0.8, 0.5, 0};

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = CCW;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            in vec3 TANGENT;
            in vec3 BINORMAL;
            out vec3 vNormal;
            out vec3 vTangent;
            out vec3 vBinormal;
            out vec2 vUv;
            void main() {
                vNormal = mat3(mxWorld) * NORMAL;
                vTangent = mat3(mxWorld) * TANGENT;
                vBinormal = mat3(mxWorld) * BINORMAL;
                vUv = TEXCOORD0;
                gl_Position = ToClip(ToWorld(POSITION));
            }
        }
        fragment {
            in vec3 vNormal;
            in vec3 vTangent;
            in vec3 vBinormal;
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 texel = bUseTexture ? texture(TEX_0, vUv) : vec4(1.0);
                vec3 bent = normalize(vNormal) + 0.25 * (texel.a - 0.5) * (normalize(vTangent) + normalize(vBinormal));
                float diffuse = max(dot(normalize(bent), normalize(vLightDir.xyz)), 0.0);
                vec3 light = vAmbient.rgb + vec3(diffuse);
                oColour = vec4(vMaterialColor.rgb * texel.rgb * light, vMaterialColor.a);
            }
        }
    }
}
