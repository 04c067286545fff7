#pragma once
// What the Direct3D 9 back end learns about its device when it receives it:
// capability flags, feature-mask bits, the shadow-map format and the shader
// level, from format checks and the device's shader versions.

#include <cstdint>
#include <functional>

namespace dx9c {

enum CapsFlags : uint32_t {
    CAPS_VERTEX_TEXTURE = 0x1,
    CAPS_R2VB = 0x2,
    CAPS_HW_DEPTH_TEXTURE = 0x4,
    CAPS_ANTIALIASING = 0x10,
    CAPS_R16F_MULTISAMPLE = 0x20,
    CAPS_INSTANCING = 0x40,
};
constexpr uint32_t kFeatureHwShadowMap = 0x1000000;
constexpr uint32_t kFeatureR2VB = 0x800000;
constexpr uint32_t kFeatureMsaa = 0x10000000;

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFormatDF24 = MakeFourCC('D', 'F', '2', '4');
constexpr uint32_t kFormatDF16 = MakeFourCC('D', 'F', '1', '6');
constexpr uint32_t kFormatR2VB = MakeFourCC('R', '2', 'V', 'B');
constexpr uint32_t kFormatINST = MakeFourCC('I', 'N', 'S', 'T');

struct ProbeInput {
    // (usage, resource type, format, adapter format) -> supported
    std::function<bool(uint32_t, uint32_t, uint32_t, uint32_t)> checkFormat;
    uint32_t dwVertexShaderVersion = 0;
    uint32_t dwPixelShaderVersion = 0;
    // Quality levels of multisampled R16F at the launcher's sample count.
    uint32_t dwR16FQualityLevels = 0;
    uint32_t dwLauncherMultisampleQuality = 0;
    int32_t nLauncherAntialiasing = 0;
};

struct ProbeResult {
    uint32_t dwCaps = 0;
    uint32_t dwFeatureMask = 0;
    uint32_t dwShadowMapFormat = 0;
    int32_t nShaderLevel = 0;
    // Instancing is switched on through the point-size state with "INST".
    bool bInstancingThroughPointSize = false;
};

ProbeResult ProbeCapabilities(const ProbeInput& input);

} // namespace dx9c
