#include "app/PhysicsSystemSeam.h"

#include "app/Mission.h"
#include "app/MissionManager.h"
#include "app/MissionResourceCache.h"
#include "config/FrameValues.h"
#include "config/GameSettings.h"
#include "config/ISceneRoot.h"
#include "physics/PhysicsAPI.h"
#include "physics/PhysOutputStream.h"
#include "platform/rigid/Scene.h"
#include "platform/rigid/Sdk.h"
#include "world/CBuoyancySolverObject.h"

PhysicsSystemSeam::PhysicsSystemSeam() : m_pSolverObject(new CBuoyancySolverObject()) {}

PhysicsSystemSeam::~PhysicsSystemSeam() = default;

void PhysicsSystemSeam::SolverObjectDeleter::operator()(CBuoyancySolverObject* pObject) const
{
    // Out of the scene first: a parent must not keep a pointer to it.
    pObject->DetachFromParent();
    delete pObject;
}

void PhysicsSystemSeam::Create(const GameSettings& settings)
{
    PhysicsAPI::StepSettings step;
    step.phys_step = settings.game_setting.phys_step;
    step.num_phys_steps = settings.game_setting.num_phys_steps;
    PhysicsAPI::Instance().SetStepSettings(step);
}

void PhysicsSystemSeam::Step() { PhysicsAPI::Instance().Step(CurrentFrame().fGameTime); }

void PhysicsSystemSeam::Reset() { PhysicsAPI::Instance().Release(); }

void PhysicsSystemSeam::SetUp(ISceneRoot* pRoot)
{
    PhysicsAPI::Instance().Init();
    if (auto* pRootObject = dynamic_cast<CAbstract3DObject*>(pRoot))
        pRootObject->AttachChild(m_pSolverObject.get());
}

void PhysicsSystemSeam::Shutdown() { PhysicsAPI::DestroyInstance(); }

bool PhysicsSystemSeam::Probe(int& nError)
{
    // Making the library and letting it go is the whole probe: a scene costs
    // time before the launcher shows and waits for the first mission.
    CPhysOutputStream output;
    if (!rigid::Sdk::Create(&output)) {
        nError = 1;
        return false;
    }
    nError = 0;
    return true;
}

const XMesh* PhysicsSystemSeam::MissionHullMesh(const StringA& sPath)
{
    CMissionManager* pManager = CMissionManager::PeekInstance();
    const RefPtr<CMission> pMission = pManager ? pManager->GetMission() : RefPtr<CMission>();
    MissionResourceCache* pCache = pMission ? pMission->GetResourceCache() : nullptr;
    return pCache ? pCache->GetMesh(sPath) : nullptr;
}
