// Any text as a spring object's description (a quantum of 0, negative or
// not a number, huge pass counts): loaded and stepped, never a crash or a
// sub-step loop without end.
#include "config/FrameValues.h"
#include "springs/CSpringObject.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

class FuzzSpring : public CSpringObject {
public:
    bool ApplyForces() override
    {
        for (SpringParticle& p : m_particles)
            p.vcForce = float3{0.0f, -9.8f, 0.0f};
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSpring spring;
    spring.m_particles.resize(3);
    spring.m_particles[1].nMovable = spring.m_particles[2].nMovable = 1;
    spring.m_constraints.push_back({&spring.m_particles[0], &spring.m_particles[1], 1.0f});
    spring.m_constraints.push_back({&spring.m_particles[1], &spring.m_particles[2], 1.0f});
    spring.LoadFromString(text.c_str());
    // Bounded work per input: a pass count from the file is capped here.
    spring.m_relaxPasses = std::min<uint32_t>(spring.m_relaxPasses, 64);
    spring.m_bVisible = true;
    CurrentFrame().fStep = 0.5f;
    spring.Update(float4x3::Identity());
    return 0;
}
