#pragma once
#include "platform/rigid/Callbacks.h"

#include <cstddef>
#include <cstdint>

// Reads cooked bytes from memory the caller owns. Reads past the end given
// at construction answer zeros instead of reading beyond the block.
class MemoryReadBuffer final : public rigid::Stream {
public:
    MemoryReadBuffer(const void* data, size_t size);

    uint8_t readByte() const override;
    uint16_t readWord() const override;
    uint32_t readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    void readBuffer(void* buffer, uint32_t size) const override;

    rigid::Stream& storeByte(uint8_t) override { return *this; }
    rigid::Stream& storeWord(uint16_t) override { return *this; }
    rigid::Stream& storeDword(uint32_t) override { return *this; }
    rigid::Stream& storeFloat(float) override { return *this; }
    rigid::Stream& storeDouble(double) override { return *this; }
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
