#pragma once
#include "platform/os/AutoResetEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class CWater1;
class ICamera;

// One worker thread of the first water surface. The main thread hands it a
// frame (StartFrame: the camera, then the work signal) and later waits for
// its done signal; nothing else is shared, so nothing is locked. A primary
// worker (mode 1) has a secondary one (mode 2) that shapes the vertices
// while the primary builds the patches; a single worker (mode 3) does all.
class Water1Worker {
public:
    enum Mode : uint32_t { kPrimary = 1, kSecondary = 2, kSingle = 3 };
    // How long Stop waits for the thread to end after the quit signal
    // before it says so.
    static constexpr uint32_t kStopTimeoutMs = 10000;

    Water1Worker(Mode mode, CWater1& surface);
    ~Water1Worker();
    Water1Worker(const Water1Worker&) = delete;
    Water1Worker& operator=(const Water1Worker&) = delete;

    // Starts one frame for the camera (not owned; it outlives the frame).
    void StartFrame(const ICamera& camera);
    // Waits for the frame that StartFrame began; returns at once when none
    // was begun.
    void WaitForFrame();
    // Ends the thread once its current frame is done. The thread uses the
    // surface to the end of that frame, so a thread still running after the
    // time-out is logged and waited for: nothing is freed under it.
    void Stop(uint32_t dwTimeoutMs = kStopTimeoutMs);
    Mode GetMode() const noexcept { return m_mode; }
    bool HasSecondary() const noexcept { return m_pSecondary != nullptr; }

private:
    void ThreadMain();
    void RunFrame(const ICamera& camera);

    Mode m_mode;
    CWater1& m_surface;
    std::atomic<const ICamera*> m_pCamera{nullptr};
    std::atomic<bool> m_bQuit{false};
    bool m_bFrameStarted = false;  // the starting thread's own
    os::AutoResetEvent m_work;
    os::AutoResetEvent m_done;
    os::AutoResetEvent m_exited;
    std::unique_ptr<Water1Worker> m_pSecondary;  // the primary's own
    std::thread m_thread;
};
