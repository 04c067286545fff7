#pragma once
#include "sound/CSoundSourceOGG.h"

#include <cstdint>
#include <memory>
#include <vector>

// The data source of an in-memory Ogg stream.
struct MemoryFile {
    int64_t size = 0;
    int64_t position = 0;
    std::unique_ptr<uint8_t[]> data;

    // The decoder's read, seek, close and tell on a record.
    static size_t Read(void* destination, size_t elementSize, size_t count, void* record);
    static int Seek(void* record, int64_t offset, int origin);
    static int Close(void* record);
    static long Tell(void* record);
};

// An Ogg Vorbis file read whole into memory once and decoded while it plays.
class CSoundSourceMemoryOGG : public CSoundSourceOGG {
public:
    CSoundSourceMemoryOGG() : CSoundSourceOGG(true) {}
    ~CSoundSourceMemoryOGG() override;

    bool Open(const StringA& sName) override;
    // Opens bytes already in memory (stored under `sName`).
    bool OpenBytes(const StringA& sName, const std::vector<uint8_t>& bytes);

private:
    bool OpenRecord();

    std::unique_ptr<MemoryFile> m_pMemory;
};
