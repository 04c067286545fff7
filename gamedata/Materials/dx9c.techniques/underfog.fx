// The water around a camera below the surface: a sphere centred on the eye
// just inside the underwater fog's end, coloured like the water and
// darkening toward the bottom colour with depth down to the black height.
// Drawn first and without depth writes, so everything nearer covers it.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/common.fxh"
#include "include/underwater.fxh"

float fRenderPriority = 0;
float SS_FLOORHEIGHT[1] : SS_FLOORHEIGHT = {-100};
float SS_SEA_BOTTOM_HEIGHT[1] : SS_SEA_BOTTOM_HEIGHT = {-1};

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            out vec3 vWorld;
            void main() {
                vWorld = UnderEye() + POSITION * UnderFogEnd() * 0.95;
                vec4 clip = ToClip(vWorld);
                gl_Position = vec4(clip.xy, clip.w * 0.99999, clip.w);
            }
        }
        fragment {
            in vec3 vWorld;
            out vec4 oColour;
            void main() { oColour = vec4(UnderWaterColour(vWorld.y + vcPivot.y), 1.0); }
        }
    }
}
