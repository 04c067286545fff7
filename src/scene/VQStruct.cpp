/*
 * Reads and saves a whole record as a 4-byte format word followed by one root chunk. Both
 * directions run the record's own Transfer on an archive set up here. Reading checks the format
 * word, then bounds the root chunk by the bytes given. Saving runs Transfer three times: to cut
 * names, to measure, and to write into a buffer of exactly the measured size.
 */
#include "scene/VQStruct.h"

#include "scene/VQArchive.h"

#include "platform/os/Files.h"

VQStruct::ReadResult VQStruct::ReadFromMemory(const uint8_t* pData, size_t nSize, StringA* pFault)
{
    constexpr size_t kRootOffset = 4;
    if (nSize < kRootOffset)
        return ReadResult::BadVersion;
    const uint32_t dwFormat = VQChunkCursor::ReadDword(pData);
    if (dwFormat != VQArchive::kFormatVersion2 && dwFormat != VQArchive::kFormatVersion3)
        return ReadResult::BadVersion;
    return ReadImage(dwFormat, pData, nSize, pFault);
}

// Accepts whatever format word the caller names, including version 1, which ReadFromMemory
// refuses. A BadVersion result leaves pFault untouched.
VQStruct::ReadResult VQStruct::ReadFromMemoryAs(uint32_t dwFormat, const uint8_t* pData, size_t nSize,
                                                StringA* pFault)
{
    if (nSize < 4 || VQChunkCursor::ReadDword(pData) != dwFormat)
        return ReadResult::BadVersion;
    return ReadImage(dwFormat, pData, nSize, pFault);
}

VQStruct::ReadResult VQStruct::ReadImage(uint32_t dwFormat, const uint8_t* pData, size_t nSize, StringA* pFault)
{
    constexpr size_t kRootOffset = 4;
    VQArchiveState state;
    state.pBase = pData;
    state.pLimit = pData + nSize;
    // Attach reads the root's length field, so the format word and a full header, 10 bytes, must
    // be present first.
    if (nSize < kRootOffset + VQChunkCursor::kHeaderSize) {
        if (pFault)
            *pFault = FormatString("the file ends inside its root chunk header, after %zu bytes", nSize);
        return ReadResult::Broken;
    }
    // Reading never writes through the cursor.
    VQChunkCursor root;
    root.Attach(const_cast<uint8_t*>(pData) + kRootOffset);
    // A file cut short is refused; its chunks are still read up to the cut,
    // so that the fault names the chunk the file ends in.
    const bool bCut = !VQChunkCursor::FitsBefore(pData + kRootOffset, state.pLimit);
    state.bCut = bCut;
    // Attach set the end from the stored length, which here lies past the data; clipping keeps the
    // chunk scans inside the buffer.
    if (bCut)
        root.ClipEnd(state.pLimit);
    VQArchive ar(&root, VQArchive::Read, dwFormat, &state);
    // Fills the record as it goes, so a Broken result can leave it partly read.
    Transfer(ar);
    // Reached when no transfer ran into the cut. With a root length of 100 and a 90-byte file, the
    // text reports 100 + 4 + 6 - 90 = 20 bytes.
    if (bCut && !state.bFailed)
        state.sFault = FormatString("the file ends %llu bytes before its root chunk does",
                                    (unsigned long long)(uint64_t(root.GetLength()) + kRootOffset
                                                         + VQChunkCursor::kHeaderSize - nSize));
    if (pFault)
        *pFault = state.sFault;
    return state.bFailed || bCut ? ReadResult::Broken : ReadResult::Ok;
}

// Gives the payload size in format version 3, without the root header or format word, or 0 on
// failure. Its state has name cutting on, so this pass can change the record.
uint32_t VQStruct::Measure()
{
    VQArchiveState state;
    VQArchive ar(nullptr, VQArchive::Measure, VQArchive::kFormatVersion3, &state);
    Transfer(ar);
    return state.bFailed ? 0 : ar.GetSize();
}

bool VQStruct::SaveToMemory(std::vector<uint8_t>& out) { return SaveToMemoryAs(VQArchive::kFormatVersion3, out); }

bool VQStruct::SaveToMemoryAs(uint32_t dwFormat, std::vector<uint8_t>& out)
{
    // The first pass cuts the names once; the measure and the write after it
    // leave them, so both see the same names however many colons they hold.
    Measure();
    // Measured again because the names may now be shorter and dwFormat may differ from the version
    // Measure uses.
    VQArchiveState measureState;
    measureState.bTrimNames = false;
    VQArchive measure(nullptr, VQArchive::Measure, dwFormat, &measureState);
    Transfer(measure);
    if (measureState.bFailed)
        return false;
    const uint32_t dwSize = measure.GetSize();
    // The extra 10 bytes are the format word and the root header, which the measure does not
    // count.
    std::vector<uint8_t> bytes(size_t(dwSize) + 10);
    VQChunkCursor::WriteDword(bytes.data(), dwFormat);
    VQChunkCursor root;
    root.BeginChunk(bytes.data() + 4, 0);
    VQArchiveState state;
    state.bTrimNames = false;
    // The write checks its room against this limit, so a record that outgrows its measure fails
    // instead of running past the buffer.
    state.pLimit = bytes.data() + bytes.size();
    VQArchive ar(&root, VQArchive::Write, dwFormat, &state);
    Transfer(ar);
    // A record whose measure and write disagree is not saved half-way.
    if (state.bFailed || root.GetLength() != dwSize)
        return false;
    // Assigned only on success; a failed save leaves the caller's vector as it was.
    out = std::move(bytes);
    return true;
}

bool VQStruct::SaveToFile(const StringA& sPath)
{
    std::vector<uint8_t> bytes;
    // The file is not touched unless the whole image was built.
    if (!SaveToMemory(bytes))
        return false;
    return os::WriteFileWhole(sPath.View(), bytes.data(), bytes.size());
}

// Keeps what lies between the first colon and the first double underscore. For "rig:arm__low" the
// start is 4 and the end 7, which leaves "arm".
void TrimExportedName(StringA& sName)
{
    const int nColon = sName.Find(':');
    const int nStart = nColon < 0 ? 0 : nColon + 1;
    const int nUnderscores = sName.Find(StringA("__"));
    const int nEnd = nUnderscores < 0 ? int(sName.GetLength()) : nUnderscores;
    // A double underscore before the colon gives an end below the start. "x__y:z" has start 5 and
    // end 1, so the rest after the colon, "z", is kept.
    if (nEnd >= nStart)
        sName = sName.Substr(uint32_t(nStart), uint32_t(nEnd - nStart));
    else
        sName = sName.Substr(uint32_t(nStart));
}
