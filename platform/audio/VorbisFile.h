#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace audio {

// Where a Vorbis stream reads its bytes from when it is not a file: the
// four operations of a C stream, on an opaque record.
struct VorbisCallbacks {
    size_t (*read)(void* destination, size_t size, size_t count, void* source) = nullptr;
    int (*seek)(void* source, int64_t offset, int origin) = nullptr;
    int (*close)(void* source) = nullptr;
    long (*tell)(void* source) = nullptr;
};

// An Ogg Vorbis stream decoded to 16-bit little-endian signed PCM.
class VorbisFile {
public:
    VorbisFile();
    ~VorbisFile();
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    // Both return the decoder's result: negative when the stream is refused.
    int OpenPath(const std::string& hostPath);
    int OpenCallbacks(void* source, const VorbisCallbacks& callbacks);
    // Harmless on a stream that was never opened.
    void Clear();
    // Forgets the data source without closing it (the owner frees it).
    void DetachSource();

    bool IsOpen() const { return m_bOpen; }
    int Channels() const;
    long Rate() const;
    int64_t PcmTotal() const;
    double TimeTotal() const;
    int PcmSeek(int64_t frame);
    // Bytes decoded (0 at the end, negative on a decoding error).
    long Read(void* buffer, int count, int* bitstream);

private:
    struct State;
    std::unique_ptr<State> m_pState;
    bool m_bOpen = false;
};

} // namespace audio
