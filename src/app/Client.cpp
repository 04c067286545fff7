/*
 * Runs the client's frame around three pieces of state: the current frame values, the camera list
 * and the list of scene roots. Tick advances root clocks, input and forum; FrameUpdate updates the
 * cameras, then hands out shader constants and switches sound; CollectCameras and RenderCameras
 * fill and draw the cameras' render lists. MakeCurrent and ResetCurrent decide which root and
 * camera the frame values point at. Cameras are owned and deleted here, while roots are only
 * listed.
 */
#include "app/Client.h"

#include "config/FrameValues.h"
#include "app/seams/ClientSeams.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "environment/EnvironmentObject.h"
#include "config/ISceneRoot.h"
#include "config/Forum.h"
#include "config/InputSystem.h"
#include "core/Logger.h"
#include "core/State.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr const char* kClientLog = "3DENGINE\\Client";
constexpr float kLowFrameRate = 10.0f;
constexpr float kLowFrameRateAfter = 50.0f;

InputSystem::FrameTimes ClientFrameTimes() {
    const FrameValues& v = CurrentFrame();
    return {v.fRealTime, v.fPrevRealTime, v.fRealStep};
}

// The log's flush clock while a client runs: it continues the clock the log
// had before and advances by the real frame times, so it never runs backwards
// when the client's timer starts at 0 or is replaced.
std::atomic<double> s_fLogClock{0.0};

double ClientLogClock() { return s_fLogClock.load(std::memory_order_relaxed); }

} // namespace

CClient* CClient::s_pCurrent = nullptr;

CClient::CClient() : m_pForum(std::make_unique<Forum>()), m_pInput(std::make_unique<InputSystem>()) {
    s_pCurrent = this;
    FrameValues& v = CurrentFrame();
    v.Unbind();
    v.fRealTime = static_cast<float>(m_pTime->Now());
    // Previous and current time start equal, so no step is measured from before the client
    // existed.
    v.fPrevRealTime = v.fRealTime;
    v.fRealStep = 0.0f;
    InputSystem::SetFrameTimesSource(&ClientFrameTimes);
    // The clock is seeded with the log's present time before it is installed, so log time carries
    // on without a jump.
    s_fLogClock.store(Logger::ClockTime(), std::memory_order_relaxed);
    Logger::SetClock(&ClientLogClock);
    m_aSortScratch.reserve(16);
    Logger::Instance().Log(Logger::Notice, kClientLog, __LINE__, "Korvane started");
}

CClient::~CClient() {
    Logger::Instance().Log(Logger::Notice, kClientLog, __LINE__, "average FPS = %.2f",
                           static_cast<double>(m_fps.GetAverage()));
    for (ICamera* pCamera : m_lCameras)
        delete pCamera;
    m_lCameras.Clear();
    m_lRoots.Clear();
    CurrentFrame().Unbind();
    Logger::SetClock(nullptr);
    InputSystem::SetFrameTimesSource(nullptr);
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    m_pInput.reset();
    m_pForum.reset();
}

bool CClient::TransferState(SaveLoadSystem::State* pNode) {
    if (!pNode)
        return false;
    FrameValues& v = CurrentFrame();
    pNode->TransferFloat("s_fSysTimeDiff", &v.fRealStep);
    pNode->TransferBool("m_bWireframe", &m_bWireframe);
    pNode->TransferBool("m_bSnapShot", &m_bSnapShot);
    pNode->TransferBool("m_bPause", &m_bPause);
    // Only the step is stored, so a load rebuilds the previous time from it: real time 100 with a
    // step of 0.5 gives 99.5.
    if (pNode->GetDirection() == SaveLoadSystem::State::Load)
        v.fPrevRealTime = v.fRealTime - v.fRealStep;
    return true;
}

void CClient::AdvanceLogClock(float fStep) {
    // Zero, negative and NaN steps fail this test and leave the clock alone. Load and store are
    // separate operations, so this needs a single writing thread.
    if (fStep > 0.0f)
        s_fLogClock.store(s_fLogClock.load(std::memory_order_relaxed) + fStep, std::memory_order_relaxed);
}

void CClient::SetTimeSource(RealTimeSource* pSource) {
    m_pTime = pSource ? pSource : &m_defaultTime;
    // The clock restarts from the new timer, so no frame spans two timers.
    FrameValues& v = CurrentFrame();
    v.fRealTime = static_cast<float>(m_pTime->Now());
    v.fPrevRealTime = v.fRealTime;
    v.fRealStep = 0.0f;
}

void CClient::Tick() {
    for (ISceneRoot* pRoot : m_lRoots)
        pRoot->AdvanceClock();
    m_pInput->Update();
    m_pForum->Update(CurrentFrame().fRealTime);
}

void CClient::FrameUpdate() {
    const FrameValues& v = CurrentFrame();
    if (v.pRoot && v.pEnvironment)
        v.pEnvironment->CountClientFrame();
    // CountFrame stands first so that every frame is counted, even with no root or environment
    // bound.
    if (m_fps.CountFrame(v.fRealTime) && m_fps.GetAverage() < kLowFrameRate && v.pRoot && v.pEnvironment) {
        const SceneClock& clock = v.pRoot->Clock();
        // The offset is taken off first: a time of 130 with an offset of 90 is 40, too early to
        // count a low rate.
        if (clock.fTime - clock.fOffset > kLowFrameRateAfter)
            v.pEnvironment->CountLowFrameRate();
    }
    m_bNotDrawn = UpdateCameras();
    // A root that skips rendering marks the frame as not drawn, whatever the cameras returned.
    if (AnyRootRenderSkipping())
        m_bNotDrawn = true;
    SetFrameConstants();
    SwitchSound();
}

void CClient::SetFrameConstants() {
    const FrameValues& v = CurrentFrame();
    FrameConstants constants;
    constants.fTime = v.fGameTime;
    constants.fSysTime = v.fRealTime;
    constants.fSysTimeDiff = v.fRealStep;
    constants.vcPivot = v.vcOrigin;
    constants.pEnvironment = v.pEnvironment;
    ClientSeams::Graphics().SetFrameConstants(constants);
}

bool CClient::IsSoundDisabled() const { return false; }

void CClient::SwitchSound() {
    SoundSeam& sound = ClientSeams::Sound();
    const bool bOn = !AnyRootRenderSkipping() && !IsSoundDisabled();
    // Switches only on a change and only with a device, so a steady state makes no calls to
    // SetEnabled.
    if (bOn != sound.IsEnabled() && sound.HasDevice())
        sound.SetEnabled(bOn);
}

bool CClient::AnyRootRenderSkipping() const {
    for (ISceneRoot* pRoot : m_lRoots) {
        if (pRoot->Clock().bRenderSkip)
            return true;
    }
    return false;
}

void CClient::SortCameras(bool bByRenderOrder) {
    // Sorted through a reserved index and written back into the list's own
    // nodes, so a steady frame allocates nothing.
    m_aSortScratch.clear();
    for (ICamera* pCamera : m_lCameras)
        m_aSortScratch.push_back(pCamera);
    // An insertion sort: stable like std::stable_sort, but without the
    // temporary buffer that one allocates on every call.
    const auto order = [bByRenderOrder](const ICamera* pCamera) {
        return bByRenderOrder ? pCamera->GetRenderOrder() : pCamera->GetUpdateOrder();
    };
    for (size_t j = 1; j < m_aSortScratch.size(); ++j) {
        ICamera* pCamera = m_aSortScratch[j];
        size_t k = j;
        // The strict comparison keeps equal cameras in list order: orders 2, 1, 1 for A, B, C
        // become B, C, A.
        for (; k > 0 && order(pCamera) < order(m_aSortScratch[k - 1]); --k)
            m_aSortScratch[k] = m_aSortScratch[k - 1];
        m_aSortScratch[k] = pCamera;
    }
    size_t i = 0;
    for (ICamera*& pCamera : m_lCameras)
        pCamera = m_aSortScratch[i++];
}

bool CClient::UpdateCameras() {
    SortCameras(false);
    bool bNotDrawn = false;
    // Update stands left of the || so that it runs for every camera, even after one has returned
    // true.
    for (ICamera* pCamera : m_lCameras)
        bNotDrawn = pCamera->Update() || bNotDrawn;
    // Viewer positions move only when no camera reported a frame not drawn; otherwise the roots
    // keep their earlier ones.
    if (!bNotDrawn) {
        for (ISceneRoot* pRoot : m_lRoots) {
            if (ICamera* pCamera = pRoot->GetCamera())
                pRoot->SetViewerPosition(pCamera->GetEyePosition());
        }
    }
    if (m_bPause)
        ApplyPauseRequest();
    return bNotDrawn;
}

void CClient::ApplyPauseRequest() {
    // Each root toggles once; fixed-time roots ignore both calls.
    for (ISceneRoot* pRoot : m_lRoots) {
        if (pRoot->Clock().bPaused)
            pRoot->Resume();
        else
            pRoot->Pause();
    }
    // Clearing the request makes it act once; left set, the roots would toggle on every update.
    m_bPause = false;
}

void CClient::CollectCameras() {
    const FrameValues& v = CurrentFrame();
    if (!v.pRoot)
        return;
    for (ICamera* pCamera : m_lCameras) {
        if (!pCamera->IsActive())
            continue;
        // The bound camera's origin is left alone here; the others are moved to the frame's origin
        // before the root adds to their render cycle.
        if (pCamera != v.pCamera)
            pCamera->SetOrigin(v.vcOrigin);
        v.pRoot->AddToRenderCycle(*pCamera);
    }
}

void CClient::RenderCameras() {
    SortCameras(true);
    for (ICamera* pCamera : m_lCameras) {
        if (!pCamera->IsActive())
            continue;
        for (ISceneRoot* pRoot : m_lRoots)
            pRoot->BeginRender(*pCamera);
        pCamera->Render();
        // Such a camera gathers its list only after rendering, and OnCamera runs before the list
        // is reset.
        if (pCamera->WantsLateCollect())
            pCamera->CollectRenderList();
        OnCamera(pCamera);
        pCamera->ResetRenderList();
    }
    // EndRender comes once per root after the last camera, while BeginRender runs for each active
    // camera.
    for (ISceneRoot* pRoot : m_lRoots)
        pRoot->EndRender();
}

void CClient::MakeCurrent(ISceneRoot* pRoot, bool bMoveCamera) {
    if (!pRoot) {
        ResetCurrent();
        return;
    }
    FrameValues& v = CurrentFrame();
    // Bind can replace the current camera, so the earlier one is kept to be told that it is no
    // longer current.
    ICamera* pPrevCamera = v.pCamera;
    v.Bind(*pRoot);
    // The bound root's sea answers every water-height query.
    CEnvironmentObject::PublishFor(pRoot);
    if (pPrevCamera && pPrevCamera != v.pCamera)
        pPrevCamera->SetCurrent(false);
    if (v.pCamera) {
        v.pCamera->SetCurrent(true);
        if (bMoveCamera)
            v.pCamera->SetOrigin(v.vcOrigin);
    }
    // Emitted last, so listeners find the new root and camera in place.
    m_signalRootBound.emit(pRoot, bMoveCamera);
}

void CClient::ResetCurrent() {
    FrameValues& v = CurrentFrame();
    // The camera is parked while v still points at it, before Unbind.
    if (v.pCamera) {
        v.pCamera->SetOrigin(kParkedOrigin);
        v.pCamera->SetCurrent(false);
    }
    v.Unbind();
    m_signalRootUnbound.emit();
}

ICamera* CClient::AddCamera(ICamera* pCamera) {
    if (!pCamera)
        return nullptr;
    m_lCameras.AddTail(pCamera);
    ClientSeams::Cameras().OnCreated(*pCamera);
    return pCamera;
}

ICamera* CClient::CreateMainCamera() { return AddCamera(ClientSeams::Cameras().CreateMainCamera()); }

ICamera* CClient::CreateCubeReflectCamera(const RenderTargetSet* pTargets, ICamera* pSource) {
    return AddCamera(ClientSeams::Cameras().CreateCubeReflectCamera(FirstFreeType(kCubeReflectTypes), pTargets, pSource));
}

ICamera* CClient::CreateReflectCamera(uint32_t dwGroup, const RenderTargetSet* pTargets, ICamera* pSource) {
    // The water and flare groups each look for a free type in their own set; any other group
    // passes -1.
    const int32_t nType = dwGroup == kWaterReflectGroup ? FirstFreeType(kWaterReflectTypes)
                          : dwGroup == kFlareGroup      ? FirstFreeType(kReflectTypes)
                                                        : -1;
    return AddCamera(ClientSeams::Cameras().CreateReflectCamera(nType, pTargets, pSource));
}

ICamera* CClient::FindCamera(int32_t nType) const {
    for (ICamera* pCamera : m_lCameras) {
        if (pCamera->GetType() == nType)
            return pCamera;
    }
    return nullptr;
}

void CClient::DestroyCamera(ICamera*& pCamera) {
    if (!pCamera)
        return;
    // The camera leaves the list before it is deleted, so no later loop meets it; one not in the
    // list is still deleted.
    for (auto it = m_lCameras.begin(); it != m_lCameras.end(); ++it) {
        if (*it == pCamera) {
            m_lCameras.Erase(it.GetNode());
            break;
        }
    }
    ClientSeams::Cameras().OnDestroyed(*pCamera);
    // The current values never point at a deleted camera.
    if (CurrentFrame().pCamera == pCamera)
        CurrentFrame().pCamera = nullptr;
    delete pCamera;
    pCamera = nullptr;
}

void CClient::DestroyCameras(int32_t nType) {
    while (ICamera* pCamera = FindCamera(nType))
        DestroyCamera(pCamera);
}

void CClient::DestroyCamerasOfRoot(const ISceneRoot* pRoot) {
    // Erasing breaks the running loop, so the search restarts after each hit: two cameras of the
    // root take three passes, the last finding none.
    for (bool bFound = true; bFound;) {
        bFound = false;
        for (ICamera* pCamera : m_lCameras) {
            if (pCamera->GetSceneRoot() == pRoot) {
                DestroyCamera(pCamera);
                bFound = true;
                break;
            }
        }
    }
}

void CClient::AddSceneRoot(ISceneRoot* pRoot) {
    if (!pRoot)
        return;
    for (ISceneRoot* pKnown : m_lRoots) {
        if (pKnown == pRoot)
            return;
    }
    m_lRoots.AddTail(pRoot);
}

void CClient::RemoveSceneRoot(ISceneRoot* pRoot) {
    for (auto it = m_lRoots.begin(); it != m_lRoots.end(); ++it) {
        if (*it == pRoot) {
            m_lRoots.Erase(it.GetNode());
            break;
        }
    }
    // A root that is still bound is unbound, so the frame values do not keep pointing at it.
    if (pRoot && CurrentFrame().pRoot == pRoot)
        ResetCurrent();
}

ISceneRoot* CClient::GetLastRoot() const {
    const auto* pTail = m_lRoots.GetTail();
    // The root added last among those still listed, or null with no roots.
    return pTail ? pTail->value : nullptr;
}
