/*
 * Turns a caller-supplied format check and a few device numbers into a ProbeResult, without
 * holding a device itself. ProbeCapabilities runs the steps, and both helpers add bits to the same
 * result with "or", so a later step does not clear an earlier finding. The shader levels are
 * worked out before the vertex paths and instancing, because both depend on them.
 */
#include "render/dx9/CapabilityProbe_dx9c.h"

#include "render/dx9/DeviceConversions_dx9c.h"

namespace dx9c {
namespace {

constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageQueryPostPixelShaderBlending = 0x80000;
constexpr uint32_t kUsageQueryVertexTexture = 0x100000;
constexpr uint32_t kTypeSurface = 1;
constexpr uint32_t kTypeTexture = 3;
constexpr uint32_t kFormatX8R8G8B8 = 22;
constexpr uint32_t kFormatD24S8 = 75;
constexpr uint32_t kFormatR32F = 114;
constexpr uint32_t kFormatA16B16G16R16F = 113;
constexpr uint32_t kFormatA32B32G32R32F = 116;

void ProbeShadowMap(const ProbeInput& in, ProbeResult& out)
{
    auto depthTexture = [&](uint32_t format) {
        return in.checkFormat(kUsageDepthStencil, kTypeTexture, format, kFormatX8R8G8B8);
    };
    if (depthTexture(kFormatD24S8)) {
        out.dwCaps |= CAPS_HW_DEPTH_TEXTURE;
        out.dwShadowMapFormat = kFormatD24S8;
    } else if (depthTexture(kFormatDF24) || depthTexture(kFormatDF16)) {
        // The feature bit marks DF24 and DF16 but not D24S8, although all three set the
        // depth-texture flag. DF24 wins when both are supported.
        out.dwFeatureMask |= kFeatureHwShadowMap;
        out.dwCaps |= CAPS_HW_DEPTH_TEXTURE;
        out.dwShadowMapFormat = depthTexture(kFormatDF24) ? kFormatDF24 : kFormatDF16;
    } else {
        out.dwShadowMapFormat = kFormatR32F;
    }
}

void ProbeVertexPaths(const ProbeInput& in, bool bShaders3, ProbeResult& out)
{
    const bool bBlending =
        in.checkFormat(kUsageQueryPostPixelShaderBlending, kTypeTexture, kFormatA16B16G16R16F, kFormatX8R8G8B8);
    const bool bVertexTexture =
        in.checkFormat(kUsageQueryVertexTexture, kTypeTexture, kFormatA32B32G32R32F, kFormatX8R8G8B8);
    // Vertex textures win over R2VB, so at most one of the two flags is set. Both need blending
    // and level 8 shaders; without them neither is reported.
    if (bVertexTexture && bBlending && bShaders3) {
        out.dwCaps |= CAPS_VERTEX_TEXTURE;
    } else if (bBlending && in.checkFormat(0, kTypeSurface, kFormatR2VB, kFormatX8R8G8B8) && bShaders3) {
        out.dwFeatureMask |= kFeatureR2VB;
        out.dwCaps |= CAPS_R2VB;
    }
}

} // namespace

ProbeResult ProbeCapabilities(const ProbeInput& in)
{
    ProbeResult out;
    // Calling an empty std::function throws, so the result goes back with its zero defaults,
    // shadow-map format included.
    if (!in.checkFormat)
        return out;
    // Quality counts from 0, so it must stay below the number of levels: 4 levels allow quality 3
    // but not 4.
    if (in.dwR16FQualityLevels > in.dwLauncherMultisampleQuality)
        out.dwCaps |= CAPS_R16F_MULTISAMPLE;
    if (in.nLauncherAntialiasing != 0) {
        out.dwFeatureMask |= kFeatureMsaa;
        out.dwCaps |= CAPS_ANTIALIASING;
    }
    ProbeShadowMap(in, out);
    const int32_t nPixelLevel = ShaderLevelFromVersion(in.dwPixelShaderVersion);
    const bool bShaders3 = ShaderLevelFromVersion(in.dwVertexShaderVersion) >= 8 && nPixelLevel >= 8;
    ProbeVertexPaths(in, bShaders3, out);
    // Instancing looks at the pixel level alone; the INST format is asked for only below level 8.
    if (nPixelLevel >= 8) {
        out.dwCaps |= CAPS_INSTANCING;
    } else if (in.checkFormat(0, kTypeSurface, kFormatINST, kFormatX8R8G8B8)) {
        out.bInstancingThroughPointSize = true;
        out.dwCaps |= CAPS_INSTANCING;
    }
    out.nShaderLevel = nPixelLevel;
    return out;
}

} // namespace dx9c
