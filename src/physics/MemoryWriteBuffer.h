#pragma once
#include "platform/rigid/Callbacks.h"

#include <cstdint>
#include <memory>

// A growing byte buffer that cooked meshes are written into. Reads answer 0.
class MemoryWriteBuffer final : public rigid::Stream {
public:
    MemoryWriteBuffer() = default;

    void readBuffer(void*, uint32_t) const override {}

    rigid::Stream& storeBuffer(const void* buffer, uint32_t size) override;

    uint32_t currentSize = 0;
    uint32_t maxSize = 0;
    const uint8_t* data() const { return m_pData.get(); }

private:
    std::unique_ptr<uint8_t[]> m_pData;
};
