#pragma once
#include "platform/rigid/Callbacks.h"

#include <cstddef>
#include <cstdint>

// Reads cooked bytes from memory the caller owns. Reads past the end given
// at construction answer zeros instead of reading beyond the block.
class MemoryReadBuffer final : public rigid::Stream {
public:
    MemoryReadBuffer(const void* data, size_t size);

    void readBuffer(void* buffer, uint32_t size) const override;

    rigid::Stream& storeBuffer(const void*, uint32_t) override { return *this; }

    // True once a read asked for bytes past the end.
    bool Overrun() const { return m_bOverrun; }
    size_t Remaining() const { return size_t(m_pEnd - m_pCursor); }

private:
    const uint8_t* m_pBegin;
    const uint8_t* m_pEnd;
    mutable const uint8_t* m_pCursor;
    mutable bool m_bOverrun = false;
};
