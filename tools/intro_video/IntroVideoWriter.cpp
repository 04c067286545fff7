/*
 * Builds a whole Ogg file in memory: a Theora picture of a bar crossing a plain field, with an
 * optional Vorbis tone. Encode drives the rest: it sets up the encoder from MakeInfo, queues the
 * headers, then for each frame repaints one reused Picture, hands it to the encoder and moves the
 * finished packets into pages. Headers have to be out before any frame data, or a player cannot
 * decode the streams.
 */
#include "IntroVideoWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include "VorbisWriter.h"

#include <algorithm>
#include <cmath>

namespace introvideo {
namespace {

constexpr int kAudioRate = 22050;
constexpr float kToneHz = 440.0f;
constexpr float kToneLevel = 0.05f;

struct Yuv {
    uint8_t y, cb, cr;
};

// Studio-range BT.601, the decoder's inverse.
Yuv ToYuv(Rgb c) {
    // Black gives y 16 and white 235, and any grey leaves cb and cr at 128. The sea colour 30, 80,
    // 140 becomes 78, 162, 102.
    const double y = 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255.0;
    const double cb = 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255.0;
    const double cr = 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255.0;
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return {byte(y), byte(cb), byte(cr)};
}

float ToneSample(int, long sample) { return kToneLevel * std::sin(2.0f * 3.14159265f * kToneHz * float(sample) / kAudioRate); }

// One picture in the encoder's planes (each plane its own buffer).
class Picture {
public:
    // The encoder takes planes of the padded frame's size, not the picture's. A 160 x 128 frame
    // gets 80 x 64 chroma in 4:2:0 and 80 x 128 in 4:2:2. The buffers point into m_planes, so
    // those vectors must keep their storage, and a copied Picture would still point at the
    // original's pixels.
    Picture(const th_info& info) : m_info(info) {
        const int cw = info.pixel_fmt == TH_PF_444 ? info.frame_width : info.frame_width / 2;
        const int ch = info.pixel_fmt == TH_PF_420 ? info.frame_height / 2 : info.frame_height;
        const int sizes[3][2] = {{int(info.frame_width), int(info.frame_height)}, {cw, ch}, {cw, ch}};
        for (int p = 0; p < 3; ++p) {
            m_planes[p].assign(static_cast<size_t>(sizes[p][0]) * sizes[p][1], 0);
            m_buffer[p].width = sizes[p][0];
            m_buffer[p].height = sizes[p][1];
            m_buffer[p].stride = sizes[p][0];
            m_buffer[p].data = m_planes[p].data();
        }
    }

    void Paint(const Options& options, int frame) {
        const Yuv sea = ToYuv(kSeaColour);
        const Yuv bar = ToYuv(kBarColour);
        const int barX = BarX(options, frame) + static_cast<int>(m_info.pic_x);
        const int barEnd = barX + BarWidth(options);
        // 1 when chroma has half the luma width (2 - 1), 0 when it has all of it (1 - 1); the
        // shift then maps a chroma column to its luma column.
        const int xShift = m_buffer[0].width / m_buffer[1].width - 1;
        for (int p = 0; p < 3; ++p) {
            th_img_plane& plane = m_buffer[p];
            const int shift = p == 0 ? 0 : xShift;
            for (int y = 0; y < plane.height; ++y)
                for (int x = 0; x < plane.width; ++x) {
                    const int fx = x << shift;
                    const Yuv& c = fx >= barX && fx < barEnd ? bar : sea;
                    plane.data[y * plane.stride + x] = p == 0 ? c.y : p == 1 ? c.cb : c.cr;
                }
        }
    }

    th_img_plane* Buffer() { return m_buffer; }

private:
    const th_info& m_info;
    std::vector<uint8_t> m_planes[3];
    th_ycbcr_buffer m_buffer{};
};

th_info MakeInfo(const Options& options) {
    th_info info;
    th_info_init(&info);
    // Theora codes frames in 16 x 16 blocks, so sizes round up: 120 rows become 128, while 160
    // columns stay. The picture size keeps the real numbers, so that players crop the padding.
    info.frame_width = static_cast<ogg_uint32_t>((options.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((options.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(options.width);
    info.pic_height = static_cast<ogg_uint32_t>(options.height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = static_cast<ogg_uint32_t>(options.fps);
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = static_cast<th_pixel_fmt>(options.pixelFormat);
    info.target_bitrate = 0;
    info.quality = 48;
    return info;
}

} // namespace

int BarWidth(const Options& options) { return std::max(2, options.width / 10); }

int BarX(const Options& options, int frame) {
    // The last frame leaves the bar flush with the right edge: 160 pixels and 48 frames give a
    // travel of 144, reached at frame 47. A single frame would divide by zero, hence the 0.
    const int travel = options.width - BarWidth(options);
    return options.frames > 1 ? travel * frame / (options.frames - 1) : 0;
}

std::vector<uint8_t> Encode(const Options& options) {
    std::vector<uint8_t> out;
    if (options.width <= 0 || options.height <= 0 || options.frames <= 0 || options.fps <= 0)
        return out;
    th_info info = MakeInfo(options);
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        th_info_clear(&info);
        return out;
    }
    ogg_stream_state video, audio;
    ogg_stream_init(&video, 1);
    ogg_stream_init(&audio, 2);

    // Every stream's first page comes first, then the remaining headers.
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    std::vector<ogg_packet> videoHeaders;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&video, &packet);
        // The first header packet has to be alone on its page, so it is flushed at once; the
        // others stay queued until the audio stream has started.
        if (first)
            vorbiswriter::FlushPages(out, video);
        first = false;
    }
    vorbiswriter::AudioTrack track;
    std::vector<ogg_packet> audioHeaders;
    const bool withAudio = options.audio && track.Start(audio, out, audioHeaders, 1, kAudioRate, 0.1f);
    for (ogg_packet& header : audioHeaders)
        ogg_stream_packetin(&audio, &header);
    vorbiswriter::FlushPages(out, video);
    if (withAudio)
        vorbiswriter::FlushPages(out, audio);

    Picture picture(info);
    for (int frame = 0; frame < options.frames; ++frame) {
        const bool last = frame + 1 == options.frames;
        picture.Paint(options, frame);
        th_encode_ycbcr_in(encoder, picture.Buffer());
        while (th_encode_packetout(encoder, last, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
        // The sample position is worked out from the start, not added up per frame, so rounding
        // does not build up: at 24 fps the first two calls pass 918 and 1837.
        if (withAudio)
            track.Write(audio, static_cast<long>(frame + 1) * kAudioRate / options.fps, last, ToneSample);
        // Both streams in pages of half a second at most, one after the other.
        const bool halfSecond = (frame + 1) % std::max(1, options.fps / 2) == 0;
        if (halfSecond)
            vorbiswriter::FlushPages(out, video);
        vorbiswriter::FullPages(out, video);
        if (withAudio && halfSecond)
            vorbiswriter::FlushPages(out, audio);
        if (withAudio)
            vorbiswriter::FullPages(out, audio);
    }
    // Needed when the length is no multiple of the half second, as with the last 2 of 50 frames at
    // 24 fps.
    vorbiswriter::FlushPages(out, video);
    if (withAudio)
        vorbiswriter::FlushPages(out, audio);

    ogg_stream_clear(&video);
    ogg_stream_clear(&audio);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

} // namespace introvideo
