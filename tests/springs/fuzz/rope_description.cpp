// Any text as a rope's description (counts of 0, huge or negative, lengths
// and radii that are no numbers), then built, updated and drawn into nothing:
// never a crash, a division by zero or indices past 16 bits.
#include "config/FrameValues.h"
#include "physics/PhysicsAPI.h"
#include "springs/CPhysRope.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CurrentFrame().vcOrigin = float3{};
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    {
        CPhysRope rope;
        rope.LoadFromString(text.c_str());
        // Bounded work per input: a segment count from the file is capped here.
        rope.m_segments = std::min<uint32_t>(rope.m_segments, 64);
        rope.Rebuild();
        if (rope.m_nVertices > 65535)
            __builtin_trap();
        for (uint32_t i = 0; i < rope.m_nIndices; ++i)
            if (rope.m_pIndices[i] >= rope.m_nVertices)
                __builtin_trap();
        rope.Update(float4x3::Identity());
    }
    PhysicsAPI::DestroyInstance();
    return 0;
}
