/*
 * Decodes a Theora video from a file or a memory block into RGB pictures, one per NextFrame call.
 * Opening runs three stages in order: find the streams, read their headers, start the decoders; a
 * failure in any of them closes everything and keeps the reason. Afterwards NextFrame takes
 * packets from the video queue and reads another page when the queue is empty. Each page read may
 * also carry sound, which is decoded on the spot and only counted. Video is required, while faulty
 * sound is dropped and the pictures go on.
 */
#include "platform/video/TheoraStream.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>

namespace video {

// libogg, libtheora and libvorbis state; each part is cleared only when it
// was set up.
struct TheoraStream::Codecs {
    ogg_sync_state sync{};
    ogg_page page{};
    ogg_stream_state video{};
    ogg_stream_state audio{};
    th_info info{};
    th_comment comment{};
    th_setup_info* pSetup = nullptr;
    vorbis_info audioInfo{};
    vorbis_comment audioComment{};
    vorbis_dsp_state audioDsp{};
    vorbis_block audioBlock{};
    // bAudio says that the sound queue exists, bAudioDecoding that the synthesis state and block
    // do too. They differ while the headers are being read.
    bool bVideo = false;
    bool bAudio = false;
    bool bAudioDecoding = false;
    int nVideoHeaders = 0;
    int nAudioHeaders = 0;

    // What the destructor clears without a condition is initialised here, so an object abandoned
    // at any stage can be destroyed.
    Codecs() {
        ogg_sync_init(&sync);
        th_info_init(&info);
        th_comment_init(&comment);
        vorbis_info_init(&audioInfo);
        vorbis_comment_init(&audioComment);
    }
    ~Codecs() {
        if (pSetup)
            th_setup_free(pSetup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        // Must come before the sound's info is cleared, because the synthesis state refers to it.
        DropAudio();
        vorbis_comment_clear(&audioComment);
        vorbis_info_clear(&audioInfo);
        if (bVideo)
            ogg_stream_clear(&video);
        ogg_sync_clear(&sync);
    }

    // Forgets the sound stream; playback goes on without it.
    void DropAudio() {
        // The flags make a second call harmless, so the destructor can call this after the sound
        // was dropped earlier. The block goes before the synthesis state it was made from.
        if (bAudioDecoding) {
            vorbis_block_clear(&audioBlock);
            vorbis_dsp_clear(&audioDsp);
            bAudioDecoding = false;
        }
        if (bAudio) {
            ogg_stream_clear(&audio);
            bAudio = false;
        }
    }
};

namespace {

constexpr size_t kReadChunk = 4096;

// Valid input can leave the range: luma 235 with Cr 240 gives a red of 434, which becomes 255.
uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Studio-range BT.601 Y'CbCr to RGB, cropped to the picture region.
void ConvertPicture(const th_info& info, const th_ycbcr_buffer planes, VideoFrame& frame) {
    // 4:4:4 has full colour planes, 4:2:2 halves them across, and 4:2:0 halves them both ways.
    const int hShift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int vShift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    // Keeps the region inside the plane: a region 640 wide starting at 8 in a plane of 640 is cut
    // to 632. A region that starts past the edge comes out negative and becomes 0 below.
    const int width = std::min<int>(info.pic_width, planes[0].width - static_cast<int>(info.pic_x));
    const int height = std::min<int>(info.pic_height, planes[0].height - static_cast<int>(info.pic_y));
    frame.width = std::max(width, 0);
    frame.height = std::max(height, 0);
    // Rows are packed without padding, three bytes per pixel: 320 x 240 takes 230400 bytes. The
    // buffer is reused when the caller passes the same frame again.
    frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    uint8_t* out = frame.rgb.data();
    for (int y = 0; y < frame.height; ++y) {
        // The region's offset is added before halving, so colour stays aligned with luma for odd
        // offsets too: frame row 5 in 4:2:0 uses colour row 2.
        const int fy = y + static_cast<int>(info.pic_y);
        const int cy = std::min(fy >> vShift, planes[1].height - 1);
        const unsigned char* lumaRow = planes[0].data + static_cast<ptrdiff_t>(fy) * planes[0].stride;
        const unsigned char* cbRow = planes[1].data + static_cast<ptrdiff_t>(cy) * planes[1].stride;
        const unsigned char* crRow = planes[2].data + static_cast<ptrdiff_t>(cy) * planes[2].stride;
        for (int x = 0; x < frame.width; ++x) {
            const int fx = x + static_cast<int>(info.pic_x);
            const int cx = std::min(fx >> hShift, planes[1].width - 1);
            // Fixed point with 8 fraction bits: 298/256 stretches luma 16..235 to 0..255, and the
            // 128 added later rounds. Without colour, 16 gives 0 and 235 gives (65262 + 128) >> 8
            // = 255.
            const int c = 298 * (lumaRow[fx] - 16);
            const int d = cbRow[cx] - 128;
            const int e = crRow[cx] - 128;
            *out++ = Clamp((c + 409 * e + 128) >> 8);
            *out++ = Clamp((c - 100 * d - 208 * e + 128) >> 8);
            *out++ = Clamp((c + 516 * d + 128) >> 8);
        }
    }
}

} // namespace

TheoraStream::TheoraStream() = default;

TheoraStream::~TheoraStream() { Close(); }

// Close comes first because it also wipes the error text, which a failed open then sets anew.
bool TheoraStream::OpenFile(const std::string& path) {
    Close();
    m_pFile = std::fopen(path.c_str(), "rb");
    if (!m_pFile)
        return Fail("cannot open '" + path + "'");
    return Open();
}

// Only the pointer is kept, so the caller's bytes must stay in place until Close or the next open.
// Null counts as no data, and opening then fails for want of a video stream.
bool TheoraStream::OpenMemory(const uint8_t* data, size_t size) {
    Close();
    m_pMemory = data;
    m_nMemorySize = data ? size : 0;
    return Open();
}

// Returns the object to its unopened state, error text included.
void TheoraStream::Close() {
    if (m_pDecoder) {
        th_decode_free(m_pDecoder);
        m_pDecoder = nullptr;
    }
    m_pCodecs.reset();
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_pMemory = nullptr;
    m_nMemorySize = m_nMemoryPos = 0;
    m_bEndOfData = false;
    m_nAudioSamples = 0;
    m_sError.clear();
}

// The visible region, the same size that is asked for when converting, not the larger coded frame.
// It is 0 until decoding has started.
int TheoraStream::Width() const { return m_pDecoder ? static_cast<int>(m_pCodecs->info.pic_width) : 0; }
int TheoraStream::Height() const { return m_pDecoder ? static_cast<int>(m_pCodecs->info.pic_height) : 0; }
bool TheoraStream::HasAudio() const { return m_pCodecs && m_pCodecs->bAudioDecoding; }

double TheoraStream::FrameDuration() const {
    // Falls back to 25 frames a second, 0.04 s each, when closed or when the header gives no
    // usable rate.
    if (!m_pDecoder || m_pCodecs->info.fps_numerator == 0 || m_pCodecs->info.fps_denominator == 0)
        return 1.0 / 25.0;
    return static_cast<double>(m_pCodecs->info.fps_denominator) / m_pCodecs->info.fps_numerator;
}

bool TheoraStream::Open() {
    m_pCodecs = std::make_unique<Codecs>();
    if (!FindStreams() || !ReadHeaders() || !StartDecoding()) {
        // Copied because Close clears m_sError; the caller finds a closed stream that still has
        // its reason.
        const std::string reason = m_sError;
        Close();
        m_sError = reason;
        return false;
    }
    return true;
}

bool TheoraStream::Fail(const std::string& reason) {
    m_sError = reason;
    return false;
}

// An open file takes precedence over memory. A result of 0 means the end for both: a block of
// 10000 bytes comes in pieces of 4096, 4096, 1808 and then 0.
size_t TheoraStream::ReadBytes(char* buffer, size_t size) {
    if (m_pFile)
        return std::fread(buffer, 1, size, m_pFile);
    const size_t n = std::min(size, m_nMemorySize - m_nMemoryPos);
    std::copy_n(m_pMemory + m_nMemoryPos, n, buffer);
    m_nMemoryPos += n;
    return n;
}

// Leaves the next page in c.page. It points into the sync buffer, so it must be fed to the streams
// before the next call.
bool TheoraStream::ReadPage() {
    Codecs& c = *m_pCodecs;
    // -1 means bytes were skipped to find the next page: keep going.
    while (ogg_sync_pageout(&c.sync, &c.page) != 1) {
        if (m_bEndOfData)
            return false;
        char* buffer = ogg_sync_buffer(&c.sync, kReadChunk);
        if (!buffer)
            return false;
        const size_t n = ReadBytes(buffer, kReadChunk);
        // The loop tries once more for a page from the bytes already held before giving up.
        if (n == 0)
            m_bEndOfData = true;
        ogg_sync_wrote(&c.sync, static_cast<long>(n));
    }
    return true;
}

// Takes the first Theora and the first Vorbis stream among the streams that
// begin the file; stops at the first page that begins none.
bool TheoraStream::FindStreams() {
    Codecs& c = *m_pCodecs;
    while (ReadPage()) {
        if (!ogg_page_bos(&c.page)) {
            // This page may hold further headers of a chosen stream, so it must not be lost.
            FeedPage();
            break;
        }
        ogg_stream_state test;
        ogg_stream_init(&test, ogg_page_serialno(&c.page));
        ogg_stream_pagein(&test, &c.page);
        ogg_packet packet;
        const bool hasPacket = ogg_stream_packetout(&test, &packet) == 1;
        // Once a video stream is chosen, the Theora test is skipped, so a later stream cannot
        // overwrite its info.
        if (hasPacket && !c.bVideo && th_decode_headerin(&c.info, &c.comment, &c.pSetup, &packet) > 0) {
            // The copy takes over the queue's memory, so test is cleared only in the branch that
            // keeps neither stream.
            c.video = test;
            c.bVideo = true;
            c.nVideoHeaders = 1;
        } else if (hasPacket && !c.bAudio && vorbis_synthesis_headerin(&c.audioInfo, &c.audioComment, &packet) == 0) {
            c.audio = test;
            c.bAudio = true;
            c.nAudioHeaders = 1;
        } else {
            ogg_stream_clear(&test);
            // A failed attempt may leave half-read fields behind.
            if (!c.bVideo) {
                th_comment_clear(&c.comment);
                th_info_clear(&c.info);
                th_comment_init(&c.comment);
                th_info_init(&c.info);
            }
        }
    }
    if (!c.bVideo)
        return Fail("no Theora video stream");
    return true;
}

// Takes what headers the queues hold and then reads one more page, until both sets of three are
// complete or the sound is given up.
bool TheoraStream::ReadHeaders() {
    Codecs& c = *m_pCodecs;
    for (;;) {
        ogg_packet packet;
        while (c.nVideoHeaders < 3) {
            const int r = ogg_stream_packetout(&c.video, &packet);
            if (r == 0)
                break;
            // A negative result marks a gap in the data, and the next call goes on after it.
            if (r < 0)
                continue;
            // Zero means that picture data has come before all three headers, which is as fatal as
            // a broken one.
            if (th_decode_headerin(&c.info, &c.comment, &c.pSetup, &packet) <= 0)
                return Fail("damaged Theora header");
            ++c.nVideoHeaders;
        }
        while (c.bAudio && c.nAudioHeaders < 3) {
            const int r = ogg_stream_packetout(&c.audio, &packet);
            if (r == 0)
                break;
            if (r < 0)
                continue;
            if (vorbis_synthesis_headerin(&c.audioInfo, &c.audioComment, &packet) != 0) {
                // A broken sound header costs only the sound.
                c.DropAudio();
                break;
            }
            ++c.nAudioHeaders;
        }
        if (c.nVideoHeaders >= 3 && (!c.bAudio || c.nAudioHeaders >= 3))
            return true;
        // Pictures have begun while the sound's headers are incomplete: the
        // sound is broken, the video may still play.
        if (c.nVideoHeaders >= 3 && ogg_stream_packetpeek(&c.video, nullptr) == 1) {
            c.DropAudio();
            return true;
        }
        if (!ReadPage()) {
            if (c.nVideoHeaders < 3)
                return Fail("the data ends inside the headers");
            // Here the video headers are complete, so only sound headers can be lacking.
            c.DropAudio();
            return true;
        }
        FeedPage();
    }
}

bool TheoraStream::StartDecoding() {
    Codecs& c = *m_pCodecs;
    const th_info& info = c.info;
    if (info.pic_width == 0 || info.pic_height == 0)
        return Fail("empty picture");
    // The coded frame is the picture padded to multiples of 16, for example 1080 to 1088, so it
    // gets 16 more than the picture's own limit.
    if (info.frame_width > kMaxPictureSide + 16 || info.frame_height > kMaxPictureSide + 16 ||
        info.pic_width > kMaxPictureSide || info.pic_height > kMaxPictureSide)
        return Fail("picture of " + std::to_string(info.pic_width) + " x " + std::to_string(info.pic_height) +
                    " is too large");
    m_pDecoder = th_decode_alloc(&c.info, c.pSetup);
    th_setup_free(c.pSetup);
    // The setup data is needed only to create the decoder. Clearing the pointer keeps the
    // destructor from freeing it twice.
    c.pSetup = nullptr;
    if (!m_pDecoder)
        return Fail("the Theora decoder refused the headers");
    if (c.bAudio) {
        if (vorbis_synthesis_init(&c.audioDsp, &c.audioInfo) == 0) {
            vorbis_block_init(&c.audioDsp, &c.audioBlock);
            c.bAudioDecoding = true;
        } else {
            // DropAudio skips the synthesis state while bAudioDecoding is false, so it is cleared
            // by hand here.
            vorbis_dsp_clear(&c.audioDsp);
            c.DropAudio();
        }
    }
    return true;
}

void TheoraStream::FeedPage() {
    Codecs& c = *m_pCodecs;
    // A page of another stream is refused by serial number.
    if (c.bVideo)
        ogg_stream_pagein(&c.video, &c.page);
    // Until decoding starts, sound packets stay queued for ReadHeaders. Afterwards they are
    // drained with each page, so the queue does not grow during playback.
    if (c.bAudio) {
        ogg_stream_pagein(&c.audio, &c.page);
        if (c.bAudioDecoding)
            DrainAudio();
    }
}

// The sound has no output yet: decode it to keep the stream in step, and drop it.
void TheoraStream::DrainAudio() {
    Codecs& c = *m_pCodecs;
    ogg_packet packet;
    int r;
    while ((r = ogg_stream_packetout(&c.audio, &packet)) != 0) {
        if (r < 0)
            continue;
        if (vorbis_synthesis(&c.audioBlock, &packet) == 0)
            vorbis_synthesis_blockin(&c.audioDsp, &c.audioBlock);
        float** pcm = nullptr;
        int samples;
        // Must run until nothing is left, because libvorbis refuses the next block while samples
        // are unread. The count is per channel: 1024 stereo frames add 1024.
        while ((samples = vorbis_synthesis_pcmout(&c.audioDsp, &pcm)) > 0) {
            m_nAudioSamples += static_cast<uint64_t>(samples);
            vorbis_synthesis_read(&c.audioDsp, samples);
        }
    }
}

// Returns false when nothing is open or the data has ended, and leaves the caller's frame
// untouched in both cases.
bool TheoraStream::NextFrame(VideoFrame& frame) {
    if (!m_pDecoder)
        return false;
    Codecs& c = *m_pCodecs;
    for (;;) {
        ogg_packet packet;
        const int r = ogg_stream_packetout(&c.video, &packet);
        if (r > 0) {
            ogg_int64_t granule = 0;
            const int decoded = th_decode_packetin(m_pDecoder, &packet, &granule);
            th_ycbcr_buffer planes;
            // A repeated frame counts as a picture and is converted again, so each one still fills
            // its slot of FrameDuration.
            if ((decoded == 0 || decoded == TH_DUPFRAME) && th_decode_ycbcr_out(m_pDecoder, planes) == 0) {
                ConvertPicture(c.info, planes, frame);
                return true;
            }
            continue; // a damaged packet is skipped
        }
        if (r < 0)
            continue; // a gap: the decoder copes with the missing frame
        if (!ReadPage())
            return false;
        // Also decodes any sound in the page, which keeps both streams at the same place in the
        // file.
        FeedPage();
    }
}

} // namespace video
