#pragma once
// What the GL device can do with a format, asked the way Direct3D 9 asks:
// usage bits, resource type and format (Direct3D 9 numbers).

#include <cstdint>

namespace gpu {

enum FormatQueryUsage : uint32_t {
    QUERY_USAGE_RENDERTARGET = 0x1,
    QUERY_USAGE_DEPTHSTENCIL = 0x2,
    QUERY_USAGE_POSTPIXELSHADER_BLENDING = 0x80000,
    QUERY_USAGE_VERTEXTEXTURE = 0x100000,
};

// False for formats this layer cannot store and for uses GL does not allow
// (depth volumes, compressed targets, depth as colour).
bool CheckFormatSupport(uint32_t usage, uint32_t resourceType, uint32_t format);

// The most samples per pixel the GL takes for a target of the format; 1
// when it cannot be multisampled. Needs a current GL context.
uint32_t MaxSampleCount(uint32_t format);

} // namespace gpu
