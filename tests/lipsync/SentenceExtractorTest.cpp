// The extractor times words evenly over a recording and phonemes evenly
// over each word; a file that is no recording gives no sentence.
#include "platform/lipsync/SentenceExtractor.h"

#include "platform/audio/WaveFormat.h"
#include "platform/audio/WaveWriter.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A silent 16-bit mono recording of the length at 8 kHz.
std::string WriteSilence(const testsupport::TempDir& dir, const char* pszName, float fSeconds)
{
    // Two bytes per sample: 2 seconds are 16000 samples or 32000 bytes. Zero is silence in signed
    // 16-bit sound.
    const std::vector<uint8_t> samples(size_t(fSeconds * 8000.0f) * 2, 0);
    const std::string path = (dir.path() / pszName).string();
    EXPECT_TRUE(audio::WriteWaveFile(path, audio::PcmFormat(1, 8000), {}, samples.data(), samples.size()));
    return path;
}

// Releases the extractor even when an ASSERT leaves the test early. Sentences are freed through
// the extractor, so that has to happen before this object goes out of scope.
struct Extractor {
    Extractor() : p(lipsync::CreateInterface()) {}
    ~Extractor() { p->Release(); }
    lipsync::IExtractor* p;
};

TEST(SentenceExtractor, ThreeWordsShareTwoSecondsEvenly)
{
    testsupport::TempDir dir;
    const std::string path = WriteSilence(dir, "line.wav", 2.0f);
    Extractor extractor;
    std::string out;
    int32_t status = 0;
    // Runs of spaces and tabs separate words, and the text handed back has single spaces and none
    // at the ends.
    lipsync::ExtractedSentence* p = extractor.p->Extract(path, "  Enemy  ship\tahead ", out, status);
    ASSERT_EQ(status, lipsync::kExtracted);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(out, "Enemy ship ahead");
    EXPECT_FLOAT_EQ(p->duration, 2.0f);
    EXPECT_FLOAT_EQ(p->soundDuration, 2.0f);
    EXPECT_EQ(p->soundFile, path);
    ASSERT_EQ(p->words.size(), 3u);
    for (size_t w = 0; w < 3; ++w) {
        // Word w covers 2w/3 to 2(w+1)/3 seconds, so "ship" lasts from about 0.667 to 1.333.
        EXPECT_NEAR(p->words[w].start, 2.0f * float(w) / 3.0f, 1e-5f) << w;
        EXPECT_NEAR(p->words[w].end, 2.0f * float(w + 1) / 3.0f, 1e-5f) << w;
    }
    // "ship": sh, i, p over the second word's two thirds of a second.
    std::vector<const lipsync::Phoneme*> ship;
    // Phonemes are not linked to words, so those of "ship" are picked by time. The small tolerance
    // absorbs rounding where neighbouring words meet.
    for (const lipsync::Phoneme& ph : p->phonemes)
        if (ph.start >= p->words[1].start - 1e-6f && ph.end <= p->words[1].end + 1e-6f)
            ship.push_back(&ph);
    ASSERT_EQ(ship.size(), 3u);
    // "sh" is one phoneme, so the word has three, each lasting a third of 2/3 second, or 2/9.
    const uint32_t expected[] = {17, 1, 36};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ship[i]->number, expected[i]);
        EXPECT_NEAR(ship[i]->end - ship[i]->start, 2.0f / 9.0f, 1e-5f);
    }
    // Phonemes follow each other without gaps, and the mouth opens on vowels.
    for (size_t i = 1; i < p->phonemes.size(); ++i)
        EXPECT_NEAR(p->phonemes[i].start, p->phonemes[i - 1].end, 1e-5f);
    ASSERT_EQ(p->mouth.size(), 2u);
    EXPECT_EQ(p->mouth[0].key, lipsync::kMouthOpenKey);
    float opened = 0.0f;
    // The mouth must open fully at some key, and the track's last key must lie at the end of the
    // recording.
    for (const lipsync::TrackKey& key : p->mouth[0].keys)
        opened = std::max(opened, key.value);
    EXPECT_FLOAT_EQ(opened, 1.0f);
    EXPECT_FLOAT_EQ(p->mouth[0].keys.back().time, 2.0f);
    // FreeSentence takes the pointer's address and sets it to null, so the freed sentence cannot
    // be reached through it.
    extractor.p->FreeSentence(&p);
    EXPECT_EQ(p, nullptr);
}

TEST(SentenceExtractor, FilesThatAreNoRecordingGiveNoSentence)
{
    testsupport::TempDir dir;
    // The last case is a bare 12-byte RIFF header without any chunks; its length is given because
    // it contains zero bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.wav", "not a recording at all"},
        {"empty.wav", ""},
        {"nofmt.wav", std::string("RIFF\x04\x00\x00\x00WAVE", 12)},
    };
    Extractor extractor;
    for (const auto& c : cases) {
        const std::string path = dir.write(c.name, c.bytes).string();
        std::string out = "kept";
        int32_t status = 0;
        EXPECT_EQ(extractor.p->Extract(path, "a word", out, status), nullptr) << c.name;
        EXPECT_EQ(status, lipsync::kUnreadableSound) << c.name;
    }
    std::string out;
    int32_t status = 0;
    EXPECT_EQ(extractor.p->Extract((dir.path() / "missing.wav").string(), "x", out, status), nullptr);
    EXPECT_EQ(status, lipsync::kUnreadableSound);
    // Freeing a null address must do nothing, so callers need no check after a failed extraction.
    extractor.p->FreeSentence(nullptr);
}

TEST(SentenceExtractor, LettersBecomePhonemes)
{
    // Letter pairs such as "sh", "th", "ng" and "oo" each become one phoneme: "Thing!" gives 21,
    // 1, 26. Upper case does not matter, and punctuation and digits give nothing.
    const struct {
        const char* word;
        std::vector<uint32_t> phonemes;
    } cases[] = {
        {"ship", {17, 1, 36}},
        {"Thing!", {21, 1, 26}},
        {"moon", {24, 13, 25}},
        {"42", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lipsync::PhonemesOfWord(c.word), c.phonemes) << c.word;
}

TEST(SentenceExtractor, AWordlessLineIsSilence)
{
    testsupport::TempDir dir;
    const std::string path = WriteSilence(dir, "quiet.wav", 0.5f);
    Extractor extractor;
    std::string out = "x";
    int32_t status = 0;
    lipsync::ExtractedSentence* p = extractor.p->Extract(path, " 42 ", out, status);
    // Digits alone have no phonemes, but the call still succeeds: one silence fills the whole half
    // second.
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->phonemes.size(), 1u);
    EXPECT_EQ(p->phonemes[0].number, lipsync::kSilence);
    EXPECT_FLOAT_EQ(p->phonemes[0].end, 0.5f);
    extractor.p->FreeSentence(&p);
    // Empty text also gives a sentence, just one without words, and out must come back empty.
    p = extractor.p->Extract(path, "", out, status);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->words.empty());
    EXPECT_EQ(out, "");
    extractor.p->FreeSentence(&p);
}

} // namespace
