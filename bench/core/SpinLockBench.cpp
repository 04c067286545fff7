#include "core/RecursiveSpinLock.h"
#include "core/SpinLockGuard.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

// Taking and releasing a free lock on one thread.
void BM_SpinLockGuardUncontended(benchmark::State& state)
{
    RecursiveSpinLock lock;
    int nCounter = 0;
    for (auto _ : state) {
        SpinLockGuard guard(lock);
        benchmark::DoNotOptimize(++nCounter);
    }
}

void BM_RecursiveMutexUncontended(benchmark::State& state)
{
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
