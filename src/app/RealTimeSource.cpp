/*
 * Measures seconds on the steady clock since the timer was made, so setting the computer's time
 * does not make Now jump or run backwards.
 */
#include "app/RealTimeSource.h"

#include <chrono>
#include <thread>

namespace {

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

RealTimeSource::RealTimeSource() : m_fStart(MonotonicSeconds()) {}

double RealTimeSource::Now() { return MonotonicSeconds() - m_fStart; }

void RealTimeSource::SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
