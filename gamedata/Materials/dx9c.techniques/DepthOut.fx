// The scene's depth for the projected-grid sea: each object's depth (0 at
// the near plane, 1 at the far plane) in the red channel of a float target
// cleared to 1, so that water behind nothing reads as far. Both faces are
// drawn: the land meshes are seen from above and below alike.
// VDADD(0, POSITION3)
#include "include/common.fxh"

technique DepthOut < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            out float vDepth;
            void main() {
                gl_Position = ToClip(ToWorld(POSITION));
                vDepth = gl_Position.z / max(gl_Position.w, 1e-6);
            }
        }
        fragment {
            in float vDepth;
            out vec4 oDepth;
            void main() {
                oDepth = vec4(vDepth, 0.0, 0.0, 1.0);
            }
        }
    }
}
