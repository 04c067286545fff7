#pragma once
// Drives a spring object through a few frames the way the scene does:
// updates with and without a simulated step, light collection and a main
// camera's collection.
#include "springs/CSpringObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"

class SpringFuzzCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    int32_t IsBoxVisibleRelative(const AABB&, const float4x3&) const override { return 0; }
};

inline void RunSpringFrames(CSpringObject& spring, float fStep)
{
    static const bool s_bReady = [] {
        CurrentFrame().pRoot = nullptr;
        CurrentFrame().pEnvironment = nullptr;
        CurrentFrame().vcOrigin = float3{};
        return true;
    }();
    (void)s_bReady;
    SpringFuzzCamera camera;
    for (int i = 0; i < 4; ++i) {
        CurrentFrame().fGameTime = 1.0f + 0.1f * float(i) * fStep;
        CurrentFrame().fStep = i == 0 ? 0.02f : fStep;
        spring.Update(float4x3::Identity());
        spring.ApplyLights(LightList{});
        spring.AddToRenderCycle(camera, i % 3 - 1, 0);
        spring.m_bVisible = true;
    }
}
