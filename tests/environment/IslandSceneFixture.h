/*
 * Sets up a root object, a camera, physics and the current frame's values, then lets a test place
 * objects, draw them and read pixels back. A test calls UseOcean first if it needs a sea, then
 * places objects, aims m_camera and calls DrawFrame. The level kinds, physics instance, island
 * triangles and frame values are shared by the whole process, so TearDown has to undo them for the
 * next test.
 */
#pragma once
// A scene of the built game data on the real drawing path with the physics
// system, for the objects that mission scripts place in the sea: islands
// and icebergs.
#include "EnvironmentFixture.h"

#include "environment/CIslandObject.h"
#include "physics/PhysicsAPI.h"
#include "platform/window/Dxut.h"
#include "scene/LevelKinds.h"
#include "view/CCamera.h"
#include "view/CShadowMap.h"
#include "world/CRootObject.h"
#include "world/IslandTriangles.h"

#include "../view/CameraFixture.h"

#include <memory>
#include <string>

namespace environmenttest {

class IslandScene : public EnvironmentGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnvironmentGl::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        CShadowMap::Register();
        m_pSettings->image_quality = 1;
        // Any instance left from before is dropped first, so the test starts with an empty physics
        // world.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pRoot = new CRootObject();
        m_pRoot->SetLayerMask(0x0F);
        m_pRoot->Resume();
        m_pRoot->SetCamera(m_pCamera.get());
        FrameValues& frame = CurrentFrame();
        frame.bInLogic = true;
        frame.Bind(*m_pRoot);
        // Both sizes are converted before dividing; whole-number division would turn 800 by 600
        // into 1.
        const float fAspect = float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight);
        m_camera.SetProjection(0.8f, fAspect, 1.0f, 2000.0f);
        m_camera.SetOrigin({0, 0, 0});
    }
    void TearDown() override
    {
        // The shared frame and the root let go of their plain pointers before the environment and
        // camera are destroyed below.
        CurrentFrame().pEnvironment = nullptr;
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        m_pRoot->SetCamera(nullptr);
        m_pRoot->SetEnvironment(nullptr);
        m_pRoot->Release();
        m_pEnvironment.reset();
        m_pCamera.reset();
        IslandTriangles::Clear();
        PhysicsAPI::DestroyInstance();
        CameraShadowMap::SetMaker(nullptr);
        ClearLevelKinds();
        EnvironmentGl::TearDown();
    }

    void UseOcean()
    {
        // The fixture owns the environment; the frame and the root only point at it.
        m_pEnvironment = Load("Ocean.xml");
        CurrentFrame().pEnvironment = m_pEnvironment.get();
        m_pRoot->SetEnvironment(m_pEnvironment.get());
    }
    // An island of the environments folder, loaded and in the scene.
    CIslandObject* Place(const std::string& name, const float3& vcPosition)
    {
        return PlaceFrom<CIslandObject>("/ENVIRONMENTS/ISLANDS/" + name, vcPosition);
    }
    // An object of the given kind loaded from its file, placed and in the scene.
    template <class Object>
    Object* PlaceFrom(const std::string& path, const float3& vcPosition)
    {
        auto* pObject = new Object();
        XmlDocument doc(StringA(path.c_str()), false);
        pObject->LoadXml(doc);
        // The position is set before attaching, so the object joins the scene already in its
        // place.
        pObject->SetPosition(vcPosition);
        m_pRoot->AttachChild(pObject);
        return pObject;
    }
    dxut::BmpImage DrawFrame()
    {
        // The scene is updated before its objects are collected for the camera, and collected
        // before the camera is shown.
        m_pRoot->UpdateScene();
        m_pRoot->ApplyLights();
        m_pRoot->AddToRenderCycle(m_camera);
        return testsupport::ShowCamera(m_camera, *m_pApi);
    }
    uint32_t PixelAt(const dxut::BmpImage& image, const float3& p) const
    {
        // Uses the camera as it stands now, so it must not have moved since the image was drawn.
        const auto [x, y] = viewtest::PixelOf(m_camera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
        return image.PixelRgb(x, y);
    }

    std::unique_ptr<CCamera> m_pCamera = std::make_unique<CCamera>(1);
    // Must stay declared after m_pCamera, which it is bound to, and is unusable once TearDown
    // resets that pointer.
    CCamera& m_camera = *m_pCamera;
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CEnvironmentObject> m_pEnvironment;
};

} // namespace environmenttest
