#include "scene/VQStruct.h"

#include "scene/VQArchive.h"

#include "platform/os/Files.h"

VQStruct::ReadResult VQStruct::ReadFromMemory(const uint8_t* pData, size_t nSize)
{
    constexpr size_t kRootOffset = 4;
    if (nSize < kRootOffset)
        return ReadResult::BadVersion;
    const uint32_t dwFormat = VQChunkCursor::ReadDword(pData);
    if (dwFormat != VQArchive::kFormatVersion2 && dwFormat != VQArchive::kFormatVersion3)
        return ReadResult::BadVersion;
    if (!VQChunkCursor::FitsBefore(pData + kRootOffset, pData + nSize))
        return ReadResult::Broken;
    // Reading never writes through the cursor.
    VQChunkCursor root;
    root.Attach(const_cast<uint8_t*>(pData) + kRootOffset);
    VQArchiveState state;
    state.pLimit = pData + nSize;
    VQArchive ar(&root, VQArchive::Read, dwFormat, &state);
    Transfer(ar);
    return state.bFailed ? ReadResult::Broken : ReadResult::Ok;
}

uint32_t VQStruct::Measure()
{
    VQArchiveState state;
    VQArchive ar(nullptr, VQArchive::Measure, VQArchive::kFormatVersion3, &state);
    Transfer(ar);
    return state.bFailed ? 0 : ar.GetSize();
}

bool VQStruct::SaveToMemory(std::vector<uint8_t>& out)
{
    // Names are trimmed after every transfer, measuring too: the first pass
    // settles them, so the second measures exactly what the write produces.
    Measure();
    VQArchiveState measureState;
    VQArchive measure(nullptr, VQArchive::Measure, VQArchive::kFormatVersion3, &measureState);
    Transfer(measure);
    if (measureState.bFailed)
        return false;
    const uint32_t dwSize = measure.GetSize();
    std::vector<uint8_t> bytes(size_t(dwSize) + 10);
    VQChunkCursor::WriteDword(bytes.data(), VQArchive::kFormatVersion3);
    VQChunkCursor root;
    root.BeginChunk(bytes.data() + 4, 0);
    VQArchiveState state;
    state.pLimit = bytes.data() + bytes.size();
    VQArchive ar(&root, VQArchive::Write, VQArchive::kFormatVersion3, &state);
    Transfer(ar);
    // A record whose measure and write disagree is not saved half-way.
    if (state.bFailed || root.GetLength() != dwSize)
        return false;
    out = std::move(bytes);
    return true;
}

bool VQStruct::SaveToFile(const StringA& sPath)
{
    std::vector<uint8_t> bytes;
    if (!SaveToMemory(bytes))
        return false;
    return os::WriteFileWhole(sPath.View(), bytes.data(), bytes.size());
}

void TrimExportedName(StringA& sName)
{
    const int nColon = sName.Find(':');
    const int nStart = nColon < 0 ? 0 : nColon + 1;
    const int nUnderscores = sName.Find(StringA("__"));
    const int nEnd = nUnderscores < 0 ? int(sName.GetLength()) : nUnderscores;
    if (nEnd >= nStart)
        sName = sName.Substr(uint32_t(nStart), uint32_t(nEnd - nStart));
    else
        sName = sName.Substr(uint32_t(nStart));
}
