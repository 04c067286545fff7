// The first road's view as a mission makes it: "setFreeLockOnPolicy"(boat)
// on the scene's main camera keeps the torpedo boat in the middle of the
// picture while it sails and turns on a real sea.
#include "script/CameraModule.h"
#include "script/PythonWrapperMap.h"
#include "view/CMainCamera.h"

#include "../naval/SeaSceneFixture.h"
#include "PythonTestSupport.h"

#include <boost/python.hpp>

#include <cmath>
#include <memory>

namespace {

class CameraRoadScriptTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        scripttest::StartPython();
        s_pRoot = m_pRoot;
        SetCameraModuleRootSource(&SceneRoot);
        m_pCamera = std::make_unique<CMainCamera>(1);
        m_pRoot->SetCamera(m_pCamera.get());
        m_ns = scripttest::ScriptNamespace();
    }
    void TearDown() override
    {
        m_ns.attr("clear")();
        m_pRoot->SetCamera(nullptr);
        // Before the fixture clears the registered meshes its geometry uses.
        m_pCamera.reset();
        SetCameraModuleRootSource(nullptr);
        s_pRoot = nullptr;
        SeaSceneFixture::TearDown();
    }
    static ISceneRoot* SceneRoot() { return s_pRoot; }

    static inline ISceneRoot* s_pRoot = nullptr;
    std::unique_ptr<CMainCamera> m_pCamera;
    boost::python::object m_ns;
};

TEST_F(CameraRoadScriptTest, FreeLockOnKeepsTheSailingBoatInTheMiddleThirdOfTheView)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    m_ns["boat"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pBoat));
    scripttest::RunIn(m_ns, "import _camera\n"
                            "cam = _camera.getCamera()\n"
                            "assert cam is not None\n"
                            "cam.setFreeLockOnPolicy(boat)\n");
    CMainCamera& camera = *m_pCamera;
    ASSERT_EQ(camera.m_policies.GetSize(), 1u);
    ExpectBoatInTheMiddleThirdWhileSailing(*pBoat, camera);
    const float3 vcEye = camera.GetEyePosition();
    EXPECT_LT(std::sqrt(LengthSq(vcEye - pBoat->GetPosition())), 4.0f * pBoat->GetCameraDistance() + 1.0f)
        << "the camera followed the boat";
}

} // namespace
