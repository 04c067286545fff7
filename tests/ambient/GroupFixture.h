#pragma once
// The ambient group manager read from description text, with a sea whose
// height the test sets, stepped frame by frame and released after each test.
#include "ambient/CGR_Ancestor.h"
#include "ambient/CGR_GeneralManager.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "physics/PhysicsAPI.h"
#include "physics/WaterSeam.h"
#include "platform/os/Random.h"
#include "scene/SceneObjectRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ambienttest {

// A flat sea at a height the test sets.
class ScriptedWater : public WaterSeam {
public:
    bool IsInitialized() const override { return true; }
    std::unique_ptr<WaveSnapshot> CreateSnapshot() const override { return std::make_unique<WaveSnapshot>(); }
    void MakeHeightSnapshot(WaveSnapshot&, float) const override {}
    float GetHeightBound() const override { return 1.0f; }
    void CopySnapshot(WaveSnapshot&, const WaveSnapshot&) const override {}
    void CollectWaveSourcesNear(WaveSnapshot&, const ARRAY<float4>&) const override {}
    float GetWaterHeightWithWaves(const WaveSnapshot&, float, float) const override { return fHeight; }
    float GetWaterHeight(float, float) const override { return fHeight; }
    float fHeight = 0.0f;
};

struct EyeAt : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    float3 vcEye;
};

class GroupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::Random::Seed(11);
        CurrentFrame().Unbind();
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        WaterSeam::Register(&m_water);
        CGR_Ancestor::ResetEffectCounts();
        CurrentFrame().pCamera = &m_camera;
    }
    void TearDown() override
    {
        if (CGR_GeneralManager* pManager = CGR_GeneralManager::Find())
            pManager->Release();
        WaterSeam::Unregister(&m_water);
        PhysicsAPI::DestroyInstance();
        CurrentFrame().Unbind();
        ClearSceneObjectRegistry();
    }
    static std::string Template(const char* pszKind, const char* pszName, const char* pszMesh, int nCount,
                                float fPatrol, float fMigration, const char* pszParam = "", float3 pos = {})
    {
        return std::string("<group><type>") + pszKind + "</type><name>" + pszName + "</name><mesh>" + pszMesh +
               "</mesh><pos><x val=\"" + std::to_string(pos.x) + "\"/><y val=\"" + std::to_string(pos.y) +
               "\"/><z val=\"" + std::to_string(pos.z) + "\"/></pos><count val=\"" + std::to_string(nCount) +
               "\"/><patrol_rad val=\"" + std::to_string(fPatrol) + "\"/><migration_rad val=\"" +
               std::to_string(fMigration) + "\"/><some_param>" + pszParam + "</some_param></group>";
    }
    static CGR_GeneralManager& Load(const std::string& sBody)
    {
        const std::string sText = "<?xml version=\"1.0\"?><root>" + sBody + "</root>";
        XmlDocument doc;
        EXPECT_TRUE(doc.ParseText(sText.c_str()));
        doc.SetTransferMode(EDAX_MODE_FILES);
        CGR_GeneralManager& manager = CGR_GeneralManager::Instance();
        manager.LoadXml(doc);
        return manager;
    }
    // One frame of the given length, then the manager's update.
    void Step(float fStep = 1.0f / 30.0f)
    {
        FrameValues& frame = CurrentFrame();
        frame.fPrevGameTime = m_fTime;
        m_fTime += fStep;
        frame.fGameTime = m_fTime;
        frame.fStep = fStep;
        if (CGR_GeneralManager* pManager = CGR_GeneralManager::Find())
            pManager->Update(float4x3::Identity());
    }
    template <class T>
    static T& Member(const char* pszGroup, uint32_t n = 0)
    {
        CGR_AbstractGeneral::Group* pGroup = CGR_GeneralManager::Instance().FindGroup(pszGroup);
        EXPECT_NE(pGroup, nullptr);
        EXPECT_LT(n, pGroup->members.size());
        auto* pMember = dynamic_cast<T*>(pGroup->members[n]);
        EXPECT_NE(pMember, nullptr);
        return *pMember;
    }
    static CGR_AbstractGeneral::Group* FindGroup(const char* pszName)
    {
        return CGR_GeneralManager::Find() ? CGR_GeneralManager::Find()->FindGroup(pszName) : nullptr;
    }

    ScriptedWater m_water;
    EyeAt m_camera;
    float m_fTime = 1.0f;
};

} // namespace ambienttest
