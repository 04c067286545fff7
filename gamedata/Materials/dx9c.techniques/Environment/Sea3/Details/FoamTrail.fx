// A segment of a flat foam band astern: the band's foam texture scrolled
// along the band's running length, faded by the opacities of the segment's
// ends, its age and towards the band's edges, added to the screen texture's
// foam channel.
// VDADD(0, TEX2)
#include "../sea3.fxh"
#include "../patch.fxh"

float fRenderPriority = 5;
texture TEX_1;
float fAlpha0 : SS_ALPHA0;
float fAlpha1 : SS_ALPHA1;
float2 vcAges : SS_TEXCOORDS_RANGE;
float fSegment0 : SS_FOAM_SEGMENT0_LENGTH;
float fSegment1 : SS_FOAM_SEGMENT1_LENGTH;
float3x3 mxCorners : SS_CORNERS_PROJ;
float fFoamScale : SS_FOAM_SCALE = 1;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ONE;
        DestBlend = ONE;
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
                // u across the band, v from the second point (0) to the first (1).
                vec2 uv = MapPoint(mxCorners, vWorld.xz);
                if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
                    discard;
                float alpha = mix(fAlpha1, fAlpha0, uv.y);
                float age = vcAges.x + vcAges.y * uv.y;
                float along = mix(fSegment1, fSegment0, uv.y);
                vec2 tc = vec2(uv.x, along / max(fFoamScale * 8.0, 1e-3));
                float foam = max(texture(TEX_0, tc).a, 0.5 * texture(TEX_1, tc * 0.5).a);
                float edge = smoothstep(0.0, 0.35, 1.0 - abs(uv.x * 2.0 - 1.0));
                oColour = vec4(0.0, 0.0, clamp(foam * alpha * edge * (1.0 - age), 0.0, 1.0), 0.0);
            }
        }
    }
}
