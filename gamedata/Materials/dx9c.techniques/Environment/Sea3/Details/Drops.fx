// The ring of a drop (a shell's or a bomb's splash): a ring running out over
// the drop's time bends the normal away from its crest and lays foam on it.
// The drop's map takes the sea plane to its diamond (west, south, east and
// north points at (0, 0), (1, 0), (1, 1), (0, 1)); the ring is measured from
// the drop's centre in its radius.
// VDADD(0, TEX2)
#include "../sea3.fxh"
#include "../patch.fxh"

float fRenderPriority = 4;
// Centre x and z (world), radius, amplitude, normal power, the drop's time.
float vDrop[6] : SS_DROP_DATA;
float3x3 mxTexture : SS_TEXTURE_PROJ_MX;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec2 TEXCOORD0;
            out vec3 vWorld;
            void main() {
                vWorld = SeaVertex(TEXCOORD0);
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            out vec4 oColour;
            void main() {
                vec2 d = vWorld.xz + vcPivot.xz - vec2(vDrop[0], vDrop[1]);
                float rho = length(d) / max(vDrop[2], 1e-3);
                float ring = DropRing(rho, vDrop[5]);
                if (ring <= 0.001)
                    discard;
                // The bounding square's texture coordinate from the diamond's.
                vec2 uv = MapPoint(mxTexture, vWorld.xz);
                vec2 square = vec2(uv.x + uv.y, uv.y - uv.x + 1.0) * 0.5;
                float grain = 0.6 + 0.4 * texture(TEX_0, square).a;
                vec2 bend = d / max(length(d), 1e-4) * 0.3 * vDrop[4] * ring;
                oColour = vec4(0.5 + bend.x, 0.5 + bend.y, ring * grain, clamp(ring, 0.0, 1.0));
            }
        }
    }
}
