#pragma once
#include "app/FrameRateStats.h"
#include "app/RealTimeSource.h"
#include "core/List.h"
#include "core/Saveable.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <sigc++/signal.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Forum;
class ICamera;
class ISceneRoot;
class InputSystem;
class RenderTargetSet;

// The engine's frame owner: the real-time clock, the frame statistics, the
// cameras and the scene roots; it publishes the current values of a frame
// and owns the message bus and the input system.
class CClient : public SaveLoadSystem::Saveable {
public:
    using CameraList = LIST<ICamera*>;
    using RootList = LIST<ISceneRoot*>;

    // Flare cameras take the first free type word of these, the water's
    // reflection cameras of the second group, cube-reflection cameras of the
    // third.
    static constexpr int32_t kReflectTypes[4] = {0x100, 0x200, 0x400, 0x800};
    static constexpr int32_t kWaterReflectTypes[4] = {0x10, 0x20, 0x40, 0x80};
    static constexpr int32_t kCubeReflectTypes[6] = {0x10, 0x20, 0x40, 0x80, 0x1010, 0x2010};
    static constexpr uint32_t kFlareGroup = 0xF00;
    static constexpr uint32_t kWaterReflectGroup = 0xF0;
    static constexpr float3 kParkedOrigin{0.0f, -1e13f, 0.0f};

    CClient();
    ~CClient() override;
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    // The client made last; null when none exists.
    static CClient* Current() { return s_pCurrent; }

    bool TransferState(SaveLoadSystem::State* pNode) override;

    // Advances every root's clock, the input system and the message bus.
    virtual void Tick();
    virtual void OnCamera(ICamera* pCamera) { (void)pCamera; }

    // Statistics, cameras, shader constants and the sound switch of a frame.
    void FrameUpdate();
    // Returns whether the frame is not drawn; applies a pause request.
    bool UpdateCameras();
    void CollectCameras();
    void RenderCameras();

    void MakeCurrent(ISceneRoot* pRoot, bool bMoveCamera);
    void ResetCurrent();

    ICamera* CreateMainCamera();
    // Cameras that draw into the targets (none when null) following the
    // source; the type word is the first free one of their kind (-1: none).
    ICamera* CreateCubeReflectCamera(const RenderTargetSet* pTargets = nullptr, ICamera* pSource = nullptr);
    // The flare group (0xF00) or the reflection group (0xF0).
    ICamera* CreateReflectCamera(uint32_t dwGroup = kFlareGroup, const RenderTargetSet* pTargets = nullptr,
                                 ICamera* pSource = nullptr);
    ICamera* FindCamera(int32_t nType) const;
    // Takes over a camera made elsewhere (appended, creation signalled).
    ICamera* AddCamera(ICamera* pCamera);
    void DestroyCamera(ICamera*& pCamera);
    void DestroyCameras(int32_t nType);
    void DestroyCamerasOfRoot(const ISceneRoot* pRoot);
    const CameraList& GetCameras() const { return m_lCameras; }

    void AddSceneRoot(ISceneRoot* pRoot);
    void RemoveSceneRoot(ISceneRoot* pRoot);
    const RootList& GetSceneRoots() const { return m_lRoots; }
    ISceneRoot* GetLastRoot() const;

    Forum& GetForum() { return *m_pForum; }
    InputSystem& GetInputSystem() { return *m_pInput; }

    void RequestPause() { m_bPause = true; }
    bool IsPauseRequested() const { return m_bPause; }
    void RequestSnapShot() { m_bSnapShot = true; }
    bool IsSnapShotRequested() const { return m_bSnapShot; }
    bool IsNotDrawn() const { return m_bNotDrawn; }
    bool WasNotDrawn() const { return m_bPrevNotDrawn; }
    bool IsWireframe() const { return m_bWireframe; }
    const FrameRateStats& GetFrameRate() const { return m_fps; }
    int32_t GetSeriesCounter() const { return m_nSeriesCounter; }

    // The process timer; the client keeps the default unless one is given
    // (the caller keeps ownership of an injected one).
    void SetTimeSource(RealTimeSource* pSource);
    RealTimeSource& GetTimeSource() { return *m_pTime; }

    sigc::signal<void(ISceneRoot*, bool)> m_signalRootBound;
    sigc::signal<void()> m_signalRootUnbound;

protected:
    void SortCameras(bool bByRenderOrder);
    // The first type word of the list that no camera of the client carries.
    template <size_t N>
    int32_t FirstFreeType(const int32_t (&types)[N]) const
    {
        for (int32_t nCandidate : types)
            if (!FindCamera(nCandidate))
                return nCandidate;
        return -1;
    }
    bool AnyRootRenderSkipping() const;
    void ApplyPauseRequest();
    void SetFrameConstants();
    void SwitchSound();
    // Moves the log's flush clock on by a real frame time.
    static void AdvanceLogClock(float fStep);
    // The game client's copy of disable_sound.
    virtual bool IsSoundDisabled() const;

    std::unique_ptr<Forum> m_pForum;
    std::unique_ptr<InputSystem> m_pInput;
    FrameRateStats m_fps;
    int32_t m_nSeriesCounter = -1;
    StringA m_sSeriesName;
    CameraList m_lCameras;
    RootList m_lRoots;
    bool m_bWireframe = false;
    bool m_bSnapShot = false;
    bool m_bPause = false;
    bool m_bPrevNotDrawn = false;
    bool m_bNotDrawn = false;

private:
    static CClient* s_pCurrent;

    RealTimeSource m_defaultTime;
    RealTimeSource* m_pTime = &m_defaultTime;
    std::vector<ICamera*> m_aSortScratch;
};
