#pragma once
#include "platform/rigid/Callbacks.h"

#include <cstdint>
#include <memory>

// A growing byte buffer that cooked meshes are written into. Reads answer 0.
class MemoryWriteBuffer final : public rigid::Stream {
public:
    MemoryWriteBuffer() = default;

    uint8_t readByte() const override { return 0; }
    uint16_t readWord() const override { return 0; }
    uint32_t readDword() const override { return 0; }
    float readFloat() const override { return 0.0f; }
    double readDouble() const override { return 0.0; }
    void readBuffer(void*, uint32_t) const override {}

    rigid::Stream& storeByte(uint8_t b) override { return storeBuffer(&b, sizeof b); }
    rigid::Stream& storeWord(uint16_t w) override { return storeBuffer(&w, sizeof w); }
    rigid::Stream& storeDword(uint32_t d) override { return storeBuffer(&d, sizeof d); }
    rigid::Stream& storeFloat(float f) override { return storeBuffer(&f, sizeof f); }
    rigid::Stream& storeDouble(double f) override { return storeBuffer(&f, sizeof f); }
    rigid::Stream& storeBuffer(const void* buffer, uint32_t size) override;

    uint32_t currentSize = 0;
    uint32_t maxSize = 0;
    const uint8_t* data() const { return m_pData.get(); }

private:
    std::unique_ptr<uint8_t[]> m_pData;
};
