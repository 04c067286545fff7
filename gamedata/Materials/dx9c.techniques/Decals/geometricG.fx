// Geometric marks, the mesh side: the mark mesh (a hole's inside and its
// torn rim) drawn only where its patch is marked in the stencil, lit by the
// ambient term and textured with the hole's interior.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../include/common.fxh"

float fRenderPriority = 21;
float4 vAmbient : AMBIENT = {0.2, 0.2, 0.2, 1};

technique geometric_mark < string Mode = "decal"; > {
    pass P0 {
        CullMode = CCW;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
        ColorWriteEnable = 15;
        StencilEnable = true;
        StencilFunc = Equal;
        StencilRef = 1;
        StencilFail = Keep;
        StencilZFail = Keep;
        StencilPass = Keep;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            out vec2 vUv;
            out float vLight;
            void main() {
                vec3 n = normalize(mat3(mxWorld) * NORMAL);
                vLight = vAmbient.r + 0.5 * max(n.y, 0.0);
                vUv = TEXCOORD0;
                gl_Position = ToClip(ToWorld(POSITION));
            }
        }
        fragment {
            in vec2 vUv;
            in float vLight;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                oColour = vec4(texel.rgb * vLight, 1.0);
            }
        }
    }
}
