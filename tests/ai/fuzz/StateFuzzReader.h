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
    // One key of a table.
    template <size_t N> const char* Pick(const char* const (&keys)[N]) { return keys[Byte() % N]; }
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

// A small destroyer with fuel, one engine section and a rudder: the ship the
// steering states are restored onto.
inline constexpr char kFuzzShipXml[] =
    "<root><name>Ship</name><object_type>Destroyer</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<bounding_radius val=\"30\"/><maximum_speed val=\"20\"/><full_speed_time val=\"20\"/><stop_distance val=\"60\"/>"
    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/>"
    "<component><clsid>fuel_tank</clsid><name>tank</name><initial_hp val=\"60\"/><hp val=\"60\"/><fuel_level val=\"100\"/></component>"
    "<component><clsid>machine_section</clsid><name>m1</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><reverse_gear val=\"30\"/><acceleration val=\"300\"/><fuel_tank>tank</fuel_tank></component>"
    "<component><clsid>rool_section</clsid><min_angle val=\"-35\"/><max_angle val=\"35\"/><rotation_speed val=\"30\"/></component>"
    "</root>";
