#pragma once
// A sea scene for vessels: a scene root with a fixed frame time, the
// physics system with buoyancy, the water object, and vessels read from
// gamedata/NAVALS/<name>/def.xml. Shared by the naval and weapons tests.
#include "NavalFixture.h"

#include "config/IEnvironment.h"

#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "view/CCamera.h"
#include "view/ParticleSystem.h"
#include "water/WaterObject.h"
#include "world/ObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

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
        if (CurrentFrame().pEnvironment == &m_seaFloor) {
            CurrentFrame().pEnvironment = nullptr;
            m_pRoot->SetEnvironment(nullptr);
        }
        NavalFixture::TearDown();
        CWaterObject::SetCurrent(nullptr);
        m_pWater.reset();
        if (m_pParticles) {
            ParticleServices::Set(nullptr);
            m_pParticles->ReleaseAll();
            m_pParticles.reset();
        }
    }

    // The shipped particle effects, stepped by Frames() as the program steps
    // them: emitters lay particles that drift and fade.
    void UseParticles()
    {
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_pParticles = std::make_unique<ParticleSystem>();
        m_pParticles->Load();
        ParticleServices::Set(m_pParticles.get());
    }

    // A sea 60 deep: without a bottom every vessel lies below it and leaves.
    struct SeaFloor : IEnvironment {
        float GetBottomLevel() const override { return -60.0f; }
    };
    void UseSeaFloor()
    {
        m_pRoot->SetEnvironment(&m_seaFloor);
        CurrentFrame().pEnvironment = &m_seaFloor;
    }

    // A vessel of the shipped data, in the scene at a place and heading.
    template <class T = CNavalObject>
    T* Spawn(const std::string& sName, const float3& vcPosition, float fHeading = 0.0f)
    {
        T* pVessel = Load<T>("NAVALS/" + sName + "/def.xml");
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
            if (m_pParticles)
                m_pParticles->PreStep();
            m_pRoot->UpdateScene();
            m_pWater->Update();
            if (m_pParticles)
                m_pParticles->PostStep(m_particleCameras);
        }
    }
    // Frames with the physics step on a worker, joined before the scene
    // update, as the multicore scheduler runs them.
    void FramesOnWorker(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i) {
            CurrentFrame().fRealTime += kFrameTime;
            m_pRoot->AdvanceClock();
            const float fTime = m_pRoot->Clock().fTime;
            std::thread physics([fTime] { PhysicsAPI::Instance().Step(fTime); });
            physics.join();
            m_pRoot->UpdateScene();
            m_pWater->Update();
        }
    }
    std::unique_ptr<ParticleSystem> m_pParticles;
    ParticleSystem::CameraList m_particleCameras;

    static int FramesFor(float fSeconds) { return static_cast<int>(std::lround(fSeconds / kFrameTime)); }

    // The two halves a vessel broke into, as the process-wide table keeps
    // them (none when it has not broken). Clear the vessel's entry before it
    // may break: the table is keyed by address.
    static void DividedHalves(const CAbstract3DObject* pVessel, ObjectPtr (&halves)[2])
    {
        const auto& divided = CNavalObject::DividedVessels();
        const auto found = divided.find(pVessel);
        halves[0].Reset(found != divided.end() ? found->second.first.Get() : nullptr);
        halves[1].Reset(found != divided.end() ? found->second.second.Get() : nullptr);
    }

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

    // The first road's view: the camera settles on the stopped boat for 3 s,
    // then the boat sails ahead for 60 s, full rudder one way at 20 s and the
    // other way at 40 s, the camera following each frame. Expects the boat's
    // projected centre in the middle third of the view all along.
    void ExpectBoatInTheMiddleThirdWhileSailing(CNavalObject& boat, CCamera& camera)
    {
        CurrentFrame().fRealStep = kFrameTime;
        const auto frame = [&] {
            Frames(1);
            camera.Update();
        };
        for (int i = 0; i < FramesFor(3.0f); ++i)
            frame();
        boat.SetSpeedOrder(CNavalObject::FullForward);
        float fWorstX = 0.0f, fWorstY = 0.0f;
        for (int i = 0; i < FramesFor(60.0f); ++i) {
            if (i == FramesFor(20.0f))
                boat.SetRudder(1.0f);
            if (i == FramesFor(40.0f))
                boat.SetRudder(-1.0f);
            frame();
            const float4 q = Transform(float4(boat.GetPosition(), 1.0f), camera.m_mxViewProj);
            ASSERT_GT(q.w, 0.0f) << "the boat is in front of the camera at frame " << i;
            fWorstX = std::max(fWorstX, std::fabs(q.x / q.w));
            fWorstY = std::max(fWorstY, std::fabs(q.y / q.w));
        }
        EXPECT_LT(fWorstX, 1.0f / 3.0f);
        EXPECT_LT(fWorstY, 1.0f / 3.0f);
        EXPECT_GT(HorizontalSpeed(boat), 5.0f) << "the boat did sail";
    }

    std::unique_ptr<CWaterObject> m_pWater;
    SeaFloor m_seaFloor;
};

} // namespace navaltest
