#pragma once
#include "core/ILogListener.h"
#include "core/Logger.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace physicstest {

class LogCapture final : public ILogListener {
public:
    explicit LogCapture(std::vector<std::string>& lines) : m_lines(lines) {}
    void Write(int, const char*, const char*, int, const StringA& sText, int) override { m_lines.push_back(sText.c_str()); }

private:
    std::vector<std::string>& m_lines;
};

// A fresh physics system with one real scene, released after each test;
// log lines are captured.
class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::DestroyInstance();
        Logger::Instance().AddListener(std::make_unique<LogCapture>(m_log));
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::StepSettings settings;
        settings.phys_step = m_fStep;
        settings.num_phys_steps = m_nMaxSteps;
        Api().SetStepSettings(settings);
        Api().Init();
        ASSERT_TRUE(Api().IsInitialized());
    }

    // The first step of a fresh system runs the clock a step ahead; after it
    // every RunSteps(n) simulates n steps.
    void StartClock()
    {
        Api().Step(m_fTime);
        m_fTime = Api().GetClock();
    }

    void TearDown() override
    {
        m_actors.clear();
        PhysicsAPI::DestroyInstance();
        Logger::DestroyInstance();
    }

    static PhysicsAPI& Api() { return PhysicsAPI::Instance(); }

    // A wrapped actor with one box shape of the given group.
    CPhysActor* AddBoxActor(int nGroup, bool bDynamic, const float3& vPos, const float3& vHalf = {0.5f, 0.5f, 0.5f})
    {
        m_actors.push_back(std::make_unique<CPhysActor>(nGroup, false, bDynamic));
        CPhysActor* pActor = m_actors.back().get();
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        box.dimensions = {vHalf.x, vHalf.y, vHalf.z};
        box.group = nGroup;
        pActor->GetSDKActor()->createShape(box);
        pActor->DisablePlaceholderShape();
        if (bDynamic)
            pActor->GetSDKActor()->updateMassFromShapes(0.0f, 1.0f);
        pActor->SetGlobalPosition(vPos);
        return pActor;
    }

    // Steps the game time on by whole physics steps.
    void RunSteps(int n)
    {
        if (Api().GetClock() < 0.0f)
            StartClock();
        for (int i = 0; i < n; ++i) {
            m_fTime += Api().GetStep();
            Api().Step(m_fTime);
        }
    }

    bool Logged(const std::string& sPart) const
    {
        for (const std::string& s : m_log)
            if (s.find(sPart) != std::string::npos)
                return true;
        return false;
    }

    float m_fStep = 1.0f / 60.0f;
    uint32_t m_nMaxSteps = 6;
    float m_fTime = 1.0f;
    std::vector<std::string> m_log;
    std::vector<std::unique_ptr<CPhysActor>> m_actors;
};

} // namespace physicstest
