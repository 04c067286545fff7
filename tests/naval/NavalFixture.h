#pragma once
// Vessels read from the shipped descriptions, in a game-data folder of
// their own, with a scene root bound as the current one.
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "physics/PhysicsAPI.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CRootObject.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace navaltest {

class NavalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "NAVALS",
                              m_data.GameData() / "NAVALS", std::filesystem::copy_options::recursive);
        m_pRoot = new CRootObject();
        m_pRoot->Resume();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.fRealTime = 100.0f;
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        v.fStep = 0.1f;
    }
    void TearDown() override
    {
        NavalServices::Register(nullptr);
        m_pRoot->Release();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = false;
        v.fRealTime = FrameValues::kUnboundTime;
        PhysicsAPI::DestroyInstance();
        AfterSceneEnded();
        // The hull parts' meshes stay registered after their objects end.
        ClearSceneObjectRegistry();
    }
    // What outlives the scene but holds registered meshes of its own (a
    // camera) ends here.
    virtual void AfterSceneEnded() {}

    // A vessel read from a description below the game-data folder (not in
    // the scene: the caller attaches or releases it).
    template <class T = CNavalObject>
    T* Load(const std::string& sRelative)
    {
        auto* pVessel = new T();
        XmlDocument doc(m_data.DataPath(sRelative), false);
        pVessel->LoadXml(doc);
        return pVessel;
    }

    testsupport::LogCapture m_log;
    testsupport::GameDataFolder m_data;
    CRootObject* m_pRoot = nullptr;
};

} // namespace navaltest
