// A foam path's segment on the grid of the sea (a patch of the surface's
// own triangles under the segment).
// VDADD(0, BLENDWEIGHT4B)
// VDADD(0, POSITION2S)
// VDADD(0, TEX2S)
#include "foam.fxh"

float fRenderPriority = 22;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec4 BLENDWEIGHT;
            in vec2 POSITION;
            out vec2 vGame;
            void main() {
                vec3 world = ToWorld(GridLocal(BLENDWEIGHT, POSITION.x, FoamValue(0), FoamValue(1)));
                vGame = vec2(world.x + FoamValue(8), world.z + FoamValue(9));
                gl_Position = ToClip(world + vec3(0.0, 0.01, 0.0));
            }
        }
        fragment {
            in vec2 vGame;
            out vec4 oColour;
            void main() {
                float across = vGame.x * FoamValue(12) + vGame.y * FoamValue(14) + FoamValue(16);
                float b = vGame.x * FoamValue(13) + vGame.y * FoamValue(15) + FoamValue(17);
                float d = 1.0 + across * FoamValue(18);
                float u = abs(d) > 1e-20 ? b / d : 0.0;
                if (u < 0.0 || u > 1.0)
                    discard;
                float age = mix(FoamValue(20), FoamValue(23), u);
                float weight = mix(FoamValue(21), FoamValue(24), u);
                float along = mix(FoamValue(22), FoamValue(25), u);
                oColour = FoamColour(across, along, weight, age);
            }
        }
    }
}
