// A cloud's shadow on the projected-grid sea: the cloud's footprint quad,
// mapped onto the unit square by the patch's map, darkens the water under
// it by the shadow texture's alpha times the item's strength (SS_COLOR's
// alpha).
// VDADD(0, TEX2)
#include "../sea3.fxh"
#include "../patch.fxh"

float fRenderPriority = 5;
float3x3 mxTexture : SS_TEXTURE_PROJ_MX;
float4 vcShadowColour : SS_COLOR = {0, 0, 0, 1};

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
                vec2 uv = MapPoint(mxTexture, vWorld.xz);
                if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
                    discard;
                float a = texture(TEX_0, uv).a * vcShadowColour.a;
                oColour = vec4(vcShadowColour.rgb, clamp(a, 0.0, 1.0));
            }
        }
    }
}
