#pragma once
#include "platform/video/VideoFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct th_dec_ctx;

namespace video {

// Reads an Ogg file with one Theora video stream (and optionally a Vorbis
// sound stream, which is decoded and dropped) and hands out its pictures as
// RGB. Any byte sequence is safe to feed: a stream that cannot be played
// fails Open with a reason, a damaged one simply ends early.
class TheoraStream {
public:
    // Pictures larger than this on either side are refused before the
    // decoder allocates anything for them.
    static constexpr uint32_t kMaxPictureSide = 4096;

    TheoraStream();
    ~TheoraStream();
    TheoraStream(const TheoraStream&) = delete;
    TheoraStream& operator=(const TheoraStream&) = delete;

    // Open reads the headers; false with Error() set when the data holds no
    // playable Theora stream. The memory must outlive the stream.
    bool OpenFile(const std::string& path);
    bool OpenMemory(const uint8_t* data, size_t size);
    void Close();

    // The next picture; false at the end of the stream, or when it cannot go
    // on (Error() then says why).
    bool NextFrame(VideoFrame& frame);

    bool IsOpen() const { return m_pDecoder != nullptr; }
    int Width() const;
    int Height() const;
    // Seconds per frame from the header (1/25 when the header gives none).
    double FrameDuration() const;
    bool HasAudio() const;
    // Sound samples per channel decoded (and dropped) so far.
    uint64_t AudioSamples() const { return m_nAudioSamples; }
    const std::string& Error() const { return m_sError; }

private:
    struct Codecs;

    bool Open();
    bool ReadPage();
    bool FindStreams();
    bool ReadHeaders();
    bool StartDecoding();
    void FeedPage();
    void DrainAudio();
    bool Fail(const std::string& reason);
    size_t ReadBytes(char* buffer, size_t size);

    std::unique_ptr<Codecs> m_pCodecs;
    th_dec_ctx* m_pDecoder = nullptr;
    std::FILE* m_pFile = nullptr;
    const uint8_t* m_pMemory = nullptr;
    size_t m_nMemorySize = 0;
    size_t m_nMemoryPos = 0;
    bool m_bEndOfData = false;
    uint64_t m_nAudioSamples = 0;
    std::string m_sError;
};

} // namespace video
