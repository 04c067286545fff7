#pragma once
// A camera test leaves the process-wide frame values and the explosion
// signal as it found them.
#include "config/ExplosionSignal.h"
#include "config/FrameValues.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"

#include "../support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace viewtest {

class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentFrame().Unbind();
        CurrentFrame().fRealStep = 0.0f;
    }
    void TearDown() override {
        CurrentFrame().Unbind();
        CurrentFrame().fRealStep = 0.0f;
        DisconnectExplosionSlots();
    }

    testsupport::LogCapture m_log;
};

inline void ExpectNearVec(const float3& a, const float3& b, float fTolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

// The back-buffer pixel an origin-relative point falls on through the camera.
inline std::pair<uint32_t, uint32_t> PixelOf(const CCamera& camera, const float3& p, int32_t nWidth, int32_t nHeight) {
    float4x4 viewProj;
    camera.GetViewProjection(viewProj);
    const float4 c = Transform(float4{p.x, p.y, p.z, 1.0f}, viewProj);
    return {uint32_t((c.x / c.w * 0.5f + 0.5f) * float(nWidth)), uint32_t((0.5f - c.y / c.w * 0.5f) * float(nHeight))};
}

} // namespace viewtest
