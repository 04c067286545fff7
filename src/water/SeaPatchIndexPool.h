#pragma once
#include "core/Array.h"

#include <cstdint>

// A reservation of patch indices: how many, and where the caller writes them.
struct SeaIndexRequest {
    uint32_t nCount = 0;
    uint16_t* pIndices = nullptr;
};

// The 16-bit indices of a frame's sea patches, packed one after another, that
// a projected sea's helper uploads once all patches of the frame are built.
class SeaPatchIndexPool {
public:
    // Reserves the request's count and points it at the first reserved entry
    // (valid until the next reservation); returns that entry's offset. The
    // pool grows to 1.5 times what it must hold, keeping its contents.
    uint32_t Alloc(SeaIndexRequest& request);
    // Sizes the pool (an existing pool keeps its contents up to that size)
    // and hands nothing out.
    void SetSize(uint32_t nEntries);
    // The next frame starts handing out from the front again.
    void Reset() noexcept { m_nUsed = 0; }

    uint32_t GetUsed() const noexcept { return m_nUsed; }
    uint32_t GetSize() const noexcept { return m_Indices.GetSize(); }
    const uint16_t* GetData() const noexcept { return m_Indices.GetData(); }

private:
    ARRAY<uint16_t> m_Indices;
    uint32_t m_nUsed = 0;
};
