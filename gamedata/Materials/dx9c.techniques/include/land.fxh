// The land's layers: ground lit from above by the ambient and the sun's
// height, each layer in its own colour (vcLandColour, declared by the
// including effect), fading out between the land's fade distances.
// Squared distance scale and offset of the fade: 1 near, 0 far.
float2 vcHideDist : SS_HIDEDISTSQ = {-0.001, 15};

glsl {
    vec4 LandColour(vec3 world, vec3 normal) {
        float light = 0.45 + 0.55 * clamp(normalize(normal).y, 0.0, 1.0);
        vec3 d = world - vcCamPos;
        float fade = clamp(length(d) * vcHideDist.x + vcHideDist.y, 0.0, 1.0);
        return vec4(vcLandColour.rgb * light, vcLandColour.a * fade);
    }
}

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            out vec3 vWorld;
            out vec3 vNormal;
            void main() {
                vWorld = ToWorld(POSITION);
                vNormal = mat3(mxWorld) * NORMAL;
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            in vec3 vNormal;
            out vec4 oColour;
            void main() { oColour = LandColour(vWorld, vNormal); }
        }
    }
}
