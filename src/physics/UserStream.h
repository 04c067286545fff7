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

    void readBuffer(void* buffer, uint32_t size) const override;

    rigid::Stream& storeBuffer(const void* buffer, uint32_t size) override;

private:
    std::FILE* m_pFile;
};
