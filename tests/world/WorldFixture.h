#pragma once
// Objects that record their own updates, hooks and ends, and a fixture that
// leaves the process-wide current values unbound between tests.
#include "config/FrameValues.h"
#include "physics/PhysicsAPI.h"
#include "world/CAbstract3DObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include "../core/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace worldtest {

class Probe : public CAbstract3DObject {
public:
    Probe(std::vector<std::string>& log, const char* pszName) : m_log(log) { SetName(pszName); }
    ~Probe() override { m_log.push_back("end " + std::string(GetName().c_str())); }
    bool Update(const float4x3& mParent) override {
        m_log.push_back("update " + std::string(GetName().c_str()));
        CAbstract3DObject::Update(mParent);
        return m_bAlive;
    }
    void OnAttached(CAbstract3DObject* pParent) override {
        m_log.push_back("attached " + std::string(GetName().c_str()) + " to " + pParent->GetName().c_str());
    }
    void OnDetached(CAbstract3DObject* pParent) override {
        m_log.push_back("detached " + std::string(GetName().c_str()) + " from " + pParent->GetName().c_str());
    }

    std::vector<std::string>& m_log;
    bool m_bAlive = true;
};

// A root released at the end of the test, children and all.
struct RootHolder {
    RootHolder() : pRoot(new CRootObject()) {}
    ~RootHolder() {
        if (pRoot)
            pRoot->Release();
    }
    CRootObject* operator->() const { return pRoot; }
    CRootObject& operator*() const { return *pRoot; }
    CRootObject* pRoot;
};

// Network state and sound scale as the root asks for them.
struct RecordingWorldServices : WorldServices {
    bool IsNetworkGame() const override { return bNetwork; }
    void SetSoundTimeScale(float fScale) override { scales.push_back(fScale); }
    void PlayInterfaceSound(CMission* pMission, const char* pszPath) override {
        sounds.push_back(std::string(pszPath) + (pMission ? " with mission" : ""));
    }
    bool bNetwork = false;
    std::vector<float> scales;
    std::vector<std::string> sounds;
};

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.fRealTime = 100.0f;
        v.bInLogic = true;
        WorldServices::Set(&m_services);
        // Frames of up to six seconds run uncut unless a test says otherwise.
        PhysicsAPI::Instance().SetStep(0.1f);
        PhysicsAPI::Instance().SetMaxSteps(60);
    }
    void TearDown() override {
        PhysicsAPI::DestroyInstance();
        WorldServices::Set(nullptr);
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = false;
        v.fRealTime = FrameValues::kUnboundTime;
    }
    // One frame of the client: real time moves on, the clock advances and
    // the root updates.
    static void Frame(CRootObject& root, float fRealStep) {
        CurrentFrame().fRealTime += fRealStep;
        root.AdvanceClock();
        root.UpdateScene();
    }

    testsupport::LogCapture m_logCapture;
    RecordingWorldServices m_services;
    std::vector<std::string> m_log;
};

} // namespace worldtest
