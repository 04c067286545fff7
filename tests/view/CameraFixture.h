#pragma once
// A camera test leaves the process-wide frame values and the explosion
// signal as it found them.
#include "config/ExplosionSignal.h"
#include "config/FrameValues.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"

#include "../support/LogCapture.h"

#include <gtest/gtest.h>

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

} // namespace viewtest
