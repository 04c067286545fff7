// In-memory Ogg reads of 128 KiB against a raw decoder loop over the same
// bytes, and looping WAV reads against memcpy; the ratios of the pairs are
// what matters.
#include "sound/CSoundSourceMemoryOGG.h"
#include "sound/CSoundSourceWAV.h"

#include "VorbisWriter.h"
#include "platform/audio/VorbisFile.h"
#include "platform/audio/WaveWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

// 131072 bytes, or 32768 frames of 16-bit stereo: about 0.74 s at 44100 Hz.
constexpr uint32_t kChunk = 0x20000;

std::vector<int16_t> BenchTone(size_t frames)
{
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(double(i) * 0.01));
    return pcm;
}

// Encoded on the first call and shared by both Ogg benchmarks. Four seconds decode to 176400
// frames or 705600 bytes, so the sixth 128 KiB read is the first to cross the end.
const std::vector<uint8_t>& OggBytes()
{
    static const std::vector<uint8_t> bytes = vorbiswriter::EncodeVorbis(BenchTone(44100 * 4), 2, 44100);
    return bytes;
}

void BM_MemoryOggRead(benchmark::State& state)
{
    CSoundSourceMemoryOGG source;
    source.OpenBytes("bench.ogg", OggBytes());
    std::vector<uint8_t> buffer(kChunk);
    uint32_t offset = 0;
    for (auto _ : state) {
        source.Read(buffer.data(), offset, kChunk, true);
        // The offset runs on past the sound's length, leaving the wrap to the source; as a
        // uint32_t it returns to 0 after 32768 reads.
        offset += kChunk;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunk);
}
BENCHMARK(BM_MemoryOggRead);

void BM_RawVorbisRead(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = OggBytes();
    MemoryFile memory;
    memory.size = static_cast<int64_t>(bytes.size());
    memory.data.reset(new uint8_t[bytes.size()]);
    std::memcpy(memory.data.get(), bytes.data(), bytes.size());
    audio::VorbisFile file;
    file.OpenCallbacks(&memory, {&MemoryFile::Read, &MemoryFile::Seek, &MemoryFile::Close, &MemoryFile::Tell});
    std::vector<uint8_t> buffer(kChunk);
    int bitstream = 0;
    for (auto _ : state) {
        uint32_t done = 0;
        while (done < kChunk) {
            // One call may give fewer bytes than asked, so the reads repeat until the chunk is
            // full.
            const long got = file.Read(buffer.data() + done, int(kChunk - done), &bitstream);
            // Zero means the end of the stream: go back to the first sample and keep filling the
            // same chunk, as a looping read would.
            if (got <= 0) {
                file.PcmSeek(0);
                continue;
            }
            done += uint32_t(got);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // The decoder was given the address of a local, so it is detached before both go out of scope.
    file.DetachSource();
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunk);
}
BENCHMARK(BM_RawVorbisRead);

void BM_LoopingWavRead(benchmark::State& state)
{
    // 30000 frames are 120000 bytes, less than one 131072-byte chunk, so each looping read has to
    // pass the end of the sound at least once.
    const std::vector<int16_t> pcm = BenchTone(30000);
    auto file = std::make_unique<audio::RiffReader>();
    file->OpenMemory(audio::EncodeWave(audio::PcmFormat(2, 44100), {}, pcm.data(), pcm.size() * 2));
    CSoundSourceWAV source;
    source.Decode("bench.wav", std::move(file));
    std::vector<uint8_t> buffer(kChunk);
    uint32_t offset = 0;
    for (auto _ : state) {
        source.Read(buffer.data(), offset, kChunk, true);
        offset += kChunk;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunk);
}
BENCHMARK(BM_LoopingWavRead);

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kChunk, 1), buffer(kChunk);
    for (auto _ : state) {
        // One unbroken copy of the same size, with no offset to map and no loop point to split at.
        std::memcpy(buffer.data(), source.data(), kChunk);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunk);
}
BENCHMARK(BM_Memcpy);

} // namespace
