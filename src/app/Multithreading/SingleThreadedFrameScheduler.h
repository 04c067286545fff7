#pragma once
#include "app/Multithreading/FrameScheduler.h"

namespace MultithreadingFramework {

// Runs the whole frame on the main thread.
class SingleThreadedFrameScheduler : public FrameScheduler {
public:
    using FrameScheduler::FrameScheduler;
    void Tick() override;
};

} // namespace MultithreadingFramework
