// A tree's branch mesh drawn into its impostor texture: "WVP_TRANSFORM"
// takes it straight to the target (an orthographic view along the camera's
// direction), TEX_0 is the branch texture. Where no branch covers the
// target it stays clear, so the impostor's alpha marks the tree.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../include/common.fxh"

float4x4 mxBranch : WVP_TRANSFORM;

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            out vec2 vUv;
            out float vLight;
            void main() {
                vUv = TEXCOORD0;
                // A soft light from above, so the crown shows its shape.
                vLight = 0.6 + 0.4 * abs(normalize(NORMAL).y);
                gl_Position = mxBranch * vec4(POSITION, 1.0);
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
