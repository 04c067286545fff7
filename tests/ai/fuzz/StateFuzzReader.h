#pragma once
// Numbers for saved steering states out of fuzz bytes: floats that include
// NaN, infinities and huge values, and ids that include the largest ones.
#include <cstddef>
#include <cstdint>
#include <limits>

class StateFuzzReader {
public:
    StateFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    float Float()
    {
        switch (Byte() % 8) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) * 8.0f;
        }
    }
    uint32_t Dword()
    {
        switch (Byte() % 4) {
        case 0: return 0xFFFFFFFFu;
        case 1: return 0x7FFFFFFFu;
        default: return Byte() * 3u;
        }
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};
