#pragma once
#include "platform/rigid/Callbacks.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

// An allocator that counts its blocks. Each block carries an 8-byte header
// (marker, size) so that foreign blocks are recognised and left alone. Its
// reports and statistics go to standard output.
class UserAllocator final : public rigid::Allocator {
public:
    static constexpr uint32_t kMarker = 0x4B564D41u;

    UserAllocator() = default;
    ~UserAllocator() override;
    UserAllocator(const UserAllocator&) = delete;
    UserAllocator& operator=(const UserAllocator&) = delete;

    void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className, int type) override;
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* malloc(size_t size, int type) override;
    void* malloc(size_t size) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;

    int32_t GetCurrentBytes() const { return m_nCurrentBytes; }
    int32_t GetHighWaterMark() const { return m_nHighWaterMark; }
    int32_t GetAllocCount() const { return m_nAllocCount; }
    int32_t GetLiveBlocks() const { return m_nLiveBlocks; }
    int32_t GetReallocCount() const { return m_nReallocCount; }

private:
    void Raise(int32_t nDelta);

    int32_t m_nCurrentBytes = 0;
    int32_t m_nHighWaterMark = 0;
    int32_t m_nAllocCount = 0;
    int32_t m_nLiveBlocks = 0;
    int32_t m_nReallocCount = 0;
    std::mutex m_lock;
};
