// A drop's projected texture on the flat projected-texture mesh, where the
// drop reaches beyond the grid of the sea.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "marks.fxh"

float fRenderPriority = 21;
// 46 values, as the grid's drop effect reads them.
float4 vDropData[12] : DROP_DATA;

glsl {
    float DropValue(int i) { return vDropData[i / 4][i % 4]; }
    vec2 DropSpace(vec3 p) {
        vec4 q = vec4(p, 1.0);
        vec4 r = vec4(0.0);
        for (int c = 0; c < 4; ++c)
            r[c] = q.x * DropValue(10 + c) + q.y * DropValue(14 + c) + q.z * DropValue(18 + c) + DropValue(22 + c);
        return r.xy / (abs(r.w) > 1e-20 ? r.w : 1.0);
    }
}

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec3 POSITION;
            out vec2 vDrop;
            void main() {
                vec3 world = ToWorld(POSITION);
                vDrop = DropSpace(vec3(world.x + DropValue(8), 0.0, world.z + DropValue(9)));
                gl_Position = ToClip(world);
            }
        }
        fragment {
            in vec2 vDrop;
            out vec4 oColour;
            void main() {
                if (abs(vDrop.x) > 1.0 || abs(vDrop.y) > 1.0)
                    discard;
                vec4 texel = texture(TEX_0, vDrop * 0.5 + 0.5);
                oColour = texel * vec4(DropValue(42), DropValue(43), DropValue(44), DropValue(45));
            }
        }
    }
}
