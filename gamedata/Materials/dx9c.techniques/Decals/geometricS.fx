// Geometric marks, the stencil side: the patch cut from the hull around a
// hit. Its default technique marks the patch where it shows (stencil 1);
// "stencil_zclear" sends the depth inside the marked patch to the far plane
// so that the mark mesh, which lies behind the hull's face, can show there;
// "stencil_reset" puts the patch's own depth back and clears the marks.
// No pass writes colour; the patch is drawn from both sides, as it keeps the
// collision surface's winding.
// VDADD(0, POSITION3)
// VDADD(0, TEX2)
#include "../include/common.fxh"

// After the opaque hulls and their relief marks.
float fRenderPriority = 21;

glsl {
    vec4 PatchClip(vec3 position) { return ToClip(ToWorld(position)); }
}

technique stencil_set < string Mode = "decal"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
        ColorWriteEnable = 0;
        StencilEnable = true;
        StencilFunc = Always;
        StencilRef = 1;
        StencilFail = Keep;
        StencilZFail = Keep;
        StencilPass = Replace;
        vertex {
            in vec3 POSITION;
            void main() {
                gl_Position = PatchClip(POSITION);
                // Level with the hull it was cut from: drawn in front of it.
                gl_Position.z -= 0.0005 * gl_Position.w;
            }
        }
        fragment { out vec4 oColour; void main() { oColour = vec4(0.0); } }
    }
}

technique stencil_zclear < string Mode = "decal"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = Always;
        AlphaBlendEnable = false;
        ColorWriteEnable = 0;
        StencilEnable = true;
        StencilFunc = Equal;
        StencilRef = 1;
        StencilFail = Keep;
        StencilZFail = Keep;
        StencilPass = Keep;
        vertex {
            in vec3 POSITION;
            void main() {
                gl_Position = PatchClip(POSITION);
                gl_Position.z = gl_Position.w;
            }
        }
        fragment { out vec4 oColour; void main() { oColour = vec4(0.0); } }
    }
}

technique stencil_reset < string Mode = "decal"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = Always;
        AlphaBlendEnable = false;
        ColorWriteEnable = 0;
        StencilEnable = true;
        StencilFunc = Equal;
        StencilRef = 1;
        StencilFail = Keep;
        StencilZFail = Keep;
        StencilPass = Zero;
        vertex {
            in vec3 POSITION;
            void main() { gl_Position = PatchClip(POSITION); }
        }
        fragment { out vec4 oColour; void main() { oColour = vec4(0.0); } }
    }
}
