#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace net {

// A stream of bits as the wire carries them: bits fill each byte from its
// highest bit down, and multi-byte values go little-endian, exactly as they
// lie in memory. Small messages live in an inline buffer, so building one
// allocates nothing; larger ones grow on the heap.
class BitStream {
public:
    BitStream() noexcept = default;
    // A read-only view copied from bytes (a received packet).
    BitStream(const uint8_t* pData, size_t nBytes);
    BitStream(const BitStream& other);
    BitStream& operator=(const BitStream& other);
    ~BitStream();

    void Reset() noexcept;

    // Writes the low nBits of the bytes at pData: the last byte's bits are
    // right-aligned (a 3-bit value 5 goes as 101), whole bytes first.
    void WriteBits(const uint8_t* pData, uint32_t nBits);
    void WriteBit(bool bValue);
    void WriteBytes(const void* pData, size_t nBytes);
    template <class T>
    void Write(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        WriteBits(reinterpret_cast<const uint8_t*>(&value), uint32_t(sizeof(T) * 8));
    }

    // Reads fail, leaving the stream where it was, when too few bits remain.
    bool ReadBits(uint8_t* pOut, uint32_t nBits);
    bool ReadBit(bool& bValue);
    bool ReadBytes(void* pOut, size_t nBytes);
    template <class T>
    bool Read(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T tmp{};
        if (!ReadBits(reinterpret_cast<uint8_t*>(&tmp), uint32_t(sizeof(T) * 8)))
            return false;
        value = tmp;
        return true;
    }
    // Skips bits; false (and no move) when fewer remain.
    bool IgnoreBits(uint32_t nBits) noexcept;

    const uint8_t* GetData() const noexcept { return m_pData; }
    uint32_t GetNumberOfBitsUsed() const noexcept { return m_nWriteBits; }
    uint32_t GetNumberOfBytesUsed() const noexcept { return (m_nWriteBits + 7) / 8; }
    uint32_t GetReadOffset() const noexcept { return m_nReadBits; }
    void SetReadOffset(uint32_t nBits) noexcept { m_nReadBits = nBits <= m_nWriteBits ? nBits : m_nWriteBits; }
    uint32_t GetNumberOfUnreadBits() const noexcept { return m_nWriteBits - m_nReadBits; }

    // A new stream holding this one's bits from a bit offset to the end.
    BitStream CopyFrom(uint32_t nBitOffset) const;

private:
    static constexpr size_t kInlineBytes = 256;

    void Reserve(uint32_t nBits);
    bool OnHeap() const noexcept { return m_pData != m_inline; }

    uint8_t m_inline[kInlineBytes] = {};
    uint8_t* m_pData = m_inline;
    size_t m_nCapacity = kInlineBytes;
    uint32_t m_nWriteBits = 0;
    uint32_t m_nReadBits = 0;
};

} // namespace net
