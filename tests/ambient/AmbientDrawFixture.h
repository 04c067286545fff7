#pragma once
// Ambient life on the real graphics API (Xvfb): the swarms and the groups
// are drawn through a fixed view over black, the back end records every
// indexed draw, and the picture is read back after presenting.
#include "Dx9ApiFixture.h"
#include "DrawRecordingApi.h"
#include "ListFrameDraw.h"

#include "ambient/CGR_GeneralManager.h"
#include "ambient/CLots.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Matrix.h"
#include "platform/os/Random.h"
#include "physics/PhysicsAPI.h"
#include "scene/SceneObjectRegistry.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <memory>

namespace ambienttest {

// A camera whose view and projection the fixture gives the shared effect;
// it only says where its eye is and collects what is drawn.
class FixedViewCamera : public ICamera {
public:
    explicit FixedViewCamera(const float3& vcEye = {}) : m_vcEye(vcEye) {}
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    RenderList* GetRenderList() override { return &list; }
    float3 GetEyePosition() const override { return m_vcEye; }

    RenderList list;

private:
    float3 m_vcEye;
};

// The view and projection of a camera looking along an axis at the origin:
// world axes nX and nY (0 x, 1 y, 2 z) shown across and up, each scaled by
// its own factor, depth along nZ over fDepth (negative to look down the axis).
inline float4x4 AxisViewProjection(int nX, float fX, int nY, float fY, int nZ, float fDepth)
{
    float4x4 m;
    m.m[nX][0] = fX;
    m.m[nY][1] = fY;
    m.m[nZ][2] = 1.0f / fDepth;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

class AmbientDrawFixture : public testsupport::Dx9ApiFixture {
protected:
    AmbientDrawFixture(uint32_t nSeed, const float4x4& viewProj, const float3& vcEye = {})
        : m_nSeed(nSeed), m_viewProj(viewProj), m_vcEye(vcEye)
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        os::Random::Seed(m_nSeed);
        CurrentFrame().Unbind();
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &m_viewProj.m[0][0], 16);
    }
    void TearDown() override
    {
        if (CLots* pLots = CLots::FindLots())
            pLots->Release();
        if (CGR_GeneralManager* pManager = CGR_GeneralManager::Find())
            pManager->Release();
        PhysicsAPI::DestroyInstance();
        ClearSceneObjectRegistry();
        CurrentFrame().Unbind();
        Dx9ApiFixture::TearDown();
    }
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        auto pApi = std::make_unique<testsupport::DrawRecordingApi>(pSettings);
        m_pRecorder = pApi.get();
        return pApi;
    }

    // One frame of the swarms and the groups there are, read back; the
    // recorder keeps this frame's draws only.
    dxut::BmpImage DrawFrame()
    {
        FixedViewCamera camera(m_vcEye);
        if (CLots* pLots = CLots::FindLots())
            pLots->AddToRenderCycle(camera, 1, 0);
        if (CGR_GeneralManager* pManager = CGR_GeneralManager::Find())
            pManager->AddToRenderCycle(camera, 1, 0);
        m_pRecorder->primitives.clear();
        return testsupport::DrawListOverBlack(*m_pApi, camera, camera.list);
    }

    testsupport::DrawRecordingApi* m_pRecorder = nullptr;

private:
    uint32_t m_nSeed;
    float4x4 m_viewProj;
    float3 m_vcEye;
};

} // namespace ambienttest
