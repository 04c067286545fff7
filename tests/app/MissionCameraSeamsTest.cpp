// The program's camera seams: a curve flown near land keeps the running
// lock-on (the physics layer's sphere query finds the coast), and when the
// followed object goes the current mission runs its next-actor line once,
// in its own namespace, unless input is blocked for scripts or dialogs.
#include "app/Mission.h"
#include "app/MissionCameraSeams.h"
#include "app/MissionManager.h"
#include "config/FrameValues.h"
#include "config/InputSystem.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Descs.h"
#include "platform/rigid/Scene.h"
#include "script/CameraModule.h"
#include "script/PythonWrapperMap.h"
#include "view/CCamera.h"
#include "view/CameraCollisionQueries.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include "MissionFixture.h"

#include <boost/python.hpp>

#include <string>

namespace {

namespace bp = boost::python;

class WatchedObject : public CAbstractInteractiveObject {
public:
    float GetCameraDistance() const override { return 25.0f; }
};

// Each test gets a real root, camera, physics scene and running mission. The object to follow is
// made by FollowAndFlyNearLand, and Calls reads back what the mission's script has recorded.
class MissionCameraSeamsTest : public missiontest::MissionFixture {
protected:
    void SetUp() override
    {
        MissionFixture::SetUp();
        ConnectMissionCameraSeams();
        CameraCollisionQueries::Install(nullptr);
        // A singleton left by an earlier test is dropped first, so the scene holds just the land
        // created below.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        // A stretch of coast 20 m across at the origin.
        rigid::ActorDesc land;
        land.density = 0.0f;
        land.group = 12;
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        // These are half sizes: 10 to each side of the origin gives the 20 m in x and z.
        box.dimensions = {10.0f, 5.0f, 10.0f};
        box.group = 12;
        land.shapes.push_back(box);
        m_pLand = PhysicsAPI::Instance().GetScene()->createActor(land);
        m_pRoot = new CRootObject();
        CurrentFrame().Unbind();
        CurrentFrame().Bind(*m_pRoot);
        m_pRoot->SetCamera(&m_camera);

        // The module's own processInput drops its input and the one under common.input appends to
        // calls, so a tuple in calls shows which of the two was reached.
        WriteMission("watch", "import types\n"
                              "from _common import InputCmd\n"
                              "calls = []\n"
                              "def think():\n"
                              "    pass\n"
                              "def processInput(cmd, val, delta):\n"
                              "    pass\n"
                              "def _processInput(cmd, val, delta):\n"
                              "    calls.append((int(cmd), val, delta))\n"
                              "common = types.SimpleNamespace(input=types.SimpleNamespace(processInput=_processInput))\n");
        CMissionManager& manager = CMissionManager::Instance();
        manager.SetMission(CMission::Create("watch"));
        m_pMission = manager.GetMission();
        // The script has to run before a test starts, since it is what puts calls and common into
        // the namespace that Run and Calls use.
        m_pMission->RunScript();
    }
    void TearDown() override
    {
        // The root points to m_camera, a member of the fixture, so the camera is taken off and its
        // policies cleared before the root is released.
        m_pMission.Reset();
        m_pRoot->SetCamera(nullptr);
        m_camera.ClearPolicies();
        m_pRoot->Release();
        CurrentFrame().Unbind();
        // The land was created in the physics scene, so it has to go before DestroyInstance ends
        // the physics layer.
        rigid::Scene::releaseActor(m_pLand);
        PhysicsAPI::DestroyInstance();
        SetCameraNextActorAction(nullptr);
        SetCameraModuleRootSource(nullptr);
        MissionFixture::TearDown();
    }

    // Runs script text in the mission's namespace.
    void Run(const std::string& code)
    {
        // The same dictionary serves as globals and locals, so names that the text assigns stay in
        // the mission for later calls.
        PyObject* pNs = m_pMission->GetScript().GetNamespace();
        PythonRef result = PythonRef::Steal(PyRun_String(code.c_str(), Py_file_input, pNs, pNs));
        if (!result)
            ADD_FAILURE() << FetchPythonErrorText().c_str();
    }
    std::string Calls()
    {
        PyObject* pNs = m_pMission->GetScript().GetNamespace();
        // An expression that fails gives "<error>", which equals none of the expected lists, so
        // the comparison in the test fails visibly.
        PythonRef result = PythonRef::Steal(PyRun_String("repr(calls)", Py_eval_input, pNs, pNs));
        return result ? PyUnicode_AsUTF8(result.Get()) : "<error>";
    }
    // A watched object that the camera follows, then a curve near the coast.
    WatchedObject* FollowAndFlyNearLand()
    {
        // A think binds the mission's own root.
        CurrentFrame().Unbind();
        CurrentFrame().Bind(*m_pRoot);
        auto* pObject = new WatchedObject();
        m_pRoot->AttachChild(pObject);
        PyObject* pNs = m_pMission->GetScript().GetNamespace();
        // bp::ptr wraps the camera's address without copying it, so the script changes m_camera
        // itself.
        PyDict_SetItemString(pNs, "cam", bp::object(bp::ptr(&m_camera)).ptr());
        PyDict_SetItemString(pNs, "watched",
                             GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pObject)).ptr());
        // The lock-on comes first so that there is one to keep when the curve is asked for. The
        // curve's listed point starts with 0, 0, 0, the middle of the land box. The last line
        // removes the script's own name for the object before a test releases it.
        Run("from _common import float3\n"
            "cam.setFreeLockOnPolicy(watched)\n"
            "cam.setCurveLockOnPolicy(float3(50, 0, 0), [(0, 0, 0, 10)], 4.0)\n"
            "del watched\n");
        return pObject;
    }

    rigid::Actor* m_pLand = nullptr;
    CRootObject* m_pRoot = nullptr;
    CCamera m_camera{1};
    RefPtr<CMission> m_pMission;
};

TEST_F(MissionCameraSeamsTest, AReleasedLockOnRunsTheNextActorLineOnceInTheMission)
{
    // The order of the steps separates three cases: a think while the object lives records
    // nothing, the release alone records nothing, and the next think records one call. The last
    // think shows that the line is not repeated.
    WatchedObject* pObject = FollowAndFlyNearLand();
    ASSERT_TRUE(m_camera.GetTopPolicy()->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON)) << "the curve is not flown";
    m_pMission->Think();
    EXPECT_EQ(Calls(), "[]");
    pObject->Release();
    EXPECT_EQ(Calls(), "[]") << "the line waits for the mission's think";
    m_pMission->Think();
    EXPECT_EQ(Calls(), "[(12007, 1, 0)]");
    m_pMission->Think();
    EXPECT_EQ(Calls(), "[(12007, 1, 0)]") << "once";
}

TEST_F(MissionCameraSeamsTest, BlockedInputKeepsTheNextActorLineBack)
{
    InputSystem input;
    // One block is set at a time, scripts in the first pass and dialogs in the second, so each
    // must hold the line back alone. The calls list is not cleared between passes, so the second
    // check covers the first pass's object as well.
    for (const bool bScript : {true, false}) {
        input.SetScriptInputDisabled(bScript);
        input.SetDialogInputDisabled(!bScript);
        WatchedObject* pObject = FollowAndFlyNearLand();
        pObject->Release();
        m_pMission->Think();
        EXPECT_EQ(Calls(), "[]") << (bScript ? "scripts blocked" : "dialogs blocked");
    }
}

} // namespace
