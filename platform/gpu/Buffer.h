#pragma once
// A vertex or index buffer over a GL buffer object. The whole contents are
// mirrored in CPU memory, so every lock (read-only ones included) works on
// the copy and an unlock uploads only what a writing lock covered. When the
// GPU wrote the buffer, the next lock that keeps the contents reads it back.

#include <cstdint>
#include <memory>
#include <vector>

namespace gpu {

enum class BufferKind { Vertex, Index };

class Buffer {
public:
    // indexBits is 16 or 32 for index buffers. Null for a zero size.
    static std::unique_ptr<Buffer> Create(BufferKind kind, uint32_t byteSize, uint32_t usage, uint32_t indexBits = 16);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Direct3D lock semantics: size 0 means to the end; a discarding lock
    // covers the whole buffer. Null for a range outside the buffer or when
    // the buffer is locked already.
    void* Lock(uint32_t offset, uint32_t size, uint32_t flags);
    bool Unlock();

    BufferKind GetKind() const { return m_kind; }
    uint32_t GetSize() const { return uint32_t(m_cpu.size()); }
    uint32_t GetUsage() const { return m_usage; }
    uint32_t GetIndexBits() const { return m_indexBits; }
    uint32_t GetGlName() const { return m_glName; }
    const uint8_t* GetData() const { return m_cpu.data(); }
    // The GPU wrote the buffer: the CPU copy is stale.
    void MarkGpuWritten() { m_bStale = true; }
    // How far from the start stream output has filled the buffer, in bytes:
    // what a draw of the captured vertices reads.
    uint32_t GetStreamOutBytes() const { return m_streamOutBytes; }
    void SetStreamOutBytes(uint32_t bytes) { m_streamOutBytes = bytes < GetSize() ? bytes : GetSize(); }

private:
    Buffer(BufferKind kind, uint32_t size, uint32_t usage, uint32_t indexBits);

    BufferKind m_kind;
    uint32_t m_usage;
    uint32_t m_indexBits;
    uint32_t m_glName = 0;
    std::vector<uint8_t> m_cpu;
    bool m_bLocked = false;
    bool m_bStale = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockSize = 0;
    uint32_t m_lockFlags = 0;
    uint32_t m_streamOutBytes = 0;
};

} // namespace gpu
