#pragma once
// An aircraft AI flying by its own records: a manual with a height band of
// 100 to 300 m at 60 m/s, the controller in level free flight.
#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/CAirplaneAI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace airtest {

constexpr float kAIStep = 1.0f / 60.0f;

// A maneuver kind that records what is done to it in a shared log.
struct SpyManeuver : AirplaneAI::SManeuver {
    SpyManeuver(int32_t nId, std::vector<std::string>& log) : SManeuver(nullptr, nId), m_log(log) {}
    void Start() override
    {
        SManeuver::Start();
        m_log.push_back("start " + std::to_string(m_nId));
    }
    void Step() override
    {
        ++m_nSteps;
        if (m_pPush)
            m_pAI->PushManeuver(m_pPush);
        if (m_bFinishOnStep)
            m_bFinished = 1;
    }
    void Finish() override { m_log.push_back("finish " + std::to_string(m_nId)); }

    std::vector<std::string>& m_log;
    int m_nSteps = 0;
    bool m_bFinishOnStep = false;
    SManeuver* m_pPush = nullptr;
};

class AirplaneAIFixture : public ::testing::Test {
protected:
    AirplaneAIFixture()
    {
        SPlaneManual& manual = ai.Manual();
        manual.m_fSpeed = 60.0f;
        manual.m_fMinHeight = 100.0f;
        manual.m_fMaxHeight = 300.0f;
        manual.m_fCruiseHeight = 220.0f;
        manual.m_fMaxRoll = 1.0f;
        manual.m_vcAngularAcceleration = {2.0f, 1.0f, 3.0f};
        manual.m_vcControlVelocities = {1.5f, 1.0f, 2.0f};
        ai.OwnPhysParams().m_fCriticalHight = 5.0f;
        Place({0.0f, 200.0f, 0.0f});
        ai.Flight().m_fStep = kAIStep;
    }

    // Level at a point heading +z at the manual's speed.
    void Place(const float3& vcAt, float fYaw = 0.0f)
    {
        SFlightController& flight = ai.Flight();
        flight.SetTransform(MatrixFromAngles(fYaw, 0.0f, 0.0f, vcAt));
        flight.SetSpeed(ai.Manual().m_fSpeed);
        flight.ReadLocalMotion();
    }

    SpyManeuver* AddSpy(int32_t nId)
    {
        auto pSpy = std::make_unique<SpyManeuver>(nId, log);
        SpyManeuver* p = pSpy.get();
        ai.AddManeuver(std::move(pSpy));
        return p;
    }

    std::vector<int32_t> StackIds() const
    {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < ai.GetStackSize(); ++i)
            ids.push_back(ai.GetStacked(i)->m_nId);
        return ids;
    }

    CAirplaneAI ai{nullptr};
    std::vector<std::string> log;
};

} // namespace airtest
