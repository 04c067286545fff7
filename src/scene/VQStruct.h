#pragma once
// The base of every record of the chunked binary format of mesh files. A
// record names its fields once, in Transfer, through the typed transfers of
// VQChunk; the same routine reads, writes and measures it.

#include "core/StringA.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VQArchive;

class VQStruct {
public:
    enum class ReadResult { Ok, BadVersion, Broken };

    virtual ~VQStruct() = default;
    virtual void Transfer(VQArchive& ar) = 0;

    // Writes the record as the root of a version-3 file, whole or not at all
    // (an old file stays as it was when the save fails).
    bool SaveToFile(const StringA& sPath);
    // The same bytes into memory: the format word, the root chunk header
    // and its payload; false when the record cannot be written.
    bool SaveToMemory(std::vector<uint8_t>& out);
    // The payload length of the root chunk the record writes.
    uint32_t Measure();

    // Reads a version-2 or version-3 file image in place. Every chunk is
    // checked against its parent and the end of the bytes; a broken image
    // may leave some fields read, and pFault (when given) says what is wrong.
    ReadResult ReadFromMemory(const uint8_t* pData, size_t nSize, StringA* pFault = nullptr);

    // Files of other kinds built from the same chunks: the same image with
    // its own first word, which a read must find (else BadVersion).
    bool SaveToMemoryAs(uint32_t dwFormat, std::vector<uint8_t>& out);
    ReadResult ReadFromMemoryAs(uint32_t dwFormat, const uint8_t* pData, size_t nSize, StringA* pFault = nullptr);

protected:
    VQStruct() = default;
    ReadResult ReadImage(uint32_t dwFormat, const uint8_t* pData, size_t nSize, StringA* pFault);

    VQStruct(const VQStruct&) = default;
    VQStruct& operator=(const VQStruct&) = default;
};

// The exporter's short name: the part after the first ':' and before the
// first "__"; when that "__" lies before the colon, everything after the colon.
void TrimExportedName(StringA& sName);
