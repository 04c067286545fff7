// Sentence files: their exact layout, whole round trips, chunk order, the
// refusal of malformed files, and the evaluation of the animation tracks.
#include "crew/CSentence.h"

#include "scene/VQChunkCursor.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Serialises the sentence into the byte image the other tests compare, cut up and damage. A failed
// save is only recorded as a test failure, because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::vector<uint8_t> Image(CSentence& sentence)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(sentence.SaveToMemoryAs(CSentence::kFileMagic, bytes));
    return bytes;
}

// Gives the sentence content in its fields and lists. Other tests rely on these exact values: the
// two phonemes, the one word, the one expression key and the text are all checked after a read, so
// a change here has to be carried over there.
void FillSentence(CSentence& s)
{
    // The malformed-file test counts on this being one character long: its NUL is then byte 7 of
    // the chunk, after the 6-byte header and the x.
    s.m_sExtractorText = "x";
    s.m_sText = "Enemy ship ahead";
    s.m_soundInfo.m_sFile = "sounds\\speech\\enemy.wav";
    s.m_soundInfo.m_fDuration = 2.0f;
    s.m_soundInfo.m_nQuality = 7;
    WORD_KEY& word = *s.m_words.AddNew();
    word.m_sWord = "Enemy";
    word.m_fStart = 0.1f;
    word.m_fEnd = 0.6f;
    s.m_phonemes.Add(PHONEME_KEY{3, 0.1f, 0.3f});
    s.m_phonemes.Add(PHONEME_KEY{40, 0.3f, 0.6f});
    MORF_TRACK& mouth = *s.m_mouthTracks.AddNew();
    mouth.m_nKey = 4;
    // The time comes first in a MORF_KEY and the value second, while an ANGLE_KEY has its value
    // first.
    mouth.m_keys.Add(MORF_KEY{0.0f, 0.0f});
    mouth.m_keys.Add(MORF_KEY{1.0f, 0.5f});
    // A track with a key number but no keys, so the round trip also covers an empty key array
    // inside a record.
    s.m_gestureTracks.AddNew()->m_nKey = 1;
    s.m_expressions.m_keys.Add(EXPR_KEY{1.0f, 2});
    s.m_headAngles.m_keys.Add(ANGLE_KEY{float3(1.0f, 2.0f, 3.0f), 0.5f});
    s.m_eyeAngles.m_keys.Add(ANGLE_KEY{float3(4.0f, 5.0f, 0.0f), 0.5f});
    s.m_fDuration = 2.0f;
    s.m_scripts.AddNew()->m_sName = "nod";
}

// The root's direct children, each as its own byte run.
std::vector<std::vector<uint8_t>> RootChildren(const std::vector<uint8_t>& image)
{
    std::vector<std::vector<uint8_t>> children;
    // The root header takes 10 bytes: the four of the magic, a word at 4 and the payload size at
    // 6.
    size_t at = 10;
    while (at < image.size()) {
        // A chunk is a two-byte tag, a four-byte size and the payload. The stored size leaves out
        // those 6 header bytes, so they are added to reach the next chunk. Nothing is checked
        // against the end of the image, so only intact images may be passed in.
        const size_t size = 6 + VQChunkCursor::ReadDword(image.data() + at + 2);
        children.emplace_back(image.begin() + long(at), image.begin() + long(at + size));
        at += size;
    }
    return children;
}

} // namespace

TEST(SentenceFile, EmptySentenceHasItsExactSize)
{
    CSentence sentence;
    const std::vector<uint8_t> bytes = Image(sentence);
    ASSERT_EQ(bytes.size(), 235u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "cts\x01", 4));
    EXPECT_EQ(VQChunkCursor::ReadWord(bytes.data() + 4), 0);
    // The root's size does not count its own header: 235 - 10 = 225.
    EXPECT_EQ(VQChunkCursor::ReadDword(bytes.data() + 6), 225u);
}

TEST(SentenceFile, WriteReadWriteIsByteIdenticalThroughAFile)
{
    testsupport::TempDir dir;
    const StringA sFirst((dir.str() + "/first.stc").c_str());
    const StringA sSecond((dir.str() + "/second.stc").c_str());
    CSentence written;
    FillSentence(written);
    ASSERT_TRUE(SaveSentenceFile(sFirst, written));
    CSentence read;
    ASSERT_TRUE(LoadSentenceFile(sFirst, read));
    // Comparing the two files alone would miss a field the writer leaves out, since it would be
    // absent from both; these checks catch that.
    EXPECT_EQ(read.m_sText, written.m_sText);
    EXPECT_EQ(read.m_soundInfo.m_sFile, written.m_soundInfo.m_sFile);
    ASSERT_EQ(read.m_mouthTracks.GetSize(), 1u);
    EXPECT_EQ(read.m_mouthTracks[0].m_nKey, 4u);
    // Halfway between the keys (0, 0) and (1, 0.5).
    EXPECT_FLOAT_EQ(read.m_mouthTracks[0].Evaluate(0.5f), 0.25f);
    EXPECT_EQ(read.m_phonemes[1].m_nPhoneme, 40u);
    EXPECT_FLOAT_EQ(read.m_fDuration, 2.0f);
    ASSERT_TRUE(SaveSentenceFile(sSecond, read));
    EXPECT_EQ(testsupport::readFile(sFirst.c_str()), testsupport::readFile(sSecond.c_str()));
}

TEST(SentenceFile, ChunksInAnotherOrderReadTheSame)
{
    CSentence written;
    FillSentence(written);
    const std::vector<uint8_t> image = Image(written);
    std::vector<std::vector<uint8_t>> children = RootChildren(image);
    ASSERT_EQ(children.size(), 12u);
    // The root header can be kept as it is, since moving the children does not change their total
    // size.
    std::vector<uint8_t> reordered(image.begin(), image.begin() + 10);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        reordered.insert(reordered.end(), it->begin(), it->end());
    ASSERT_EQ(reordered.size(), image.size());
    // Guards against a reversal that changes nothing, which would make the test pass without
    // proving anything.
    ASSERT_NE(reordered, image);
    CSentence read;
    ASSERT_TRUE(ReadSentenceImage(reordered.data(), reordered.size(), read, "reordered"));
    // Saving puts the chunks back in the writer's own order, whatever order they were read in.
    EXPECT_EQ(Image(read), image);
}

TEST(SentenceFile, MissingFieldsAndEmptyKeyArraysKeepWhatTheSentenceHeld)
{
    CSentence empty;
    const std::vector<uint8_t> image = Image(empty);
    CSentence target;
    FillSentence(target);
    ASSERT_TRUE(ReadSentenceImage(image.data(), image.size(), target, "empty"));
    // Key arrays stored with count 0 leave the keys; record lists are resized.
    EXPECT_EQ(target.m_phonemes.GetSize(), 2u);
    EXPECT_EQ(target.m_expressions.m_keys.GetSize(), 1u);
    EXPECT_EQ(target.m_mouthTracks.GetSize(), 0u);
    // The empty text is stored as a chunk of its own, so it overwrites the old one.
    EXPECT_EQ(target.m_sText, "");
    // A root without chunks changes nothing at all.
    CSentence filled;
    FillSentence(filled);
    // The magic, a zero word and a payload size of 0.
    const uint8_t bare[10] = {'c', 't', 's', 1, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(ReadSentenceImage(bare, sizeof bare, filled, "bare"));
    EXPECT_EQ(filled.m_words.GetSize(), 1u);
    EXPECT_EQ(filled.m_sText, "Enemy ship ahead");
}

TEST(SentenceFile, MalformedFilesAreRefusedAndLeaveTheSentence)
{
    CSentence source;
    FillSentence(source);
    const std::vector<uint8_t> image = Image(source);
    const std::vector<std::vector<uint8_t>> children = RootChildren(image);
    // Offsets of the root's chunks in the image, by tag.
    auto offsetOf = [&](uint16_t tag) {
        size_t at = 10;
        for (const auto& child : children) {
            if (VQChunkCursor::ReadWord(child.data()) == tag)
                return at;
            at += child.size();
        }
        // No chunk can start at 0, as the first lies at 10, so 0 stands for a tag not found.
        return size_t(0);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto edit) {
        // Each case damages a fresh copy, so the edits do not add up.
        std::vector<uint8_t> bytes = image;
        edit(bytes);
        cases.push_back({what, std::move(bytes)});
    };
    add("another first word", [](std::vector<uint8_t>& b) { b[0] = 'x'; });
    // The root still states its full size, now 3 bytes more than there are.
    add("cut inside the root", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); });
    add("cut inside the header", [](std::vector<uint8_t>& b) { b.resize(7); });
    add("a text chunk longer than the root", [&](std::vector<uint8_t>& b) {
        VQChunkCursor::WriteDword(b.data() + offsetOf(2) + 2, 0x7FFFFFF0u);
    });
    add("a text without its NUL", [&](std::vector<uint8_t>& b) { b[offsetOf(1) + 7] = 'x'; });
    add("a word count past its records", [&](std::vector<uint8_t>& b) {
        VQChunkCursor::WriteDword(b.data() + offsetOf(4) + 6, 5);
    });
    add("a phoneme count past its bytes", [&](std::vector<uint8_t>& b) {
        // 2^30 records of any size divisible by four make a multiple of 2^32 bytes, so a byte
        // count kept in 32 bits would wrap to 0 and seem to fit.
        VQChunkCursor::WriteDword(b.data() + offsetOf(5) + 6, 0x40000000u);
    });
    add("a duration of two bytes", [&](std::vector<uint8_t>& b) {
        // Too short for a four-byte float.
        VQChunkCursor::WriteDword(b.data() + offsetOf(11) + 2, 2);
    });
    for (const Case& c : cases) {
        CSentence target;
        target.m_sText = "kept";
        target.m_fDuration = 9.0f;
        EXPECT_FALSE(ReadSentenceImage(c.bytes.data(), c.bytes.size(), target, "broken")) << c.what;
        EXPECT_EQ(target.m_sText, "kept") << c.what;
        EXPECT_EQ(target.m_fDuration, 9.0f) << c.what;
        // In the duration case the word chunk itself is intact, so this also shows that parts read
        // successfully do not reach the target when another part fails.
        EXPECT_TRUE(target.m_words.IsEmpty()) << c.what;
    }
    CSentence target;
    EXPECT_FALSE(LoadSentenceFile("no\\such\\file.stc", target));
}

TEST(SentenceFile, TracksInterpolateBetweenKeysAndHoldTheEnds)
{
    MORF_TRACK track;
    track.m_keys.Add(MORF_KEY{1.0f, 0.0f});
    track.m_keys.Add(MORF_KEY{2.0f, 1.0f});
    track.m_keys.Add(MORF_KEY{4.0f, 0.5f});
    ANGLE_TRACK angles;
    // Same times, with the value scaled by 1, 2 and -1. Interpolation is linear, so one table
    // serves both tracks, and swapped components would show.
    for (const MORF_KEY& key : track.m_keys)
        angles.m_keys.Add(ANGLE_KEY{float3(key.fValue, 2.0f * key.fValue, -key.fValue), key.fTime});
    // Rising, then falling and jumping times: the cursor must follow both ways.
    const struct {
        float t, value;
    } cases[] = {{0.0f, 0.0f},  {1.0f, 0.0f},  {1.25f, 0.25f}, {2.0f, 1.0f}, {3.0f, 0.75f},
                 {5.0f, 0.5f},  {1.5f, 0.5f},  {4.0f, 0.5f},   {0.5f, 0.0f}, {3.5f, 0.625f},
                 {1.75f, 0.75f}};
    // Both tracks live through the whole table, so each call starts from the cursor the last one
    // left. At 3.5, three quarters of the way from (2, 1) to (4, 0.5), the value is 1 - 0.75 * 0.5
    // = 0.625.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(track.Evaluate(c.t), c.value) << c.t;
        const float3 v = angles.Evaluate(c.t);
        EXPECT_FLOAT_EQ(v.x, c.value) << c.t;
        EXPECT_FLOAT_EQ(v.y, 2.0f * c.value) << c.t;
        EXPECT_FLOAT_EQ(v.z, -c.value) << c.t;
    }
    MORF_TRACK none;
    // Without keys the result is 0, even with a cursor that points at nothing.
    none.m_nCursor = 7;
    EXPECT_EQ(none.Evaluate(1.0f), 0.0f);
    // A cursor far beyond the three keys must not spoil the lookup.
    track.m_nCursor = 99;
    EXPECT_FLOAT_EQ(track.Evaluate(1.25f), 0.25f);
}

TEST(SentenceFile, PhonemeNames)
{
    EXPECT_EQ(GetPhonemeName(0), "iy");
    EXPECT_EQ(GetPhonemeName(39), "ch");
    EXPECT_EQ(GetPhonemeName(40), "<sil>");
    // The names end at 40; a number past them gives an empty name.
    EXPECT_EQ(GetPhonemeName(41), "");
}
