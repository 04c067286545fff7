// Copies the half-float heights into the 32-bit float target the grid's
// vertex shader reads.
// VDADD(0, TEX1)
#include "../../../include/common.fxh"

texture HEIGHT_TEX;
float2 vcTexSize : SS_TEX_SIZE;
float2 vcQuadCorners[4] : SS_QUAD_CORNERS = {0, 0, 0, 1, 1, 0, 1, 1};

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in float TEXCOORD0;
            void main() {
                vec2 c = vcQuadCorners[int(TEXCOORD0 + 0.5)];
                gl_Position = vec4(c.x * 2.0 - 1.0, 1.0 - c.y * 2.0, 0.0, 1.0);
            }
        }
        fragment {
            out vec4 oHeight;
            void main() {
                ivec2 size = textureSize(HEIGHT_TEX, 0);
                ivec2 texel = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
                oHeight = texelFetch(HEIGHT_TEX, texel, 0);
            }
        }
    }
}
