#pragma once
#include "core/StringA.h"
#include "sound/WAVEFORMATEX.h"

#include "platform/audio/RiffReader.h"

#include <cstdint>
#include <memory>
#include <vector>

// A RIFF/WAVE file's format record: the record and its extra bytes.
struct WaveFormatRecord {
    WAVEFORMATEX format;
    std::vector<uint8_t> extra;
};

// Result codes of the RIFF/WAVE reading functions.
inline constexpr int kRiffOk = 0;
inline constexpr int kRiffOutOfMemory = 0xE000;
inline constexpr int kRiffCannotOpen = 0xE100;
inline constexpr int kRiffNotWave = 0xE101;
inline constexpr int kRiffBadFormat = 0xE102;
inline constexpr int kRiffDataEnds = 0xE103;

using RiffFile = std::unique_ptr<audio::RiffReader>;

// Opens a host path; on success the file sits after the "fmt " chunk.
int RiffWaveOpen(const StringA& sHostPath, RiffFile& file, std::unique_ptr<WaveFormatRecord>& format,
                 audio::RiffChunk& riff);
// The same on a file already read into memory.
int RiffWaveOpenFile(RiffFile opened, RiffFile& file, std::unique_ptr<WaveFormatRecord>& format,
                     audio::RiffChunk& riff);
// Seeks past the form type and descends into "data"; false when there is none.
bool RiffWaveSeekData(audio::RiffReader& file, const audio::RiffChunk& riff, audio::RiffChunk& data);
// Copies up to `count` bytes of the chunk, counting them off its size.
int RiffWaveRead(audio::RiffReader& file, uint32_t count, uint8_t* destination, audio::RiffChunk& chunk,
                 uint32_t& read);
void RiffWaveClose(std::unique_ptr<WaveFormatRecord>& format, RiffFile& file);
