#pragma once
// The cursor over one chunk of a mesh file: a 16-bit tag and a 32-bit payload
// length (not counting the 6-byte header), then the payload, which is the
// chunks of the record's fields.

#include <cstdint>
#include <cstring>

class VQChunkCursor {
public:
    static constexpr uint32_t kHeaderSize = 6;

    // An invalid cursor: no chunk.
    VQChunkCursor() = default;

    // Over an existing chunk whose header and payload lie in memory the
    // caller checked: write position at the payload, end after it.
    void Attach(uint8_t* pStart);
    // Writes a new header (the tag, length 0) at the address.
    void BeginChunk(uint8_t* pAddress, uint16_t wTag);
    void SetTag(uint16_t wTag);
    void ClearLength();
    // The chunk's length grows by n; write position and end follow its payload.
    void AddLength(uint32_t n);
    // Attaches `out` to the child chunk at the write position and moves past
    // it. False at the end, and when the child's header or payload would run
    // past this chunk (then Overran() is set).
    bool NextChild(VQChunkCursor& out);

    bool IsValid() const noexcept { return m_pStart != nullptr; }
    bool Overran() const noexcept { return m_bOverran; }
    uint16_t GetTag() const noexcept { return ReadWord(m_pStart); }
    uint32_t GetLength() const noexcept { return ReadDword(m_pStart + 2); }
    uint8_t* GetStart() const noexcept { return m_pStart; }
    uint8_t* GetPayload() const noexcept { return m_pStart + kHeaderSize; }
    uint8_t* GetPosition() const noexcept { return m_pPosition; }
    uint8_t* GetEnd() const noexcept { return m_pEnd; }
    void SetPosition(uint8_t* p) noexcept { m_pPosition = p; }
    // Ends the walk over the children at pLimit when the chunk runs past it.
    void ClipEnd(const uint8_t* pLimit) noexcept
    {
        if (m_pEnd > pLimit)
            m_pEnd = const_cast<uint8_t*>(pLimit);
    }

    // Checks that a child header at p (within [p, end)) and its payload fit.
    static bool FitsBefore(const uint8_t* p, const uint8_t* pEnd);

    static uint16_t ReadWord(const uint8_t* p) noexcept
    {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static uint32_t ReadDword(const uint8_t* p) noexcept
    {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void WriteWord(uint8_t* p, uint16_t v) noexcept { std::memcpy(p, &v, sizeof v); }
    static void WriteDword(uint8_t* p, uint32_t v) noexcept { std::memcpy(p, &v, sizeof v); }

private:
    uint8_t* m_pStart = nullptr;
    uint8_t* m_pPosition = nullptr;
    uint8_t* m_pEnd = nullptr;
    bool m_bOverran = false;
};
