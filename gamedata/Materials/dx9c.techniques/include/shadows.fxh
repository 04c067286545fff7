// The sun's shadow map. The camera hands every receiver the transform into
// the map, the map itself and the fade distances; the caster sweep hands the
// generation pass its one-texel shift. Depth grows away from the sun, and a
// texel nothing was cast into holds the far value (1, or 10 on shader
// model 4), so an uncovered receiver always passes.
shared float4x4 mxShadowMapTransform;
shared float4x4 mxShadowMapGenerationTransform;
shared texture shadowBuffer;
shared float shadowFadeStart;
shared float shadowFadeEnd;

glsl {
    // A world point as the generation pass places it; receivers look up the
    // map through the same shift, so casters and receivers agree.
    vec4 ToShadowGeneration(vec3 world) { return mxShadowMapGenerationTransform * vec4(world, 1.0); }

    // 1 where the sun reaches the point, 0 in full shadow. Shadows fade out
    // over the last shadowFadeStart part of the way to shadowFadeEnd.
    float SunVisibility(vec3 world) {
        vec4 t = mxShadowMapTransform * ToShadowGeneration(world);
        if (t.w <= 0.0)
            return 1.0;
        vec3 p = t.xyz / t.w;
        if (any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0))))
            return 1.0;
        float stored = texture(shadowBuffer, p.xy).r;
        // Receivers beyond the casters' depth range compare as the far value.
        float shadow = min(p.z, 1.0) - 0.005 > stored ? 1.0 : 0.0;
        float fadeLength = max(shadowFadeStart * shadowFadeEnd, 1e-4);
        float fade = clamp((shadowFadeEnd - length(world - vcCamPos)) / fadeLength, 0.0, 1.0);
        return 1.0 - shadow * fade;
    }
}
