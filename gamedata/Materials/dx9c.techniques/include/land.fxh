// The land's layers: ground lit from above by the ambient and the sun's
// height, each layer in its own colour (vcLandColour, declared by the
// including effect), fading out between the land's fade distances. The
// blended colour map (TEX_0) weighs the detail textures over the land: its
// red is their total weight and its green, blue and alpha share it out
// among TEX_1, TEX_2 and TEX_3, each tiled by its scale. A layer that
// defines LAND_ONE_DETAIL (the shore and the slopes) gives the whole weight
// to its one detail texture, TEX_1, tiled by "SS_TEXSCALE".
// Squared distance scale and offset of the fade: 1 near, 0 far.
float2 vcHideDist : SS_HIDEDISTSQ = {-0.001, 15};
texture TEX_1;
texture TEX_2;
texture TEX_3;
float fTexScale0 : SS_TEXSCALE0 = 30;
float fTexScale1 : SS_TEXSCALE1 = 48;
float fTexScale2 : SS_TEXSCALE2 = 32;
float fTexScale : SS_TEXSCALE = 1;

glsl {
    vec3 LandDetail(vec2 uv) {
        vec4 weights = texture(TEX_0, uv);
#ifdef LAND_ONE_DETAIL
        vec3 detail = texture(TEX_1, uv * fTexScale).rgb * weights.r;
#else
        vec3 detail = texture(TEX_1, uv * fTexScale0).rgb * weights.g +
                      texture(TEX_2, uv * fTexScale1).rgb * weights.b +
                      texture(TEX_3, uv * fTexScale2).rgb * weights.a;
#endif
        return vec3(1.0 - weights.r) + detail;
    }
    vec4 LandColour(vec3 world, vec3 normal, vec2 uv) {
        float light = 0.45 + 0.55 * clamp(normalize(normal).y, 0.0, 1.0);
        vec3 d = world - vcCamPos;
        float fade = clamp(length(d) * vcHideDist.x + vcHideDist.y, 0.0, 1.0);
        return vec4(vcLandColour.rgb * LandDetail(uv) * light, vcLandColour.a * fade);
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
            in vec2 TEXCOORD0;
            out vec3 vWorld;
            out vec3 vNormal;
            out vec2 vUv;
            void main() {
                vWorld = ToWorld(POSITION);
                vNormal = mat3(mxWorld) * NORMAL;
                vUv = TEXCOORD0;
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            in vec3 vNormal;
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = LandColour(vWorld, vNormal, vUv); }
        }
    }
}
