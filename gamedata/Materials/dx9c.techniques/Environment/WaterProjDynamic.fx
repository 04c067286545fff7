// A drop's projected texture on the grid of the sea (its patch of the
// surface's own triangles, so it follows the waves).
// VDADD(0, BLENDWEIGHT4B)
// VDADD(0, POSITION2S)
// VDADD(0, TEX2S)
#include "marks.fxh"

float fRenderPriority = 21;
// 46 values: header (10), the inverse drop matrix (16), the drop matrix
// (16), the colour (4).
float4 vDropData[12] : DROP_DATA;

glsl {
    float DropValue(int i) { return vDropData[i / 4][i % 4]; }
    // A game-coordinate point through the inverse drop matrix (row vector).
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
            in vec4 BLENDWEIGHT;
            in vec2 POSITION;
            out vec2 vDrop;
            void main() {
                vec3 world = ToWorld(GridLocal(BLENDWEIGHT, POSITION.x, DropValue(0), DropValue(1)));
                vDrop = DropSpace(vec3(world.x + DropValue(8), 0.0, world.z + DropValue(9)));
                gl_Position = ToClip(world + vec3(0.0, 0.01, 0.0));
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
