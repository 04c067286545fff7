/*
 * Plays an Ogg file by pulling bytes through libogg into pages, pages into one packet queue per
 * stream, and packets into the Theora and Vorbis decoders. Open must succeed first: it finds the
 * streams, reads their headers and sets up the decoders. After that DecodeFrame and DecodeAudio
 * may be called in any mix; whichever runs out of packets reads on and fills both queues. The
 * header counts also tell whether a stream's queue exists, so feeding and closing depend on them.
 * Close handles a partly opened file as well, which is how Open backs out of a failure.
 */
#include "platform/video/OggVideoDecoder.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace video {

// Holds the library structures so that the header needs none of their types. pSetup is kept until
// Close, and bDsp tells that both the synthesis state and the block were set up.
struct OggVideoDecoder::State {
    ogg_sync_state sync{};
    ogg_page page{};
    ogg_stream_state theoraStream{};
    ogg_stream_state vorbisStream{};
    th_info theoraInfo{};
    th_comment theoraComment{};
    th_setup_info* pSetup = nullptr;
    th_dec_ctx* pDecoder = nullptr;
    vorbis_info vorbisInfo{};
    vorbis_comment vorbisComment{};
    vorbis_dsp_state vorbisDsp{};
    vorbis_block vorbisBlock{};
    bool bDsp = false;
};

OggVideoDecoder::OggVideoDecoder() = default;

OggVideoDecoder::~OggVideoDecoder() { Close(); }

// The coded frame size, which Theora keeps a multiple of 16, so a picture 1080 high reports 1088.
// It matches the luma plane that DecodeFrame hands out.
int OggVideoDecoder::Width() const { return m_bTheora ? static_cast<int>(m_pState->theoraInfo.frame_width) : 0; }
int OggVideoDecoder::Height() const { return m_bTheora ? static_cast<int>(m_pState->theoraInfo.frame_height) : 0; }
int OggVideoDecoder::Channels() const { return m_bVorbis ? m_pState->vorbisInfo.channels : 0; }
long OggVideoDecoder::Rate() const { return m_bVorbis ? m_pState->vorbisInfo.rate : 0; }

// Can be called in any state and more than once. The header counts are reset last because they
// decide above which streams to clear.
void OggVideoDecoder::Close()
{
    if (m_pState) {
        State& s = *m_pState;
        if (s.pDecoder)
            th_decode_free(s.pDecoder);
        if (s.pSetup)
            th_setup_free(s.pSetup);
        if (m_nTheoraHeaders > 0)
            ogg_stream_clear(&s.theoraStream);
        th_comment_clear(&s.theoraComment);
        th_info_clear(&s.theoraInfo);
        if (s.bDsp) {
            // The block and the synthesis state refer to the stream's info, so they go before it.
            vorbis_block_clear(&s.vorbisBlock);
            vorbis_dsp_clear(&s.vorbisDsp);
        }
        if (m_nVorbisHeaders > 0)
            ogg_stream_clear(&s.vorbisStream);
        vorbis_comment_clear(&s.vorbisComment);
        vorbis_info_clear(&s.vorbisInfo);
        ogg_sync_clear(&s.sync);
        m_pState.reset();
    }
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_bOpen = m_bTheora = m_bVorbis = false;
    m_nTheoraHeaders = m_nVorbisHeaders = 0;
    m_dFrameDuration = 0.0;
}

bool OggVideoDecoder::ReadMore()
{
    // libogg lends room in its own buffer, and the bytes count only once ogg_sync_wrote is told of
    // them. False covers the end of the file, a read error and a failed buffer alike.
    char* buffer = ogg_sync_buffer(&m_pState->sync, static_cast<long>(kReadBytes));
    const size_t got = buffer ? std::fread(buffer, 1, kReadBytes, m_pFile) : 0;
    if (got == 0)
        return false;
    ogg_sync_wrote(&m_pState->sync, static_cast<long>(got));
    return true;
}

// True means progress, not that a packet is ready: a 16 KiB read may end in the middle of a page.
// Callers therefore try their queue again and loop.
bool OggVideoDecoder::NextPages()
{
    // Pages already read (the headers' reads hold more) come before new bytes.
    bool fed = false;
    while (ogg_sync_pageout(&m_pState->sync, &m_pState->page) > 0) {
        FeedPage();
        fed = true;
    }
    if (fed)
        return true;
    if (!ReadMore())
        return false;
    while (ogg_sync_pageout(&m_pState->sync, &m_pState->page) > 0)
        FeedPage();
    return true;
}

// The page is offered to both streams, and libogg refuses it where the serial number differs. A
// count above 0 means that the queue has been set up.
void OggVideoDecoder::FeedPage()
{
    if (m_nTheoraHeaders > 0)
        ogg_stream_pagein(&m_pState->theoraStream, &m_pState->page);
    if (m_nVorbisHeaders > 0)
        ogg_stream_pagein(&m_pState->vorbisStream, &m_pState->page);
}

bool OggVideoDecoder::Open(const std::string& hostPath)
{
    Close();
    m_pFile = std::fopen(hostPath.c_str(), "rb");
    if (!m_pFile)
        return false;
    m_pState = std::make_unique<State>();
    State& s = *m_pState;
    // Everything that Close clears without a condition is initialised here, before the first step
    // that can fail.
    ogg_sync_init(&s.sync);
    th_info_init(&s.theoraInfo);
    th_comment_init(&s.theoraComment);
    vorbis_info_init(&s.vorbisInfo);
    vorbis_comment_init(&s.vorbisComment);
    if (!ReadHeaders()) {
        Close();
        return false;
    }
    if (m_bTheora) {
        const th_info& info = s.theoraInfo;
        // The rate test also guards the division below.
        if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > kMaxPictureSide ||
            info.frame_height > kMaxPictureSide || info.fps_numerator == 0 || info.fps_denominator == 0) {
            Close();
            return false;
        }
        s.pDecoder = th_decode_alloc(&s.theoraInfo, s.pSetup);
        if (!s.pDecoder) {
            Close();
            return false;
        }
        // Seconds per frame: 30000/1001 gives about 0.03337.
        m_dFrameDuration = 1.0 / (double(uint32_t(info.fps_numerator)) / double(uint32_t(info.fps_denominator)));
    }
    if (m_bVorbis) {
        // The tests run left to right, so synthesis starts only with a usable format. DecodeAudio
        // later divides by the channel count.
        if (s.vorbisInfo.channels <= 0 || s.vorbisInfo.rate <= 0 || vorbis_synthesis_init(&s.vorbisDsp, &s.vorbisInfo) != 0) {
            Close();
            return false;
        }
        vorbis_block_init(&s.vorbisDsp, &s.vorbisBlock);
        s.bDsp = true;
    }
    m_bOpen = true;
    return true;
}

// Works in two passes: first it sorts the opening pages into streams, then it collects three
// headers for each stream found. An empty file finds no stream and so returns true.
bool OggVideoDecoder::ReadHeaders()
{
    State& s = *m_pState;
    // The first page of every stream comes first.
    bool beginning = true;
    while (beginning) {
        if (!ReadMore())
            break;
        while (ogg_sync_pageout(&s.sync, &s.page) > 0) {
            if (!ogg_page_bos(&s.page)) {
                // The first page that begins no stream may already carry further headers, so it is
                // fed rather than lost. Later pages stay in the sync buffer for the second pass.
                FeedPage();
                beginning = false;
                break;
            }
            ogg_stream_state test;
            // A stream's kind shows only in its first packet, so a temporary queue with the page's
            // serial number unpacks it.
            ogg_stream_init(&test, ogg_page_serialno(&s.page));
            ogg_stream_pagein(&test, &s.page);
            ogg_packet packet;
            const bool got = ogg_stream_packetout(&test, &packet) > 0;
            if (got && m_nTheoraHeaders == 0 &&
                th_decode_headerin(&s.theoraInfo, &s.theoraComment, &s.pSetup, &packet) > 0) {
                // The plain copy hands the queue's memory to the state, so test must not be
                // cleared here; only the last branch, which keeps nothing, clears it. A second
                // Theora stream ends up there too.
                s.theoraStream = test;
                m_nTheoraHeaders = 1;
                m_bTheora = true;
            } else if (got && m_nVorbisHeaders == 0 && vorbis_synthesis_idheader(&packet) &&
                       vorbis_synthesis_headerin(&s.vorbisInfo, &s.vorbisComment, &packet) == 0) {
                s.vorbisStream = test;
                m_nVorbisHeaders = 1;
                m_bVorbis = true;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
    // The remaining headers of the streams found.
    while ((m_bTheora && m_nTheoraHeaders < 3) || (m_bVorbis && m_nVorbisHeaders < 3)) {
        ogg_packet packet;
        bool progress = false;
        // Stopping at three leaves the packets after the headers queued for decoding.
        while (m_bTheora && m_nTheoraHeaders < 3 && ogg_stream_packetout(&s.theoraStream, &packet) > 0) {
            if (th_decode_headerin(&s.theoraInfo, &s.theoraComment, &s.pSetup, &packet) < 0)
                return false;
            ++m_nTheoraHeaders;
            progress = true;
        }
        while (m_bVorbis && m_nVorbisHeaders < 3 && ogg_stream_packetout(&s.vorbisStream, &packet) > 0) {
            if (vorbis_synthesis_headerin(&s.vorbisInfo, &s.vorbisComment, &packet) != 0)
                return false;
            ++m_nVorbisHeaders;
            progress = true;
        }
        // Checks the counts again before reading, so that no page is fetched once the headers are
        // complete.
        if (progress)
            continue;
        if (ogg_sync_pageout(&s.sync, &s.page) > 0)
            FeedPage();
        else if (!ReadMore())
            return false; // the file ended inside the headers
    }
    return true;
}

int OggVideoDecoder::DecodeAudio(uint8_t* buffer, uint32_t count)
{
    if (!m_bOpen || !m_bVorbis)
        return -1;
    State& s = *m_pState;
    const int channels = s.vorbisInfo.channels;
    auto* out = reinterpret_cast<int16_t*>(buffer);
    const uint32_t total = count / 2;
    uint32_t written = 0;
    // Each round takes the first source that has something: finished samples, then a queued
    // packet, then new pages. Samples must come first because libvorbis refuses a new block while
    // old ones are unread.
    for (;;) {
        float** pcm = nullptr;
        const int frames = vorbis_synthesis_pcmout(&s.vorbisDsp, &pcm);
        if (frames > 0) {
            // Counted in whole frames across channels: 4096 bytes of stereo are 2048 samples, so
            // room for 1024 frames.
            const int room = static_cast<int>((total - written) / static_cast<uint32_t>(channels));
            const int take = std::min(frames, room);
            for (int f = 0; f < take; ++f)
                for (int c = 0; c < channels; ++c)
                    out[written++] = static_cast<int16_t>(std::clamp(std::trunc(pcm[c][f] * 32767.0f), -32768.0f, 32767.0f));
            // Frames that did not fit stay in the decoder and open the next call.
            vorbis_synthesis_read(&s.vorbisDsp, take);
            if (take == room) {
                // Less room than a whole frame: silence to the end.
                std::memset(out + written, 0, (total - written) * 2);
                // With 4099 bytes in stereo, 2048 samples are sound, one is silence, and this last
                // byte belongs to no sample.
                if (count & 1u)
                    buffer[count - 1] = 0;
                return 1;
            }
            continue;
        }
        ogg_packet packet;
        if (ogg_stream_packetout(&s.vorbisStream, &packet) > 0) {
            // A packet that cannot be decoded is dropped and adds no sound.
            if (vorbis_synthesis(&s.vorbisBlock, &packet) == 0)
                vorbis_synthesis_blockin(&s.vorbisDsp, &s.vorbisBlock);
            continue;
        }
        if (!NextPages())
            return 0;
    }
}

int64_t OggVideoDecoder::DecodeFrame(YuvPicture& picture)
{
    // Clears old plane pointers at once. Since 0 is returned both for a bad packet and for frame
    // 0, a null y tells the two apart.
    picture = YuvPicture();
    if (!m_bOpen || !m_bTheora)
        return -1;
    State& s = *m_pState;
    ogg_packet packet;
    while (ogg_stream_packetout(&s.theoraStream, &packet) <= 0) {
        if (!NextPages())
            return -1;
    }
    ogg_int64_t granule = 0;
    // A positive result marks a repeated frame and passes, handing out the previous picture again.
    const int result = th_decode_packetin(s.pDecoder, &packet, &granule);
    if (result < 0)
        return 0; // a bad packet: no picture this time
    const int64_t frame = th_granule_frame(s.pDecoder, granule);
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(s.pDecoder, planes) != 0)
        return 0;
    // These point into the decoder's own memory and cover the whole coded frame, not just the
    // visible region. Rows lie a stride apart, not a width.
    picture.yWidth = planes[0].width;
    picture.yHeight = planes[0].height;
    picture.yStride = planes[0].stride;
    picture.uvWidth = planes[1].width;
    picture.uvHeight = planes[1].height;
    picture.uvStride = planes[1].stride;
    picture.y = planes[0].data;
    picture.u = planes[1].data;
    picture.v = planes[2].data;
    // Negative frame numbers become 0, because -1 is kept for the end.
    return frame > 0 ? frame : 0;
}

} // namespace video
