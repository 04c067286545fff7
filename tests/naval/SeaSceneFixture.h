#pragma once
// A sea scene for vessels: a scene root with a fixed frame time, the
// physics system with buoyancy, the water object, and vessels read from
// gamedata/NAVALS/<name>/def.xml. Shared by the naval and weapons tests.
#include "NavalFixture.h"

#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "water/WaterObject.h"

#include <cmath>
#include <memory>
#include <string>

namespace navaltest {

class SeaSceneFixture : public NavalFixture {
protected:
    static constexpr float kFrameTime = 1.0f / 30.0f;

    void SetUp() override
    {
        NavalFixture::SetUp();
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pWater = std::make_unique<CWaterObject>();
        CWaterObject::SetCurrent(m_pWater.get());
        m_pWater->Init();
    }
    void TearDown() override
    {
        NavalFixture::TearDown();
        CWaterObject::SetCurrent(nullptr);
        m_pWater.reset();
    }

    // A vessel of the shipped data, in the scene at a place and heading.
    CNavalObject* Spawn(const std::string& sName, const float3& vcPosition, float fHeading = 0.0f)
    {
        CNavalObject* pVessel = Load("NAVALS/" + sName + "/def.xml");
        pVessel->SetLocalMatrix(MatrixFromAngles(fHeading, 0.0f, 0.0f, vcPosition));
        m_pRoot->AttachChild(pVessel);
        return pVessel;
    }

    // Frames of the client at the fixed frame time: the clock, the physics
    // step, the scene update and the sea.
    void Frames(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i) {
            CurrentFrame().fRealTime += kFrameTime;
            m_pRoot->AdvanceClock();
            PhysicsAPI::Instance().Step(m_pRoot->Clock().fTime);
            m_pRoot->UpdateScene();
            m_pWater->Update();
        }
    }
    static int FramesFor(float fSeconds) { return static_cast<int>(std::lround(fSeconds / kFrameTime)); }

    static float HorizontalSpeed(const CNavalObject& vessel)
    {
        const float3 v = vessel.GetVelocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    static float Heading(const CNavalObject& vessel)
    {
        const float3 d = vessel.GetWorldMatrixRelative().Row(2);
        return std::atan2(d.x, d.z);
    }

    std::unique_ptr<CWaterObject> m_pWater;
};

} // namespace navaltest
