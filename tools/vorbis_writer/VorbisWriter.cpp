/*
 * Turns interleaved 16-bit samples into an Ogg Vorbis byte stream in memory. EncodeVorbis owns the
 * Ogg stream and lends it to an AudioTrack, which queues packets on it, while the page helpers
 * move finished pages to the output. Start must succeed before Write, and the headers it hands
 * back must be queued before any audio.
 */
#include "VorbisWriter.h"

#include <vorbis/vorbisenc.h>

namespace vorbiswriter {

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void FlushPages(std::vector<uint8_t>& out, ogg_stream_state& stream)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0)
        AppendPage(out, page);
}

void FullPages(std::vector<uint8_t>& out, ogg_stream_state& stream)
{
    ogg_page page;
    while (ogg_stream_pageout(&stream, &page) > 0)
        AppendPage(out, page);
}

bool AudioTrack::Start(ogg_stream_state& stream, std::vector<uint8_t>& firstPage, std::vector<ogg_packet>& rest,
                       int channels, long rate, float quality)
{
    vorbis_info_init(&m_info);
    if (vorbis_encode_init_vbr(&m_info, channels, rate, quality) != 0)
        return false;
    m_nChannels = channels;
    vorbis_comment_init(&m_comment);
    vorbis_analysis_init(&m_dsp, &m_info);
    vorbis_block_init(&m_dsp, &m_block);
    m_bStarted = true;
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&m_dsp, &m_comment, &header, &comment, &code);
    ogg_stream_packetin(&stream, &header);
    FlushPages(firstPage, stream);
    // These packets point into memory held by m_dsp, so they must be queued while this track is
    // still alive.
    rest = {comment, code};
    return true;
}

void AudioTrack::Write(ogg_stream_state& stream, long untilSample, bool bLast, const Generator& generator)
{
    const long count = untilSample - m_nWritten;
    // Reporting zero samples to libvorbis means end of stream, so an empty step must not reach
    // vorbis_analysis_wrote here.
    if (count > 0) {
        float** buffer = vorbis_analysis_buffer(&m_dsp, static_cast<int>(count));
        for (int c = 0; c < m_nChannels; ++c)
            for (long i = 0; i < count; ++i)
                buffer[c][i] = generator(c, m_nWritten + i);
        vorbis_analysis_wrote(&m_dsp, static_cast<int>(count));
        m_nWritten = untilSample;
    }
    if (bLast)
        vorbis_analysis_wrote(&m_dsp, 0);
    while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
        vorbis_analysis(&m_block, nullptr);
        vorbis_bitrate_addblock(&m_block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1)
            ogg_stream_packetin(&stream, &packet);
    }
}

AudioTrack::~AudioTrack()
{
    // The info is cleared last because the dsp state refers to it; after a failed Start it is all
    // there is to clear.
    if (m_bStarted) {
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
    }
    vorbis_info_clear(&m_info);
}

std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& pcm, int channels, long rate, float quality)
{
    std::vector<uint8_t> out;
    if (channels <= 0 || rate <= 0)
        return out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    AudioTrack track;
    std::vector<ogg_packet> headers;
    if (!track.Start(stream, out, headers, channels, rate, quality)) {
        ogg_stream_clear(&stream);
        out.clear();
        return out;
    }
    for (ogg_packet& header : headers)
        ogg_stream_packetin(&stream, &header);
    // Flushing here makes the audio begin on a fresh page, as Ogg Vorbis requires.
    FlushPages(out, stream);
    // An incomplete last frame is dropped: 7 stereo samples give 3 frames.
    const long frames = static_cast<long>(pcm.size()) / channels;
    const auto sample = [&](int channel, long index) {
        return static_cast<float>(pcm[static_cast<size_t>(index) * channels + channel]) / 32768.0f;
    };
    constexpr long kStep = 4096;
    // With 10000 frames the writes end at 4096, 8192 and 10000.
    for (long at = 0; at < frames; at += kStep) {
        track.Write(stream, std::min(at + kStep, frames), false, sample);
        FullPages(out, stream);
    }
    // All frames are already in, so this call only marks the end and drains the remaining blocks.
    track.Write(stream, frames, true, sample);
    FlushPages(out, stream);
    ogg_stream_clear(&stream);
    return out;
}

} // namespace vorbiswriter
