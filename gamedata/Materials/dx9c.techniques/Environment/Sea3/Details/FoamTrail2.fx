// A foam spot: a soft blob of foam stretched along the spot's drift, its race
// texture scrolled sideways, thinned near the trail's start by the spot's
// smoothing, added to the screen texture's foam channel.
// VDADD(0, TEX2)
#include "../sea3.fxh"
#include "../patch.fxh"

float fRenderPriority = 6;
texture TEX_1;
float fAlpha : SS_ALPHA;
float fPersp : SS_PERSPCORRECTION = 1;
float2 vcCorners[4] : SS_POS_CORNERS;
float fFoamScale : SS_FOAM_SCALE = 1;
float fRandom : SS_FOAM_RANDOM;
float2 vcOffset : SS_FOAM_OFFSET;
float fSideScroll : SS_SIDESCROLL;
// The trail's start (x, z) and the distances over which the smoothing gives way.
float4 vcTrailBegin : SS_POS_TRAILBEGIN;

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
                float shape = SpotShape(SpotLocal(vWorld.xz, vcCorners[0], vcCorners[1], vcCorners[3]));
                vec2 world = vWorld.xz + vcPivot.xz;
                vec2 tc = world / max(fFoamScale * 4.0, 1e-3) + vcOffset * (1.0 + fSideScroll) + vec2(fRandom);
                float foam = max(texture(TEX_1, tc).a, 0.5 * texture(TEX_0, tc * 0.7).a);
                float begin = distance(world, vcTrailBegin.xy);
                float ramp = clamp((begin - vcTrailBegin.z) / max(vcTrailBegin.w - vcTrailBegin.z, 1e-3), 0.0, 1.0);
                float a = fAlpha * mix(fPersp, 1.0, ramp);
                oColour = vec4(0.0, 0.0, clamp((0.35 + 0.65 * foam) * shape * a, 0.0, 1.0), 0.0);
            }
        }
    }
}
