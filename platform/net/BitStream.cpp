/*
 * Packs bits into a growing byte buffer and reads them back, highest bit of each byte first.
 * Writing appends at m_nWriteBits and reading advances m_nReadBits, which never passes the write
 * position. Every write goes through Reserve first, and reads that ask for more than is left fail.
 */
#include "platform/net/BitStream.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace net {

BitStream::BitStream(const uint8_t* pData, size_t nBytes)
{
    Reserve(uint32_t(nBytes * 8));
    if (nBytes)
        std::memcpy(m_pData, pData, nBytes);
    m_nWriteBits = uint32_t(nBytes * 8);
}

BitStream::BitStream(const BitStream& other)
{
    *this = other;
}

BitStream& BitStream::operator=(const BitStream& other)
{
    if (this == &other)
        return *this;
    // Zeroed before Reserve so that the old contents neither add to the size needed nor get copied
    // into a new buffer.
    m_nWriteBits = 0;
    Reserve(other.m_nWriteBits);
    std::memcpy(m_pData, other.m_pData, other.GetNumberOfBytesUsed());
    m_nWriteBits = other.m_nWriteBits;
    m_nReadBits = other.m_nReadBits;
    return *this;
}

BitStream::~BitStream()
{
    if (OnHeap())
        std::free(m_pData);
}

// Only the positions go back to zero; the buffer is kept for reuse.
void BitStream::Reset() noexcept
{
    m_nWriteBits = 0;
    m_nReadBits = 0;
}

void BitStream::Reserve(uint32_t nBits)
{
    // Rounds up to whole bytes: 10 bits written plus 7 more need 3 bytes. Growing to at least
    // double keeps repeated small writes from reallocating each time.
    const size_t nNeed = (size_t(m_nWriteBits) + nBits + 7) / 8;
    if (nNeed <= m_nCapacity)
        return;
    const size_t nCapacity = std::max(nNeed, m_nCapacity * 2);
    uint8_t* pNew = static_cast<uint8_t*>(std::malloc(nCapacity));
    if (!pNew)
        throw std::bad_alloc();
    std::memcpy(pNew, m_pData, GetNumberOfBytesUsed());
    if (OnHeap())
        std::free(m_pData);
    m_pData = pNew;
    m_nCapacity = nCapacity;
}

void BitStream::WriteBit(bool bValue)
{
    Reserve(1);
    const uint32_t nByte = m_nWriteBits >> 3;
    const uint32_t nShift = 7 - (m_nWriteBits & 7);
    // A new byte may hold leftovers, and only one bits are written below, so it is cleared when
    // its first bit arrives.
    if ((m_nWriteBits & 7) == 0)
        m_pData[nByte] = 0;
    if (bValue)
        m_pData[nByte] = uint8_t(m_pData[nByte] | (1u << nShift));
    ++m_nWriteBits;
}

void BitStream::WriteBits(const uint8_t* pData, uint32_t nBits)
{
    if (nBits == 0)
        return;
    Reserve(nBits);
    const uint32_t nWhole = nBits / 8;
    // On a byte boundary whole bytes can be copied; otherwise each bit has to be shifted into
    // place.
    if ((m_nWriteBits & 7) == 0) {
        std::memcpy(m_pData + (m_nWriteBits >> 3), pData, nWhole);
        m_nWriteBits += nWhole * 8;
    } else {
        for (uint32_t i = 0; i < nWhole; ++i)
            for (int b = 7; b >= 0; --b)
                WriteBit((pData[i] >> b) & 1);
    }
    // The leftover bits are the low ones of the last byte. Writing 11 bits sends pData[0] and then
    // bits 2, 1 and 0 of pData[1].
    const uint32_t nRest = nBits & 7;
    for (int b = int(nRest) - 1; b >= 0; --b)
        WriteBit((pData[nWhole] >> b) & 1);
}

void BitStream::WriteBytes(const void* pData, size_t nBytes)
{
    WriteBits(static_cast<const uint8_t*>(pData), uint32_t(nBytes * 8));
}

bool BitStream::ReadBit(bool& bValue)
{
    if (m_nReadBits >= m_nWriteBits)
        return false;
    bValue = (m_pData[m_nReadBits >> 3] >> (7 - (m_nReadBits & 7))) & 1;
    ++m_nReadBits;
    return true;
}

bool BitStream::ReadBits(uint8_t* pOut, uint32_t nBits)
{
    // Checked for the whole request up front, so a failed read changes neither the output nor the
    // position, and the ReadBit calls below cannot fail.
    if (nBits > GetNumberOfUnreadBits())
        return false;
    const uint32_t nWhole = nBits / 8;
    if ((m_nReadBits & 7) == 0) {
        std::memcpy(pOut, m_pData + (m_nReadBits >> 3), nWhole);
        m_nReadBits += nWhole * 8;
    } else {
        for (uint32_t i = 0; i < nWhole; ++i) {
            uint8_t v = 0;
            for (int b = 0; b < 8; ++b) {
                bool bit = false;
                ReadBit(bit);
                v = uint8_t((v << 1) | (bit ? 1 : 0));
            }
            pOut[i] = v;
        }
    }
    // Mirrors WriteBits: leftover bits land in the low end of the last byte, with zeros above
    // them.
    const uint32_t nRest = nBits & 7;
    if (nRest) {
        uint8_t v = 0;
        for (uint32_t b = 0; b < nRest; ++b) {
            bool bit = false;
            ReadBit(bit);
            v = uint8_t((v << 1) | (bit ? 1 : 0));
        }
        pOut[nWhole] = v;
    }
    return true;
}

bool BitStream::ReadBytes(void* pOut, size_t nBytes)
{
    return ReadBits(static_cast<uint8_t*>(pOut), uint32_t(nBytes * 8));
}

bool BitStream::IgnoreBits(uint32_t nBits) noexcept
{
    if (nBits > GetNumberOfUnreadBits())
        return false;
    m_nReadBits += nBits;
    return true;
}

// Returns the bits from nBitOffset to the end as a new stream, read from its start. An offset past
// the end gives an empty one.
BitStream BitStream::CopyFrom(uint32_t nBitOffset) const
{
    BitStream copy;
    const uint32_t nStart = std::min(nBitOffset, m_nWriteBits);
    if ((nStart & 7) == 0) {
        const uint32_t nBits = m_nWriteBits - nStart;
        // Only whole bytes go through WriteBits, since it expects leftover bits at the low end of
        // a byte while the stream stores them at the high end. Of 13 bits, 8 are copied here and 5
        // one at a time.
        copy.WriteBits(m_pData + (nStart >> 3), nBits & ~7u);
        BitStream tail(*this);
        tail.m_nReadBits = nStart + (nBits & ~7u);
        bool bit = false;
        while (tail.ReadBit(bit))
            copy.WriteBit(bit);
        return copy;
    }
    // Reading advances the position, so a copy is read and this stream stays unchanged.
    BitStream src(*this);
    src.m_nReadBits = nStart;
    bool bit = false;
    while (src.ReadBit(bit))
        copy.WriteBit(bit);
    return copy;
}

} // namespace net
