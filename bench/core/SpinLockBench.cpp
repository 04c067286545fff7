#include "core/RecursiveSpinLock.h"
#include "core/SpinLockGuard.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A second thread that only waits: with it alive, the C library's mutex takes
// its atomic path, as it does in the game, where worker threads always run.
class IdleThread {
public:
    IdleThread()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              m_wake.wait(lock, [this] { return m_bStop; });
          })
    {
    }
    ~IdleThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    IdleThread(const IdleThread&) = delete;
    IdleThread& operator=(const IdleThread&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::thread m_thread;
};

// Taking and releasing a free lock on one thread while another lives.
void BM_SpinLockGuardUncontended(benchmark::State& state)
{
    const IdleThread idle;
    RecursiveSpinLock lock;
    int nCounter = 0;
    for (auto _ : state) {
        SpinLockGuard guard(lock);
        benchmark::DoNotOptimize(++nCounter);
    }
}

void BM_RecursiveMutexUncontended(benchmark::State& state)
{
    const IdleThread idle;
    std::recursive_mutex mutex;
    int nCounter = 0;
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        benchmark::DoNotOptimize(++nCounter);
    }
}

// One more level on a lock the thread already holds.
void BM_SpinLockGuardNested(benchmark::State& state)
{
    const IdleThread idle;
    RecursiveSpinLock lock;
    SpinLockGuard outer(lock);
    int nCounter = 0;
    for (auto _ : state) {
        SpinLockGuard guard(lock);
        benchmark::DoNotOptimize(++nCounter);
    }
}

void BM_RecursiveMutexNested(benchmark::State& state)
{
    const IdleThread idle;
    std::recursive_mutex mutex;
    std::lock_guard<std::recursive_mutex> outer(mutex);
    int nCounter = 0;
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        benchmark::DoNotOptimize(++nCounter);
    }
}

BENCHMARK(BM_SpinLockGuardUncontended);
BENCHMARK(BM_RecursiveMutexUncontended);
BENCHMARK(BM_SpinLockGuardNested);
BENCHMARK(BM_RecursiveMutexNested);

} // namespace
