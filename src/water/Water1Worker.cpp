#include "water/Water1Worker.h"

#include "core/Logger.h"
#include "water/Water1.h"

Water1Worker::Water1Worker(Mode mode, CWater1& surface) : m_mode(mode), m_surface(surface)
{
    // The secondary exists before the primary's thread can hand it a frame.
    if (mode == kPrimary)
        m_pSecondary = std::make_unique<Water1Worker>(kSecondary, surface);
    m_thread = std::thread([this] { ThreadMain(); });
}

Water1Worker::~Water1Worker()
{
    Stop();
}

void Water1Worker::StartFrame(const ICamera& camera)
{
    m_pCamera.store(&camera, std::memory_order_release);
    m_bFrameStarted = true;
    m_work.Set();
}

void Water1Worker::WaitForFrame()
{
    if (!m_bFrameStarted)
        return;
    m_bFrameStarted = false;
    m_done.Wait();
}

void Water1Worker::Stop(uint32_t dwTimeoutMs)
{
    if (!m_thread.joinable())
        return;
    m_bQuit.store(true, std::memory_order_release);
    m_work.Set();
    // A frame always ends: waiting on is slow but safe, while a thread left
    // running would go on writing into a surface that is being freed.
    if (!m_exited.Wait(dwTimeoutMs))
        Logger::Instance().Log(Logger::Error, "OBJECTS\\ENVIRONMENT\\Water1", __LINE__,
                               "A water worker did not end within %u ms; waiting for its frame to finish",
                               dwTimeoutMs);
    m_thread.join();
    m_pSecondary.reset();
}

void Water1Worker::ThreadMain()
{
    for (;;) {
        m_work.Wait();
        // A frame handed over before the quit is finished first.
        if (const ICamera* pCamera = m_pCamera.exchange(nullptr, std::memory_order_acq_rel)) {
            RunFrame(*pCamera);
            m_done.Set();
        }
        if (m_bQuit.load(std::memory_order_acquire))
            break;
    }
    m_exited.Set();
}

void Water1Worker::RunFrame(const ICamera& camera)
{
    if (m_mode == kSecondary) {
        m_surface.ShapeSurface();
        return;
    }
    m_surface.BuildSurfaceGeometry(m_surface.GetFrameCamera());
    if (!m_pSecondary) {
        m_surface.ShapeSurface();
        m_surface.BuildMarks();
        return;
    }
    // The secondary shapes the vertices while this thread builds the marks:
    // shaping writes only vertex fields, the marks only read the ring maps
    // and append indices and records.
    m_pSecondary->StartFrame(camera);
    m_surface.BuildMarks();
    m_pSecondary->WaitForFrame();
}
