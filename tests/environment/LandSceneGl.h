#pragma once
// An environment on a real device with a scene root of the main camera's
// layers bound around it, seen through a camera of the main group: the land
// tests load their environment and look at it from above.
#include "EnvironmentFixture.h"

#include "view/CCamera.h"
#include "world/CRootObject.h"

#include <memory>

namespace environmenttest {

class LandSceneGl : public EnvironmentGl {
protected:
    // The environment becomes the bound root's, with the camera.
    void BindScene(std::unique_ptr<CEnvironmentObject> pEnvironment)
    {
        m_pEnvironment = std::move(pEnvironment);
        m_pRoot = new CRootObject();
        m_pRoot->SetLayerMask(0x0F);
        m_pRoot->Resume();
        m_pRoot->SetCamera(m_pCamera.get());
        m_pRoot->SetEnvironment(m_pEnvironment.get());
        CurrentFrame().Bind(*m_pRoot);
    }
    // The back buffer's width over its height.
    float Aspect() const { return float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight); }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        if (m_pRoot) {
            m_pRoot->SetCamera(nullptr);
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
