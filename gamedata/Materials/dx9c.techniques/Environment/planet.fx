// The planet of the sky: a square facing the centre of the sphere along
// its direction, its half size in hundredths of the sphere's radius.
// VDADD(0, TEX2)
#include "../include/sky.fxh"

float fRenderPriority = 3;
float3 vcPlanetDirection : SS_PLANET_DIRECTION = {0, 1, 0};
float2 vcPlanetSize : SS_PLANET_SIZE = {2.7, 2.7};

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec2 TEXCOORD0;
            out vec2 vUv;
            void main() {
                vec3 d = length(vcPlanetDirection) > 1e-5 ? normalize(vcPlanetDirection) : vec3(0.0, 1.0, 0.0);
                vec3 side = normalize(cross(abs(d.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0), d));
                vec3 up = cross(d, side);
                vec2 c = (TEXCOORD0 * 2.0 - 1.0) * vcPlanetSize * 0.01;
                vUv = TEXCOORD0;
                gl_Position = SkyClip(d + side * c.x + up * c.y);
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                oColour = texture(TEX_0, vUv);
            }
        }
    }
}
