/*
 * Loads the format of a WAVE file through a RiffReader and then hands out its sample bytes.
 * Opening enters the RIFF chunk of form WAVE, reads the "fmt " chunk into a record, and passes
 * reader and record to the caller only once every step has worked; after a failure both pointers
 * are empty. RiffWaveSeekData must then enter the "data" chunk before RiffWaveRead can take bytes
 * from it, with the chunk record carrying what is left from call to call.
 */
#include "sound/RiffWave.h"

#include <cstring>
#include <new>

using audio::FourCC;
using audio::RiffChunk;
using audio::RiffReader;

int RiffWaveOpen(const StringA& sHostPath, RiffFile& file, std::unique_ptr<WaveFormatRecord>& format,
                 RiffChunk& riff)
{
    file.reset();
    format.reset();
    auto opened = std::make_unique<RiffReader>();
    if (!opened->OpenFile(sHostPath.c_str()))
        return kRiffCannotOpen;
    return RiffWaveOpenFile(std::move(opened), file, format, riff);
}

int RiffWaveOpenFile(RiffFile opened, RiffFile& file, std::unique_ptr<WaveFormatRecord>& format, RiffChunk& riff)
{
    file.reset();
    format.reset();
    if (!opened || !opened->IsOpen())
        return kRiffCannotOpen;
    if (!opened->Descend(riff, nullptr, RiffReader::Find::Riff, FourCC('W', 'A', 'V', 'E')))
        return kRiffNotWave;
    RiffChunk fmt;
    if (!opened->Descend(fmt, &riff, RiffReader::Find::Chunk, FourCC('f', 'm', 't', ' ')) || fmt.size < 16)
        return kRiffNotWave;
    uint8_t head[16];
    if (opened->Read(head, 16) != 16)
        return kRiffBadFormat;
    auto record = std::unique_ptr<WaveFormatRecord>(new (std::nothrow) WaveFormatRecord());
    if (!record)
        return kRiffOutOfMemory;
    WAVEFORMATEX& f = record->format;
    std::memcpy(&f.wFormatTag, head, 2);
    std::memcpy(&f.nChannels, head + 2, 2);
    std::memcpy(&f.nSamplesPerSec, head + 4, 4);
    std::memcpy(&f.nAvgBytesPerSec, head + 8, 4);
    std::memcpy(&f.nBlockAlign, head + 12, 2);
    std::memcpy(&f.wBitsPerSample, head + 14, 2);
    f.cbSize = 0;
    if (f.wFormatTag != audio::kFormatPcm) {
        // The extra size lies inside the "fmt " chunk or nowhere.
        uint8_t extraSize[2];
        if (fmt.size < 18 || opened->Read(extraSize, 2) != 2)
            return kRiffBadFormat;
        std::memcpy(&f.cbSize, extraSize, 2);
        // The size field ends at byte 18, so a chunk of 50 bytes has room for at most 32 extra
        // bytes. The test for 18 above keeps this subtraction from wrapping.
        if (f.cbSize > fmt.size - 18)
            return kRiffNotWave;
        record->extra.resize(f.cbSize);
        if (opened->Read(record->extra.data(), f.cbSize) != f.cbSize)
            return kRiffNotWave;
    }
    if (!opened->Ascend(fmt))
        return kRiffNotWave;
    file = std::move(opened);
    format = std::move(record);
    return kRiffOk;
}

bool RiffWaveSeekData(RiffReader& file, const RiffChunk& riff, RiffChunk& data)
{
    // The form type ends 4 bytes before the chunk's data offset moved past it.
    if (!file.Seek(riff.dataOffset))
        return false;
    return file.Descend(data, &riff, RiffReader::Find::Chunk, FourCC('d', 'a', 't', 'a'));
}

int RiffWaveRead(RiffReader& file, uint32_t count, uint8_t* destination, RiffChunk& chunk, uint32_t& read)
{
    read = 0;
    if (count > chunk.size)
        count = chunk.size;
    // With 100 bytes left, a request for 250 becomes 100 and leaves 0. The next call then returns
    // kRiffOk with `read` at 0, which is how a caller sees the end.
    chunk.size -= count;
    if (count == 0)
        return kRiffOk;
    const uint32_t got = file.Read(destination, count);
    if (got != count)
        return kRiffDataEnds;
    read = got;
    return kRiffOk;
}

void RiffWaveClose(std::unique_ptr<WaveFormatRecord>& format, RiffFile& file)
{
    format.reset();
    file.reset();
}
