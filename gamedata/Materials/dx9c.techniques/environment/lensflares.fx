// The lens flare's screen stage: a mask of the sky over the whole picture,
// drawn into a target of the picture's size with the picture's depth still
// bound. The first quad (w 0) lies on the near plane and blacks the target
// out; the second (w 1) lies on the far plane and passes the depth test
// only where nothing was drawn, so what shows the sky becomes white.
// VDADD(0, POSITION4)
#include "../include/common.fxh"

float fRenderPriority = 5000;
float3 SUN_DIRECTION;
float SUN_SIZE;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZFunc = LESSEQUAL;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec4 POSITION;
            out float vSky;
            void main() {
                vSky = POSITION.w;
                gl_Position = vec4(POSITION.xy, POSITION.w, 1.0);
            }
        }
        fragment {
            in float vSky;
            out vec4 oColour;
            void main() {
                oColour = vec4(vSky, vSky, vSky, 1.0);
            }
        }
    }
}
