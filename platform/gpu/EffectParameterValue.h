#pragma once
// The current value of one effect parameter: its bytes (floats, or 32-bit
// integers for int and bool parameters), or a texture, and a version that
// grows with every change so that each program uploads only what changed.

#include <cstdint>
#include <vector>

namespace gpu {

class Texture;

struct EffectParameterValue {
    std::vector<uint8_t> bytes;
    const Texture* pTexture = nullptr;
    uint64_t version = 1;

    static uint64_t NextVersion()
    {
        static uint64_t s_version = 1;
        return ++s_version;
    }
};

} // namespace gpu
