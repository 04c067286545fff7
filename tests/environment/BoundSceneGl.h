#pragma once
// An environment on a real device with a scene root of the main camera's
// layers bound around it, seen through a camera of the main group.
#include "EnvironmentFixture.h"

#include "view/CCamera.h"
#include "world/CRootObject.h"

#include <memory>

namespace environmenttest {

class BoundSceneGl : public EnvironmentGl {
protected:
    // The environment held becomes the root's (made at the first call, with
    // the camera) and the root the frame's.
    void BindScene()
    {
        if (!m_pRoot) {
            m_pRoot = new CRootObject();
            m_pRoot->SetLayerMask(0x0F);
            m_pRoot->Resume();
            m_pRoot->SetCamera(m_pCamera.get());
        }
        m_pRoot->SetEnvironment(m_pEnvironment.get());
        CurrentFrame().Bind(*m_pRoot);
    }
    void BindScene(std::unique_ptr<CEnvironmentObject> pEnvironment)
    {
        m_pEnvironment = std::move(pEnvironment);
        BindScene();
    }
    // The back buffer's width over its height.
    float Aspect() const { return float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight); }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        if (m_pRoot) {
            m_pRoot->SetCamera(nullptr);
            m_pRoot->SetEnvironment(nullptr);
            m_pRoot->Release();
        }
        m_pEnvironment.reset();
        m_pCamera.reset();
        EnvironmentGl::TearDown();
    }

    std::unique_ptr<CCamera> m_pCamera = std::make_unique<CCamera>(1);
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CEnvironmentObject> m_pEnvironment;
};

} // namespace environmenttest
