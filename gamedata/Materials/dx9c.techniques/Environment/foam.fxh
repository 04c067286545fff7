// The look of a foam path: its texture across the band and along the
// trail, faded by the weight toward the boat and by age toward the end.
#include "marks.fxh"

// 27 values: header (10), 2 / foam scale, 1 / foam scale, the segment's
// frame (6) and skew, 4, age, weight and along at p and at q, the width.
float4 vFoamData[7] : PATH_FOAM_DATA;
texture TEX_1;

glsl {
    float FoamValue(int i) { return vFoamData[i / 4][i % 4]; }
    vec4 FoamColour(float across, float along, float weight, float age) {
        if (abs(across) > 1.0 || age < 0.0 || age >= 1.0)
            return vec4(0.0);
        vec2 uv = vec2(across * 0.5 + 0.5, along * FoamValue(11) / max(FoamValue(26), 1e-3));
        vec4 texel = texture(TEX_0, uv) * texture(TEX_1, uv);
        float edge = 1.0 - across * across;
        return vec4(texel.rgb, texel.a * clamp(weight, 0.0, 1.0) * (1.0 - age) * edge);
    }
}
