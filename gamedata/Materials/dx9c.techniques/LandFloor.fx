// The sea floor below a camera under water: the grid centred on the eye,
// spread over the fog's reach ("SS_SQUADSCALE") at the floor height
// ("SS_BOTOMHEIGHT"), the sand tiled by "SS_TEXSCALE" every ten metres and
// lit by the floor ambient, then fogged by the water.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/common.fxh"
#include "include/underwater.fxh"

float fRenderPriority = 2;
float SS_TEXSCALE[1] : SS_TEXSCALE = {1};
float SS_SQUADSCALE[1] : SS_SQUADSCALE = {100};
float SS_BOTOMHEIGHT[1] : SS_BOTOMHEIGHT = {-100};
float SS_FLOORAMBIENT[4] : SS_FLOORAMBIENT = {1, 1, 1, 0.7};

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            out vec3 vWorld;
            void main() {
                vec3 centre = mxWorld[3];
                vWorld = vec3(centre.x + POSITION.x * SS_SQUADSCALE[0], SS_BOTOMHEIGHT[0] - vcPivot.y,
                              centre.z + POSITION.z * SS_SQUADSCALE[0]);
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            out vec4 oColour;
            void main() {
                vec2 uv = (vWorld.xz + vcPivot.xz) * SS_TEXSCALE[0] * 0.1;
                vec3 sand = texture(TEX_0, uv).rgb * vec3(SS_FLOORAMBIENT[0], SS_FLOORAMBIENT[1], SS_FLOORAMBIENT[2]);
                oColour = vec4(UnderFogged(sand, vWorld), 1.0);
            }
        }
    }
}
