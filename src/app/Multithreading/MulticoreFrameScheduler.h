#pragma once
#include "app/Multithreading/FrameScheduler.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <memory>

class CGameClient;

// The physics step of the bound root, unless it is paused.
struct TickPhysicsTask {
    CGameClient* pClient;
    void execute() const;
    void operator()() const { execute(); }
};

// The particle pre-step, when the frame is drawn and particles are enabled.
struct TickParticlesTask {
    CGameClient* pClient;
    void execute() const;
    void operator()() const { execute(); }
};

namespace MultithreadingFramework {

// Runs the physics step and the particle pre-step as two tasks while the main
// thread does the deferred light pass and the culling, and joins them before
// the particle update and drawing.
class MulticoreFrameScheduler : public FrameScheduler {
public:
    explicit MulticoreFrameScheduler(CGameClient* pClient);
    ~MulticoreFrameScheduler() override;
    void Tick() override;

private:
    void Join();

    tbb::task_arena m_arena;
    // Held by pointer: the group's own destructor may throw.
    std::unique_ptr<tbb::task_group> m_pGroup;
};

} // namespace MultithreadingFramework
