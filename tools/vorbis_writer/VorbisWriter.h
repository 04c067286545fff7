#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vorbiswriter {

// One Vorbis stream being encoded into an Ogg stream.
class AudioTrack {
public:
    // Sample value (-1..1) of a channel at a sample index.
    using Generator = std::function<float(int channel, long sample)>;

    AudioTrack() = default;
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // Puts the first header page into `firstPage` and hands back the other
    // two headers, which go into the stream after every stream's first page.
    bool Start(ogg_stream_state& stream, std::vector<uint8_t>& firstPage, std::vector<ogg_packet>& rest, int channels,
               long rate, float quality);
    // Adds the samples up to `untilSample`; with bLast the stream ends.
    void Write(ogg_stream_state& stream, long untilSample, bool bLast, const Generator& generator);

private:
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    bool m_bStarted = false;
    int m_nChannels = 1;
    long m_nWritten = 0;
};

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page);
// Every page the stream holds, full or not.
void FlushPages(std::vector<uint8_t>& out, ogg_stream_state& stream);
// Only the pages that are full.
void FullPages(std::vector<uint8_t>& out, ogg_stream_state& stream);

// A whole Ogg Vorbis file of interleaved 16-bit samples; empty when the
// encoder refuses the channels or rate.
std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& pcm, int channels, long rate, float quality = 0.4f);

} // namespace vorbiswriter
