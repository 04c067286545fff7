#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// A developer's record of what a host received: with KORVANE_NET_RECORD
// naming a folder, every packet handed to the program is written there as a
// file of its own ("<process>-<count>-<id>.bin"), the seeds of the readers' fuzz
// targets. Off (and free) without the variable; at most kMaxFiles a run.
class TrafficRecorder {
public:
    static constexpr uint32_t kMaxFiles = 20000;

    TrafficRecorder();
    bool IsOn() const noexcept { return !m_sFolder.empty(); }
    void Record(const uint8_t* pData, size_t nBytes);

private:
    std::string m_sFolder;
    uint32_t m_nWritten = 0;
};

} // namespace net
