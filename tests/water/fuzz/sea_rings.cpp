// Reads arbitrary text as a level's sea element, prepares the first water
// surface's grid from it and builds frames for cameras above, on and below
// the surface: rings that do not nest, huge end rows, densities or bump
// levels must give bounded frames whose indices name existing vertices.
#include "config/ICamera.h"
#include "core/Logger.h"
#include "core/Matrix.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class FuzzCamera : public ICamera {
public:
    FuzzCamera(const float3& eye, const float3& target) : m_eye(eye), m_target(target)
    {
        const float s = 1.0f / std::tan(0.35f);
        m_proj.m[0][0] = s, m_proj.m[1][1] = s, m_proj.m[2][2] = 5000.0f / (1.0f - 5000.0f);
        m_proj.m[2][3] = -1.0f, m_proj.m[3][2] = 5000.0f / (1.0f - 5000.0f);
    }
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return m_eye; }
    float3 GetTargetPosition() const override { return m_target; }
    bool GetProjection(float4x4& out) const override
    {
        out = m_proj;
        return true;
    }
    float GetFarDistance() const override { return 5000.0f; }
    uint32_t GetCameraId() const override { return 1; }

private:
    float3 m_eye, m_target;
    float4x4 m_proj;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string sText(reinterpret_cast<const char*>(data), size);
    CWaterObject water;
    water.LoadFromString(sText.c_str());
    auto* pSea = static_cast<CWater1*>(water.GetSurface(1));
    if (!pSea)
        return 0;
    pSea->PrepareGrid();
    const FuzzCamera cameras[] = {
        {{3, 20, 5}, {3, 0, 60}}, {{0, 2, 0}, {0, 2, 100}}, {{-50, 400, 7}, {-50, 0, 7.01f}}, {{1, -5, 1}, {1, 0, 40}}};
    for (const FuzzCamera& camera : cameras) {
        pSea->BuildSurfaceGeometry(CWater1::ReadFrameCamera(camera));
        const uint32_t n = pSea->GetGridIndexCount() + pSea->GetFarIndexCount();
        if (pSea->GetVertexCount() > CWater1::kMaxVertices)
            std::abort();
        for (uint32_t i = 0; i < n; ++i)
            if (pSea->GetIndices()[i] >= pSea->GetVertexCount())
                std::abort();
        pSea->FlipDiagonals();
    }
    return 0;
}
