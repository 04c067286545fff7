/*
 * Gives each camera test a fresh scene and runs Python code against it. SetUp starts the
 * interpreter, attaches the boat to a new root and binds its wrapper in the namespace where Run
 * executes test code. The camera module gets a function, not an object, so it finds the root
 * through a static pointer set just before. TearDown empties the namespace first, then takes the
 * scene apart.
 */
#pragma once
// "_camera" tests: a test root handed to the module, a camera the root may
// show, a boat with a camera distance of 25 and a script namespace.
#include "config/FrameValues.h"
#include "script/CameraModule.h"
#include "script/PythonWrapperMap.h"
#include "view/CCamera.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>

namespace scripttest {

class CameraProbeObject : public CAbstractInteractiveObject {
public:
    float GetCameraDistance() const override { return 25.0f; }
};

class CameraScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StartPython();
        CurrentFrame().Unbind();
        m_pRoot = new CRootObject();
        s_pRoot = m_pRoot;
        SetCameraModuleRootSource(&TestRoot);
        m_pBoat = new CameraProbeObject();
        m_pRoot->AttachChild(m_pBoat);
        m_ns = ScriptNamespace();
        m_ns["boat"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(m_pBoat));
        Run("import math, _camera\n"
            "from _common import float3\n");
    }
    void TearDown() override {
        m_ns.attr("clear")();
        // The camera is a member of the fixture and outlives the root, which gives it up before
        // its release.
        m_pRoot->SetCamera(nullptr);
        // Policies set by a script may follow the boat, so they go before the root that holds it.
        m_camera.ClearPolicies();
        m_pRoot->Release();
        s_pRoot = nullptr;
        SetCameraModuleRootSource(nullptr);
        CurrentFrame().Unbind();
    }
    void Run(const std::string& code) { RunIn(m_ns, code); }
    static ISceneRoot* TestRoot() { return s_pRoot; }

    static inline ISceneRoot* s_pRoot = nullptr;
    CCamera m_camera{1};
    CRootObject* m_pRoot = nullptr;
    CameraProbeObject* m_pBoat = nullptr;
    boost::python::object m_ns;
};

} // namespace scripttest
