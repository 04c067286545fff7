// Relief marks: the scorches of one object's decal set, drawn in one call
// over the hull they were cut from. Both sides: the patches keep the winding
// of the collision surface, which need not be the drawn mesh's. A mark darkens what lies under it
// (destination times one minus its coverage), fading out towards its rim
// and on faces turned from the shot (the vertices' opacity).
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(0, TEX2)
// VDADD(0, TEX4)
// VDADD(0, TEX2)
// VDADD(0, TEX2)
// VDADD(0, TEX4)
// VDADD(0, TEX2)
#include "../include/common.fxh"

#define MAX_DECALS 16

// After the opaque hulls they lie on.
float fRenderPriority = 20;
// Per mark of the set: centre (3), size, second vector (3), normal (3).
float SS_DECAL_PARAMS[160];
// The scorch (TEX_0 of the set) and the round outline of a mark.
texture TEX_1;

technique relief < string Mode = "decal"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = true;
        SrcBlend = Zero;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;    // decal texture coordinates
            in vec4 TEXCOORD2;    // the bullet's texture rectangle
            in vec2 TEXCOORD4;    // opacity, patch radius
            in vec4 TEXCOORD5;    // up vector, index of the mark in the set
            out vec2 vLocal;
            out float vOpacity;
            out vec3 vPosition;
            flat out vec4 vCentreSize;
            void main() {
                // Back from the rectangle to the mark's own frame: (0, 0) at
                // the hit, 2 at its size.
                vec2 halfRect = max((TEXCOORD2.zw - TEXCOORD2.xy) * 0.5, vec2(1e-6));
                vLocal = (TEXCOORD0 - TEXCOORD2.xy - halfRect * 0.5) / halfRect;
                int index = clamp(int(TEXCOORD5.w + 0.5), 0, MAX_DECALS - 1);
                vec3 centre = vec3(SS_DECAL_PARAMS[index * 10], SS_DECAL_PARAMS[index * 10 + 1],
                                   SS_DECAL_PARAMS[index * 10 + 2]);
                vCentreSize = vec4(centre, max(SS_DECAL_PARAMS[index * 10 + 3], 1e-6));
                vPosition = POSITION;
                vOpacity = TEXCOORD4.x;
                gl_Position = ToClip(ToWorld(POSITION));
                // Level with the hull it lies on: drawn in front of it.
                gl_Position.z -= 0.0005 * gl_Position.w;
            }
        }
        fragment {
            in vec2 vLocal;
            in float vOpacity;
            in vec3 vPosition;
            flat in vec4 vCentreSize;
            out vec4 oColour;
            void main() {
                float rim = length(vPosition - vCentreSize.xyz) / vCentreSize.w;
                vec2 uv = clamp(vLocal * 0.25 + 0.5, 0.0, 1.0);
                float scorch = texture(TEX_0, uv).a * texture(TEX_1, uv).a;
                float coverage = scorch * clamp(vOpacity, 0.0, 1.0) * (1.0 - smoothstep(0.6, 1.0, rim));
                oColour = vec4(0.0, 0.0, 0.0, coverage);
            }
        }
    }
}
