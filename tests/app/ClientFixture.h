#pragma once
#include "ClientTestSeams.h"

#include "app/Multithreading/MulticoreFrameScheduler.h"
#include "app/Multithreading/SingleThreadedFrameScheduler.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace clienttest {

// Which frame scheduler a parameterised test runs its frames on.
enum class Scheduler { Single, Multicore };

// A headless game client (no window) over recording seams and a fake timer.
class ClientFixture : public ::testing::Test {
protected:
    void Start(const INITIAL_PARAMS& params = TestParams()) {
        m_pClient = std::make_unique<CGameClient>(params);
        m_pClient->SetTimeSource(&m_time);
        m_time.m_fPerRead = 0.016;
    }
    void TearDown() override { m_pClient.reset(); }
    // Frames run on the multicore scheduler or all on the main thread.
    void UseScheduler(bool bMulticore) {
        if (bMulticore)
            m_pClient->SetFrameScheduler(
                std::make_unique<MultithreadingFramework::MulticoreFrameScheduler>(m_pClient.get()));
        else
            m_pClient->SetFrameScheduler(
                std::make_unique<MultithreadingFramework::SingleThreadedFrameScheduler>(m_pClient.get()));
    }

    // Runs frames and returns the calls they made.
    std::vector<std::string> RunFrames(int nFrames) {
        m_seams.log.Take();
        for (int i = 0; i < nFrames; ++i)
            EXPECT_TRUE(m_pClient->Frame());
        return m_seams.log.Take();
    }

    testsupport::LogCapture m_logCapture;
    RecordingSeams m_seams;
    FakeTime m_time;
    std::unique_ptr<CGameClient> m_pClient;
};

} // namespace clienttest
