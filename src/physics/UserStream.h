#pragma once
#include "platform/rigid/Callbacks.h"

#include <cstdio>

// Cooked bytes to or from a file; the file closes with the stream.
class UserStream final : public rigid::Stream {
public:
    UserStream(const char* pszPath, bool bLoad);
    ~UserStream() override;
    UserStream(const UserStream&) = delete;
    UserStream& operator=(const UserStream&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }

    uint8_t readByte() const override;
    uint16_t readWord() const override;
    uint32_t readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    void readBuffer(void* buffer, uint32_t size) const override;

    rigid::Stream& storeByte(uint8_t b) override { return storeBuffer(&b, sizeof b); }
    rigid::Stream& storeWord(uint16_t w) override { return storeBuffer(&w, sizeof w); }
    rigid::Stream& storeDword(uint32_t d) override { return storeBuffer(&d, sizeof d); }
    rigid::Stream& storeFloat(float f) override { return storeBuffer(&f, sizeof f); }
    rigid::Stream& storeDouble(double f) override { return storeBuffer(&f, sizeof f); }
    rigid::Stream& storeBuffer(const void* buffer, uint32_t size) override;

private:
    std::FILE* m_pFile;
};
