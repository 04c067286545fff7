/*
 * Moves one field at a time between a record and its chunk, in the direction the archive's mode
 * gives. Reading looks the field up by tag and checks its length before copying; writing appends
 * at the parent cursor's position and then lengthens the parent; measuring adds the bytes that
 * writing would produce. Nested records get an archive of their own on the child chunk. The write
 * and measure branches must agree byte for byte, since saving compares their totals.
 */
#include "scene/VQChunk.h"

#include <vector>

bool VQChunk::FindField(uint16_t wTag, VQArchive& ar, VQChunkCursor& out)
{
    // After a failure no field is looked up any more, so the remaining fields of the record keep
    // their values.
    return !ar.Failed() && ar.FindChunk(*ar.GetCursor(), wTag, out);
}

void VQChunk::WriteField(uint16_t wTag, VQArchive& ar, const void* pFirst, uint32_t nFirst, const void* pSecond,
                         uint64_t nSecond)
{
    const uint64_t nLength = nFirst + nSecond;
    // The header counts towards the 32-bit limit too, because the parent's length grows by header
    // and payload together.
    if (ar.Failed() || nLength > UINT32_MAX - VQChunkCursor::kHeaderSize
        || !ar.HasRoom(VQChunkCursor::kHeaderSize + nLength)) {
        ar.Fail();
        return;
    }
    uint8_t* p = ar.GetCursor()->GetPosition();
    VQChunkCursor::WriteWord(p, wTag);
    VQChunkCursor::WriteDword(p + 2, uint32_t(nLength));
    if (nFirst)
        std::memcpy(p + VQChunkCursor::kHeaderSize, pFirst, nFirst);
    if (nSecond)
        std::memcpy(p + VQChunkCursor::kHeaderSize + nFirst, pSecond, size_t(nSecond));
    // Done last: it moves the parent's write position past the new chunk, where the next field
    // goes.
    ar.GetCursor()->AddLength(uint32_t(VQChunkCursor::kHeaderSize + nLength));
}

void VQChunk::TransferBytes(uint16_t wTag, void* pValue, uint32_t nSize, VQArchive& ar)
{
    switch (ar.GetMode()) {
    case VQArchive::Read: {
        VQChunkCursor chunk;
        // An absent field is no error; the value stays as the caller had it.
        if (!FindField(wTag, ar, chunk))
            return;
        // A longer chunk is accepted, and only its first nSize bytes are used.
        if (chunk.GetLength() < nSize) {
            ar.Fail(chunk.GetStart(), FormatString("holds %u bytes, its value needs %u", chunk.GetLength(), nSize));
            return;
        }
        std::memcpy(pValue, chunk.GetPayload(), nSize);
        return;
    }
    case VQArchive::Write:
        WriteField(wTag, ar, pValue, nSize);
        return;
    default:
        ar.AddSize(VQChunkCursor::kHeaderSize + nSize);
        return;
    }
}

void VQChunk::TransferString(uint16_t wTag, StringA& value, VQArchive& ar)
{
    switch (ar.GetMode()) {
    case VQArchive::Read: {
        VQChunkCursor chunk;
        if (!FindField(wTag, ar, chunk))
            return;
        const char* pText = reinterpret_cast<const char*>(chunk.GetPayload());
        // The search is bounded by the payload, so the assignment below stops inside the chunk. An
        // empty payload fails here too.
        if (!std::memchr(pText, 0, chunk.GetLength())) {
            ar.Fail(chunk.GetStart(), "holds a name without its terminating NUL");
            return;
        }
        value = pText;
        return;
    }
    case VQArchive::Write:
        WriteField(wTag, ar, value.c_str(), value.GetLength() + 1);
        return;
    default:
        // 7 is the 6-byte header plus the NUL, matching the write branch.
        ar.AddSize(uint64_t(value.GetLength()) + 7);
        return;
    }
}

void VQChunk::TransferNested(VQStruct& value, VQChunkCursor& chunk, VQArchive& ar)
{
    if (!ar.Enter())
        return;
    // The nested archive shares the state, so a failure inside the record also fails ar.
    VQArchive nested = ar.Nested(&chunk);
    value.Transfer(nested);
    ar.Leave();
}

uint32_t VQChunk::MeasureNested(VQStruct& value, VQArchive& ar)
{
    // The 0 returned here is no valid size; Enter has already failed the shared state, which voids
    // the whole measure.
    if (!ar.Enter())
        return 0;
    VQArchive nested = ar.NestedMeasure();
    value.Transfer(nested);
    ar.Leave();
    return nested.GetSize();
}

void VQChunk::TransferStruct(uint16_t wTag, VQStruct& value, VQArchive& ar)
{
    switch (ar.GetMode()) {
    case VQArchive::Read: {
        VQChunkCursor chunk;
        if (FindField(wTag, ar, chunk))
            TransferNested(value, chunk, ar);
        return;
    }
    case VQArchive::Write: {
        if (ar.Failed() || !ar.HasRoom(VQChunkCursor::kHeaderSize)) {
            ar.Fail();
            return;
        }
        VQChunkCursor chunk;
        // The parent's position stays at this header while the nested record writes, as its fields
        // lengthen only the child chunk.
        chunk.BeginChunk(ar.GetCursor()->GetPosition(), wTag);
        TransferNested(value, chunk, ar);
        // Adds the finished child in one step: a record with a single 4-byte field has length 10,
        // so the parent grows by 16.
        ar.GetCursor()->AddLength(chunk.GetLength() + VQChunkCursor::kHeaderSize);
        return;
    }
    default:
        ar.AddSize(VQChunkCursor::kHeaderSize + uint64_t(MeasureNested(value, ar)));
        return;
    }
}

bool VQChunk::ReadCount(const VQChunkCursor& chunk, uint32_t nMinBytes, VQArchive& ar, uint32_t& dwCount)
{
    const uint32_t dwLength = chunk.GetLength();
    if (dwLength < 4) {
        ar.Fail(chunk.GetStart(), FormatString("holds %u bytes, too few for its count", dwLength));
        return false;
    }
    dwCount = VQChunkCursor::ReadDword(chunk.GetPayload());
    // The product is taken in 64 bits so that a large count cannot wrap and pass. In a 16-byte
    // payload, one 12-byte element fits the 12 bytes after the count, while two need 24 and fail.
    if (uint64_t(dwCount) * nMinBytes > dwLength - 4) {
        ar.Fail(chunk.GetStart(), FormatString("counts %u elements of at least %u bytes in %u bytes", dwCount,
                                               nMinBytes, dwLength - 4));
        return false;
    }
    return true;
}

void VQChunk::TransferStringArray(uint16_t wTag, ARRAY<StringA>& value, VQArchive& ar)
{
    switch (ar.GetMode()) {
    case VQArchive::Read: {
        VQChunkCursor chunk;
        uint32_t dwCount = 0;
        // Each name takes at least its NUL, hence a minimum of 1 byte. This bounds the count by
        // the payload before the array is sized.
        if (!FindField(wTag, ar, chunk) || !ReadCount(chunk, 1, ar, dwCount))
            return;
        const char* p = reinterpret_cast<const char*>(chunk.GetPayload()) + 4;
        const char* pEnd = reinterpret_cast<const char*>(chunk.GetEnd());
        // Unlike TransferArray, a count of 0 is applied here as well and sets the size to 0.
        value.SetSize(dwCount, true);
        for (uint32_t i = 0; i < dwCount; ++i) {
            // When the names run out early, p equals pEnd, the search covers 0 bytes and the read
            // fails.
            const char* pNul = static_cast<const char*>(std::memchr(p, 0, size_t(pEnd - p)));
            if (!pNul) {
                ar.Fail(chunk.GetStart(), FormatString("holds %u of its %u names", i, dwCount));
                return;
            }
            value[i] = p;
            p = pNul + 1;
        }
        return;
    }
    case VQArchive::Write: {
        // The strings back to back, each with its NUL, after the count.
        std::vector<char> text;
        for (const StringA& s : value)
            text.insert(text.end(), s.c_str(), s.c_str() + s.GetLength() + 1);
        const uint32_t dwCount = value.GetSize();
        WriteField(wTag, ar, &dwCount, 4, text.data(), text.size());
        return;
    }
    default: {
        // 10 is the header plus the 4-byte count. The names "ab" and "c" add 3 and 2, giving 15,
        // the same as the chunk written above.
        uint64_t total = 10;
        for (const StringA& s : value)
            total += s.GetLength() + 1;
        ar.AddSize(total);
        return;
    }
    }
}
