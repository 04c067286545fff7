#pragma once
#include "water/SeaPatch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The frame's sea patches. A patch handed out stays with the list after
// Clear and is handed out again with its value and texture arrays' storage,
// so that once the list has grown to the busiest frame a frame allocates
// nothing.
class SeaPatchList {
public:
    using Slot = std::unique_ptr<SEA_PATCH>;

    // A cleared patch at the end of the list.
    SEA_PATCH& Add();
    // Takes back the last patch (one whose cells came out empty).
    void RemoveLast();
    // Empties the list; the patches drop their materials and textures and
    // wait to be handed out again.
    void Clear();
    // Empties the list and frees the patches.
    void Release();

    size_t size() const noexcept { return m_nUsed; }
    bool empty() const noexcept { return m_nUsed == 0; }
    SEA_PATCH* operator[](size_t n) const noexcept { return m_Slots[n].get(); }
    const Slot* begin() const noexcept { return m_Slots.data(); }
    const Slot* end() const noexcept { return m_Slots.data() + m_nUsed; }
    // Patches made so far, in use or waiting.
    size_t GetCapacity() const noexcept { return m_Slots.size(); }

    // Empties a patch's cells, flags and passes, keeping the passes' storage.
    static void Recycle(SEA_PATCH& patch);

private:
    std::vector<Slot> m_Slots;
    size_t m_nUsed = 0;
};
