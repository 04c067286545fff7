#pragma once
// The transfer record handed to every mesh record's Transfer: which chunk is
// being read or written, the mode and the file's format word. One Transfer per
// record type serves all three modes, so reading, writing and measuring can
// never disagree on the layout.

#include "scene/VQChunkCursor.h"

#include "core/StringA.h"

#include <cstdint>

// Shared by an archive and the archives of its nested records: the end of the
// bytes that may be touched, the nesting depth, and whether the file (or the
// output buffer) proved too short or inconsistent. Once failed, every later
// transfer does nothing.
struct VQArchiveState {
    static constexpr uint32_t kMaxDepth = 256;

    const uint8_t* pLimit = nullptr;
    // The first byte of a file image being read: faults give offsets from it.
    const uint8_t* pBase = nullptr;
    uint32_t nDepth = 0;
    bool bFailed = false;
    // The bytes end before the root chunk does: a chunk that runs past the
    // end was cut short, not written too long.
    bool bCut = false;
    // What made a read fail first, naming the chunk, e.g. "chunk 13 at
    // offset 420 holds 8 bytes, its value needs 12".
    StringA sFault;
    // Whether transferred names are cut to the exporter's short name. A save
    // cuts them in its first pass only: another cut may shorten a name again
    // ("a:b:c"), and its measure and write must see the same names.
    bool bTrimNames = true;
};

class VQArchive {
public:
    enum Mode : uint32_t { Read = 0, Write = 1, Measure = 2 };

    static constexpr uint32_t kFormatVersion1 = 0x00017176;
    static constexpr uint32_t kFormatVersion2 = 0x00027176;
    static constexpr uint32_t kFormatVersion3 = 0x00037176;

    VQArchive(VQChunkCursor* pCursor, uint32_t dwMode, uint32_t dwFormat, VQArchiveState* pState)
        : m_pCursor(pCursor), m_dwMode(dwMode), m_dwFormat(dwFormat), m_pState(pState)
    {
    }

    // The archive of a nested record: same mode, format and state.
    VQArchive Nested(VQChunkCursor* pCursor) const { return {pCursor, m_dwMode, m_dwFormat, m_pState}; }
    // A fresh measuring archive for a nested record.
    VQArchive NestedMeasure() const { return {nullptr, Measure, m_dwFormat, m_pState}; }

    // The first child of the chunk with the tag (others are skipped). A child
    // that runs past its parent fails the archive.
    bool FindChunk(const VQChunkCursor& cursor, uint16_t wTag, VQChunkCursor& out);

    bool IsReading() const noexcept { return m_dwMode == Read; }
    bool IsWriting() const noexcept { return m_dwMode == Write; }
    bool IsMeasuring() const noexcept { return m_dwMode == Measure; }
    uint32_t GetMode() const noexcept { return m_dwMode; }
    uint32_t GetFormat() const noexcept { return m_dwFormat; }
    VQChunkCursor* GetCursor() const noexcept { return m_pCursor; }
    uint32_t GetSize() const noexcept { return m_dwSize; }
    void AddSize(uint64_t n) noexcept;

    // Cuts a name just transferred to the exporter's short name, when this
    // pass cuts names.
    void TrimName(StringA& sName) const;

    bool Failed() const noexcept { return m_pState->bFailed; }
    void Fail() noexcept { m_pState->bFailed = true; }
    // Fails, saying what is wrong with the chunk that starts at pChunk
    // (the first fault of a read is the one kept).
    void Fail(const uint8_t* pChunk, const StringA& sWhat);
    // Room for n more bytes at the current chunk's write position.
    bool HasRoom(uint64_t n) const noexcept;
    // Depth guard for nested records; false (and failed) past the limit.
    bool Enter() noexcept;
    void Leave() noexcept { --m_pState->nDepth; }

private:
    // A child chunk at pChild that does not fit what its parent has left.
    void FailOverrun(const VQChunkCursor& parent, const uint8_t* pChild);

    VQChunkCursor* m_pCursor;
    uint32_t m_dwMode;
    uint32_t m_dwFormat;
    uint32_t m_dwSize = 0;
    VQArchiveState* m_pState;
};
