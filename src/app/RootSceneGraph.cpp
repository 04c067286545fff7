/*
 * Lets missions, the object model and the environment reach scene roots, cameras, sound and the
 * network game through narrow interfaces. The current client, mission manager and network system
 * are looked up afresh at each use, and where one is absent the call falls back to the base class,
 * does nothing or gives null. Roots arrive as ISceneRoot and are cast back to CRootObject where
 * its own methods are needed. CreateRoot and DestroyRoot form a pair: what one enters in the
 * client, the other takes out.
 */
#include "app/RootSceneGraph.h"

#include "app/Client.h"
#include "app/Mission.h"
#include "app/MissionManager.h"
#include "app/MissionScript.h"
#include "app/seams/ClientSeams.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/NetSystem.h"
#include "screens/HudSeams.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

namespace {

CRootObject* AsRootObject(ISceneRoot* pRoot) {
    return dynamic_cast<CRootObject*>(pRoot);
}

// Deletes the camera when the client still owns it.
void DestroyOwnedCamera(CClient& client, ICamera* pCamera) {
    // The pointer is compared with the client's list before it is used, because DestroyRoot calls
    // this after DestroyCamerasOfRoot, which may already have destroyed the same camera.
    for (ICamera* pKnown : client.GetCameras()) {
        if (pKnown == pCamera) {
            client.DestroyCamera(pCamera);
            // Leave at once, since destroying the camera may change the list being walked.
            return;
        }
    }
}

} // namespace

ISceneRoot* RootSceneGraph::CreateRoot(const char* pszName) {
    auto* pRoot = new CRootObject();
    pRoot->SetName(pszName);
    // A mission scene is seen by every camera pass.
    pRoot->SetLayerMask(0xFFFFFFFFu);
    // Without a client the root is still made and returned, but it has no camera and nothing binds
    // it.
    if (CClient* pClient = CClient::Current()) {
        ICamera* pCamera = pClient->CreateMainCamera();
        // The camera shows this root.
        if (auto* pView = dynamic_cast<CCamera*>(pCamera))
            pView->SetObserved(pRoot);
        // Root and camera are linked both ways before the root becomes current, so the binding
        // finds its camera in place.
        pRoot->SetCamera(pCamera);
        pClient->AddSceneRoot(pRoot);
        pClient->MakeCurrent(pRoot, true);
    }
    return pRoot;
}

void RootSceneGraph::DestroyRoot(ISceneRoot* pRoot) {
    CRootObject* pObject = AsRootObject(pRoot);
    if (!pObject)
        return;
    CClient* pClient = CClient::Current();
    // Read before Release, after which pObject must not be touched.
    ICamera* pCamera = pObject->GetCamera();
    if (pClient) {
        // The client drops the root from its list and its current binding while the object still
        // exists.
        pClient->RemoveSceneRoot(pRoot);
        pClient->ResetCurrent();
    }
    pObject->Release();
    if (pClient) {
        pClient->DestroyCamerasOfRoot(pRoot);
        DestroyOwnedCamera(*pClient, pCamera);
    }
}

void RootSceneGraph::BindRoot(ISceneRoot* pRoot, bool bMoveCamera) {
    if (CClient* pClient = CClient::Current())
        pClient->MakeCurrent(pRoot, bMoveCamera);
}

CMission* RootSceneGraph::GetRootMission(ISceneRoot* pRoot) {
    CRootObject* pObject = AsRootObject(pRoot);
    return pObject ? pObject->GetMission() : nullptr;
}

void RootSceneGraph::SetRootMission(ISceneRoot* pRoot, CMission* pMission) {
    if (CRootObject* pObject = AsRootObject(pRoot))
        pObject->SetMission(pMission);
}

sigc::connection RootSceneGraph::TrackRelease(CAbstract3DObject* pObject, sigc::slot<void()> slot) {
    // A null object gives an empty connection, and disconnecting that has no effect.
    return pObject ? pObject->signalRelease.connect(std::move(slot)) : sigc::connection();
}

CAbstract3DObject* RootSceneGraph::GetParent(CAbstract3DObject* pObject) {
    return pObject ? pObject->GetParent() : nullptr;
}

bool RootSceneGraph::IsRootChild(ISceneRoot* pRoot, CAbstract3DObject* pObject) {
    // Parentless but the root's: waiting to be attached at its next update.
    CRootObject* pRootObject = AsRootObject(pRoot);
    return pRootObject && pRootObject->IsPendingAttach(pObject);
}

// Unlike ReleaseObject this needs a non-null pObject. The object is released even when pRoot is
// not a CRootObject and nothing was detached.
void RootSceneGraph::DetachFromRoot(ISceneRoot* pRoot, CAbstract3DObject* pObject) {
    if (CRootObject* pRootObject = AsRootObject(pRoot))
        pRootObject->DetachChild(pObject);
    pObject->Release();
}

void RootSceneGraph::ReleaseObject(CAbstract3DObject* pObject) {
    if (pObject)
        pObject->Release();
}

void ClientWorldServices::MakeCurrent(CRootObject& root) {
    if (CClient* pClient = CClient::Current())
        pClient->MakeCurrent(&root, true);
    else
        WorldServices::MakeCurrent(root);
}

void ClientWorldServices::MakeCurrentForDraw(CRootObject& root) {
    if (CClient* pClient = CClient::Current())
        pClient->MakeCurrent(&root, false);
    else
        WorldServices::MakeCurrentForDraw(root);
}

bool ClientWorldServices::IsNetworkGame() const { return ClientSeams::Network().IsNetworkGame(); }

// The return value says whether the question was settled here, and bEnemies is written only when
// it is true. Outside a network game, without a CommonNetMode, or when either object is not a
// vessel, the caller has to fall back on its own rule.
bool ClientWorldServices::DecideEnemies(const CAbstractInteractiveObject* pA, const CAbstractInteractiveObject* pB,
                                        bool& bEnemies) const {
    const Net::NetSystem* pSystem = Net::NetSystem::instance();
    if (!pSystem || !(pSystem->isAuthority() || pSystem->isClient()))
        return false;
    const auto* pMode = dynamic_cast<const Net::CommonNetMode*>(pSystem->getGameMode());
    const auto* pNavalA = dynamic_cast<const CNavalObject*>(pA);
    const auto* pNavalB = dynamic_cast<const CNavalObject*>(pB);
    if (!pMode || !pNavalA || !pNavalB)
        return false;
    bEnemies = pMode->areEnemies(pNavalA, pNavalB);
    return true;
}

CAbstractInteractiveObject* ClientWorldServices::GetPlayerUnit() const { return Gui::HudSeams::GetPlayerUnit(); }

bool ClientEnvironmentServices::IsTacticView() const { return Gui::HudSeams::IsTacticView(); }

bool ClientEnvironmentServices::IsRainHeard() const { return Gui::HudSeams::IsRainHeard(); }

void ClientWorldServices::SetSoundTimeScale(float fScale) { ClientSeams::Sound().SetGameSoundScale(fScale); }

// The mission serves only as a condition: without one the sound is not played.
void ClientWorldServices::PlayInterfaceSound(CMission* pMission, const char* pszPath) {
    if (pMission)
        ClientSeams::Sound().PlaySound2D(pszPath);
}

void ClientEnvironmentServices::ShowLoadingStage(const StringA& sText) { ClientSeams::Gui().ShowLoadingStage(sText); }

void ClientWorldServices::ShowLoadingStage(const StringA& sText) { ClientSeams::Gui().ShowLoadingStage(sText); }

// The returned handle is dropped; asking the mission for it is all this does.
void ClientWorldServices::TrackMissionObject(CAbstract3DObject* pObject) {
    if (CMissionManager* pManager = CMissionManager::PeekInstance())
        if (RefPtr<CMission> pMission = pManager->GetMission())
            pMission->GetObjectHandle(pObject);
}

ICamera* ClientWorldServices::CreateReflectCamera(uint32_t dwGroup, const RenderTargetSet& targets,
                                                  ICamera* pSource) {
    CClient* pClient = CClient::Current();
    return pClient ? pClient->CreateReflectCamera(dwGroup, &targets, pSource) : nullptr;
}

void ClientWorldServices::DestroyCamera(ICamera*& pCamera) {
    CClient* pClient = CClient::Current();
    if (pClient && pCamera) {
        for (ICamera* pListed : pClient->GetCameras())
            if (pListed == pCamera) {
                pClient->DestroyCamera(pCamera);
                break;
            }
    }
    // Cleared in every case, so the caller is not left holding a pointer to a destroyed camera.
    pCamera = nullptr;
}

void ClientWorldServices::RunMissionScriptLine(const char* pszLine) {
    // The RefPtr holds the mission while the line runs, even if the script makes the manager let
    // go of it.
    if (CMissionManager* pManager = CMissionManager::PeekInstance())
        if (RefPtr<CMission> pMission = pManager->GetMission())
            CCommonScript::RunString(StringA(pszLine), pMission->GetScript());
}
