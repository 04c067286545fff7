#pragma once

// The client's process timer. The default reads a monotonic high-resolution
// counter from the moment it was made; tests inject their own.
class RealTimeSource {
public:
    RealTimeSource();
    virtual ~RealTimeSource() = default;
    // Seconds since the timer started.
    virtual double Now();
    virtual void SleepOneMillisecond();

private:
    double m_fStart = 0.0;
};
