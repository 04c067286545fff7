#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace video {

// One decoded picture as the decoder hands it out: planes stay valid until
// the next picture is decoded.
struct YuvPicture {
    int yWidth = 0, yHeight = 0, yStride = 0;
    int uvWidth = 0, uvHeight = 0, uvStride = 0;
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
};

// An Ogg file with a Theora picture stream and a Vorbis sound stream, read
// in order in 16 KiB pieces; both decoders take every page, so whichever
// reads first loses nothing for the other.
class OggVideoDecoder {
public:
    static constexpr size_t kReadBytes = 0x4000;
    // Pictures larger than this on either side are refused.
    static constexpr uint32_t kMaxPictureSide = 4096;

    OggVideoDecoder();
    ~OggVideoDecoder();
    OggVideoDecoder(const OggVideoDecoder&) = delete;
    OggVideoDecoder& operator=(const OggVideoDecoder&) = delete;

    // Reads the headers; false when the file cannot be read or ends before
    // the headers of a stream it begins are complete. A file with neither
    // stream opens (no picture, no sound).
    bool Open(const std::string& hostPath);
    void Close();

    // Fills `count` bytes with 16-bit interleaved PCM: 1 when filled, 0 at
    // the end of the file (the part written stays), -1 without sound.
    int DecodeAudio(uint8_t* buffer, uint32_t count);
    // The next picture: its frame number (> 0), 0 when there is none now (a
    // bad packet or frame 0), -1 at the end or without pictures.
    int64_t DecodeFrame(YuvPicture& picture);

    bool IsOpen() const { return m_bOpen; }
    bool HasTheora() const { return m_bTheora; }
    bool HasVorbis() const { return m_bVorbis; }
    double FrameDuration() const { return m_dFrameDuration; }
    int Width() const;
    int Height() const;
    int Channels() const;
    long Rate() const;

private:
    struct State;
    bool ReadMore();
    // Hands the next pages to both streams; false at the end of the file.
    bool NextPages();
    void FeedPage();
    bool ReadHeaders();

    std::unique_ptr<State> m_pState;
    std::FILE* m_pFile = nullptr;
    bool m_bOpen = false;
    bool m_bTheora = false;
    bool m_bVorbis = false;
    int m_nTheoraHeaders = 0;
    int m_nVorbisHeaders = 0;
    double m_dFrameDuration = 0.0;
};

} // namespace video
