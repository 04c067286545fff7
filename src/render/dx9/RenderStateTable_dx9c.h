#pragma once
// The interface's 21 render-state indices and what each sets on a
// Direct3D 9 device: the device state, and for cull, fill and blend states
// the table that turns the interface's value into the device's.

#include <cstdint>
#include <vector>

class RenderStateTable_dx9c {
public:
    static constexpr uint32_t kStateCount = 21;
    static constexpr uint32_t kBlendCount = 13;

    RenderStateTable_dx9c();

    // The device state and value for an interface state; false (logged) for
    // an index outside the table or a value outside its value table. Indices
    // without a device state give state 0, which the device rejects.
    bool Translate(uint32_t index, uint32_t value, uint32_t& state, uint32_t& deviceValue) const;
    uint32_t GetDeviceState(uint32_t index) const { return index < kStateCount ? m_entries[index].state : 0; }

private:
    struct Entry {
        uint32_t state = 0;
        std::vector<uint32_t> values;  // empty: the value passes unchanged
    };

    Entry m_entries[kStateCount];
};
