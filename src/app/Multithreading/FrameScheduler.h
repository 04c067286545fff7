#pragma once
#include <memory>

class CGameClient;
class ISceneRoot;

// Runs the simulation and drawing part of one frame, after the game client
// advanced the clock and updated the cameras and before it presents. The
// variants differ only in where the physics step and the particle pre-step
// run; everything after drawing stays on the main thread.
class FrameScheduler {
public:
    explicit FrameScheduler(CGameClient* pClient);
    virtual ~FrameScheduler();
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    virtual void Tick() = 0;

    // The scheduler made last; null once it is destroyed.
    static FrameScheduler* Current() { return s_pCurrent; }

protected:
    // Binds the last scene root of the client; null (nothing bound) when it has none.
    ISceneRoot* BindLastRoot();
    // From the input step to the particle post-step, on the main thread.
    void RunLogicSteps();

    CGameClient* m_pClient;

private:
    static FrameScheduler* s_pCurrent;
};

// The multicore scheduler when more than one processor is there and the
// client's start parameters clear single_thread; the single-threaded one otherwise.
std::unique_ptr<FrameScheduler> CreateFrameScheduler(CGameClient* pClient);
std::unique_ptr<FrameScheduler> CreateFrameScheduler(CGameClient* pClient, int nProcessors);
