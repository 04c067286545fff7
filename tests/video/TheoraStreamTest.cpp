/*
 * Checks the Theora decoder against videos from the introvideo writer, whose options also predict
 * where the bar stands in each picture. DecodeAndCheck plays an opened stream to its end and
 * compares colours at a few points, and the tests compare the count it returns with the number
 * encoded. The failure tests cut encoded bytes short or drop whole Ogg pages, found with
 * ListPages, and look at what still opens and plays.
 */
#include "platform/video/TheoraStream.h"

#include "VideoFixture.h"

#include "TempDir.h"

#include <vector>

namespace {

using introvideo::Options;
using video::TheoraStream;
using video::VideoFrame;

// Decodes every picture, checking the bar's place in each.
int DecodeAndCheck(TheoraStream& stream, const Options& options) {
    VideoFrame frame;
    int count = 0;
    const int barHalf = introvideo::BarWidth(options) / 2;
    while (stream.NextFrame(frame)) {
        EXPECT_EQ(frame.width, options.width);
        EXPECT_EQ(frame.height, options.height);
        // Surplus pictures have no predicted bar place, so they are only counted; the caller's
        // comparison of the count then fails.
        if (count < options.frames) {
            const int barX = introvideo::BarX(options, count);
            // Middle of the bar, and the sea on the far side from it.
            const int seaX = barX > options.width / 2 ? 1 : options.width - 2;
            // Samples the rows next to the top and bottom edges and the middle one, for a height
            // of 48 rows 1, 24 and 46, so a picture cropped or shifted vertically shows up.
            for (const int y : {1, options.height / 2, options.height - 2}) {
                videotest::ExpectColour(frame, barX + barHalf, y, introvideo::kBarColour);
                videotest::ExpectColour(frame, seaX, y, introvideo::kSeaColour);
            }
        }
        ++count;
    }
    // NextFrame returns false both at the end and on failure; an empty error tells that this was
    // the end.
    EXPECT_EQ(stream.Error(), "");
    return count;
}

TEST(TheoraStream, DecodesTheBuiltIntroVideoWithItsSoundTrack) {
    TheoraStream stream;
    ASSERT_TRUE(stream.OpenFile(videotest::BuiltIntroVideo())) << stream.Error();
    // The built file is expected to have been written with the default options, so changing those
    // defaults without rebuilding the game data breaks this test.
    const Options options;
    EXPECT_EQ(stream.Width(), options.width);
    EXPECT_EQ(stream.Height(), options.height);
    EXPECT_DOUBLE_EQ(stream.FrameDuration(), 1.0 / options.fps);
    EXPECT_TRUE(stream.HasAudio());
    EXPECT_EQ(DecodeAndCheck(stream, options), options.frames);
    // Two seconds of sound at 22050 Hz were decoded alongside, and dropped.
    EXPECT_NEAR(static_cast<double>(stream.AudioSamples()), 2.0 * 22050, 2048);
}

TEST(TheoraStream, PixelFormatsAndPictureSizes) {
    // Theora codes whole 16x16 blocks, so 50x30 is stored as 64x32 and 33x17 as 48x32. The odd
    // size also makes halved chroma planes round, and the checks near the edges catch a wrong crop
    // offset.
    const std::vector<Options> cases = {
        {.width = 64, .height = 48, .frames = 5, .fps = 10, .pixelFormat = 0, .audio = false},
        {.width = 64, .height = 48, .frames = 5, .fps = 10, .pixelFormat = 2, .audio = false},
        {.width = 64, .height = 48, .frames = 5, .fps = 10, .pixelFormat = 3, .audio = true},
        // Sizes that are not multiples of 16 are cropped from a padded frame.
        {.width = 50, .height = 30, .frames = 4, .fps = 30, .pixelFormat = 0, .audio = false},
        {.width = 33, .height = 17, .frames = 3, .fps = 15, .pixelFormat = 3, .audio = false},
    };
    for (const Options& options : cases) {
        SCOPED_TRACE(std::to_string(options.width) + "x" + std::to_string(options.height) + " format " +
                     std::to_string(options.pixelFormat));
        const std::vector<uint8_t> bytes = introvideo::Encode(options);
        ASSERT_FALSE(bytes.empty());
        TheoraStream stream;
        ASSERT_TRUE(stream.OpenMemory(bytes.data(), bytes.size())) << stream.Error();
        EXPECT_EQ(stream.HasAudio(), options.audio);
        EXPECT_EQ(DecodeAndCheck(stream, options), options.frames);
    }
}

TEST(TheoraStream, TruncatedStreamsFailOrEndEarly) {
    // A second of pictures spans two pages.
    const Options options{.width = 160, .height = 120, .frames = 24, .fps = 24, .audio = true};
    const std::vector<uint8_t> bytes = introvideo::Encode(options);
    // Makes sure that every cut below really shortens the file. The fixed part of an Ogg page
    // header is 27 bytes, so the cuts include an empty input, the bare "OggS" mark and a header
    // without its segment table.
    ASSERT_GT(bytes.size(), 200u);
    // Cut inside the headers: nothing to play.
    for (const size_t cut : {size_t{0}, size_t{4}, size_t{27}, size_t{60}, size_t{150}}) {
        SCOPED_TRACE(cut);
        TheoraStream stream;
        EXPECT_FALSE(stream.OpenMemory(bytes.data(), cut));
        EXPECT_NE(stream.Error(), "");
        VideoFrame frame;
        // Asking for a picture after a failed open is allowed and yields none.
        EXPECT_FALSE(stream.NextFrame(frame));
    }
    // Cut inside the last page of pictures: what is whole plays, then the stream ends.
    size_t lastVideoPage = 0;
    // Pages come in file order, so the last match stays: the start of the final page of stream 1,
    // which carries the pictures.
    for (const videotest::PageSpan& page : videotest::ListPages(bytes))
        if (page.serial == 1)
            lastVideoPage = page.at;
    TheoraStream stream;
    // Forty bytes keep the 27-byte fixed header and 13 bytes more, so the page begins but is
    // incomplete.
    ASSERT_TRUE(stream.OpenMemory(bytes.data(), lastVideoPage + 40)) << stream.Error();
    VideoFrame frame;
    int count = 0;
    while (stream.NextFrame(frame))
        ++count;
    // Pictures from the earlier page must still come out, but not all 24, which shows that the cut
    // did cost some.
    EXPECT_GT(count, 0);
    EXPECT_LT(count, options.frames);
}

TEST(TheoraStream, BrokenSoundTrackIsDroppedAndThePicturesPlay) {
    const Options options{.width = 64, .height = 48, .frames = 24, .fps = 24, .audio = true};
    const std::vector<uint8_t> bytes = introvideo::Encode(options);
    // Leave out the sound's second page, which holds its remaining headers.
    std::vector<uint8_t> broken;
    // Counts sound pages only, since the increment is reached just for serial 2. The first makes
    // it 1 and is kept, the second makes it 2 and is left out, and later ones are kept again.
    // Pages are copied whole, so their checksums still hold.
    int soundPages = 0;
    for (const videotest::PageSpan& page : videotest::ListPages(bytes))
        if (page.serial != 2 || ++soundPages != 2)
            broken.insert(broken.end(), bytes.begin() + page.at, bytes.begin() + page.at + page.length);
    // Guards the test itself: without a second sound page nothing would have been removed.
    ASSERT_LT(broken.size(), bytes.size());
    TheoraStream stream;
    ASSERT_TRUE(stream.OpenMemory(broken.data(), broken.size())) << stream.Error();
    EXPECT_FALSE(stream.HasAudio());
    EXPECT_EQ(DecodeAndCheck(stream, options), options.frames);
    // The sound pages that remain after the gap must not be decoded either.
    EXPECT_EQ(stream.AudioSamples(), 0u);
}

TEST(TheoraStream, RefusesWhatItCannotPlay) {
    testsupport::TempDir dir;
    // The width is a multiple of 16 (257 x 16), so the refusal is owed to the picture's size and
    // not to padding.
    std::vector<uint8_t> huge = introvideo::Encode({.width = 4112, .height = 16, .frames = 1, .fps = 1, .audio = false});
    ASSERT_FALSE(huge.empty());
    std::vector<uint8_t> soundOnly = introvideo::Encode({.width = 16, .height = 16, .frames = 2, .audio = true});
    // Keep the sound stream's pages only (serial number 2).
    std::vector<uint8_t> audioPages;
    for (const videotest::PageSpan& page : videotest::ListPages(soundOnly))
        if (page.serial == 2)
            audioPages.insert(audioPages.end(), soundOnly.begin() + page.at, soundOnly.begin() + page.at + page.length);
    ASSERT_FALSE(audioPages.empty());
    const std::string garbage = "RIFF\x10\0\0\0AVI LIST not an ogg file at all";

    // `reason` is a piece of the expected error text, matched anywhere in it, so the wording
    // around it may change.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"too large", huge, "too large"},
        {"sound only", audioPages, "no Theora"},
        {"another format", std::vector<uint8_t>(garbage.begin(), garbage.end()), "no Theora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraStream stream;
        EXPECT_FALSE(stream.OpenMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_NE(stream.Error().find(c.reason), std::string::npos) << stream.Error();
        // A refused stream must not be left half open.
        EXPECT_FALSE(stream.IsOpen());
    }
    // Fails before any decoding, in OpenFile itself, and therefore with a message of its own.
    TheoraStream missing;
    EXPECT_FALSE(missing.OpenFile(dir.str() + "/VIDEO/none.ogv"));
    EXPECT_NE(missing.Error().find("cannot open"), std::string::npos);
}

} // namespace
