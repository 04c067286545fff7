// An order drawn on the projected-grid sea (a route arrow, a line to an
// attacked, defended or leading vessel): the item's quad, mapped onto the
// unit square by the patch's map (u along the line, v across), shows the
// texture's alpha in the item's colour (SS_COLOR).
// VDADD(0, TEX2)
#include "../sea3.fxh"
#include "../patch.fxh"

float fRenderPriority = 6;
float3x3 mxTexture : SS_TEXTURE_PROJ_MX;
float4 vcLineColour : SS_COLOR = {0, 1, 0, 1};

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
                float a = texture(TEX_0, uv).a * vcLineColour.a;
                if (a <= 0.0)
                    discard;
                oColour = vec4(vcLineColour.rgb, clamp(a, 0.0, 1.0));
            }
        }
    }
}
