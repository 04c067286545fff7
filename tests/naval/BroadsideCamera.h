#pragma once
#include "Dx9ApiFixture.h"

#include "config/FrameValues.h"
#include "core/Matrix.h"
#include "config/ICamera.h"
#include "core/RefPtr.h"
#include "platform/window/Dxut.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "view/RenderListDraw.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

// Looks along +x at the origin: screen x is world z / fHalfSize, screen y
// world y / fHalfSize, depth runs over fDepth, and everything lies inside its
// view.
class BroadsideCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    float GetProjectedSize(const float3&, float fSize) const override { return fSize * 100.0f; }
    int32_t IsBoxVisibleRelative(const AABB&, const float4x3&) const override { return 1; }
    int32_t IsSphereVisibleRelative(const float3&, float) const override { return 0; }
    RenderList* GetRenderList() override { return &list; }

    static float4x4 ViewProjection(float fHalfSize, float fDepth)
    {
        float4x4 m;
        m.m[0][2] = 1.0f / fDepth;
        m.m[1][1] = 1.0f / fHalfSize;
        m.m[2][0] = 1.0f / fHalfSize;
        m.m[3][2] = 0.5f;
        m.m[3][3] = 1.0f;
        return m;
    }

    RenderList list;
};

// One frame of the root drawn by a camera of that view and projection over
// the clear blue, left in the back buffer.
// The camera's list is emptied first and keeps its storage.
inline void DrawBroadsideFrame(CAPID3D& api, CRootObject& root, const float4x4& viewProj, BroadsideCamera& camera)
{
    camera.list.Reset();
    RefPtr<API3DEffect> pShared = api.GetSharedEffect();
    pShared->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
    root.ApplyLights();
    root.AddToRenderCycle(camera);
    camera.list.Sort();
    api.BeginScene();
    const float4 clear(0.0f, 0.0f, 1.0f, 1.0f);
    api.Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER | CAPID3D::CLEAR_STENCIL, &clear, 1.0f, 0, 0, nullptr);
    DrawRenderList(camera.list, camera);
    api.EndScene();
}

inline void DrawBroadsideFrame(CAPID3D& api, CRootObject& root, const float4x4& viewProj)
{
    BroadsideCamera camera;
    DrawBroadsideFrame(api, root, viewProj, camera);
}

// One frame of the root drawn by a broadside camera over the clear blue,
// read back.
inline dxut::BmpImage DrawBroadside(CAPID3D& api, CRootObject& root, float fHalfSize, float fDepth)
{
    DrawBroadsideFrame(api, root, BroadsideCamera::ViewProjection(fHalfSize, fDepth));
    api.Present();
    dxut::BmpImage shown;
    EXPECT_TRUE(dxut::ReadBackBuffer(shown));
    return shown;
}

// A running scene root on the graphics API, bound as the frame's root, with
// the "MAIN" level kind: what the broadside drawing tests draw.
class BroadsideSceneTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        m_pRoot = new CRootObject();
        m_pRoot->SetLayerMask(0x0F);
        m_pRoot->Resume();
        FrameValues& v = CurrentFrame();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        v.fStep = 0.1f;
    }
    void TearDown() override
    {
        if (m_pRoot)
            m_pRoot->Release();
        ReleaseServices();
        ClearSceneObjectRegistry();
        ClearLevelKinds();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        Dx9ApiFixture::TearDown();
    }
    // What the test's scene used beside the root, let go once the root is.
    virtual void ReleaseServices() {}

    CRootObject* m_pRoot = nullptr;
};
