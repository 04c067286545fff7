// The height pass of a sea patch: its own shader values confine the change;
// without any the patch adds nothing to the heights.
#include "quad.fxh"

float fRenderPriority = 0;
float4 vcPatchHeight : SS_PATCH_HEIGHT = {0, 0, 0, 0};

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ONE;
        DestBlend = ONE;
        vertex {
            in float TEXCOORD0;
            void main() { gl_Position = QuadPosition(TEXCOORD0); }
        }
        fragment {
            out vec4 oHeight;
            void main() {
                vec2 p = SeaPlane(QuadGrid(gl_FragCoord.xy));
                float r = length(p - vcPatchHeight.xy);
                float w = vcPatchHeight.z > 0.0 ? 1.0 - smoothstep(0.0, vcPatchHeight.z, r) : 0.0;
                oHeight = vec4(vcPatchHeight.w * w, 0.0, 0.0, 0.0);
            }
        }
    }
}
