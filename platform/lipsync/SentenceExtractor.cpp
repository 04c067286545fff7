/*
 * Builds a timed sentence from a recording's length and its text. Extract reads the length from
 * the WAVE header, splits the text at white space and has TimeWords lay out words, phonemes, mouth
 * keys and head nods over that span. PhonemesOfWord supplies the phonemes from a spelling table,
 * and AddMouthKeys turns each into one key per mouth track. The extractor keeps no state between
 * calls; the caller hands each sentence back through FreeSentence.
 */
#include "platform/lipsync/SentenceExtractor.h"

#include "platform/audio/RiffReader.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>

namespace lipsync {

namespace {

using audio::FourCC;
using audio::RiffChunk;
using audio::RiffReader;

constexpr int32_t kQuality = 100;

struct Letters {
    const char* spelling;
    uint32_t phoneme;
};

// Two-letter sounds are matched before single letters.
const Letters kLetters[] = {
    {"sh", 17}, {"ch", 39}, {"th", 21}, {"ng", 26}, {"ee", 0}, {"oo", 13}, {"ou", 6}, {"ai", 3}, {"oi", 10},
    {"a", 4},   {"b", 32},  {"c", 38},  {"d", 33},  {"e", 2},  {"f", 20},  {"g", 35}, {"h", 31}, {"i", 1},
    {"j", 34},  {"k", 38},  {"l", 27},  {"m", 24},  {"n", 25}, {"o", 9},   {"p", 36}, {"q", 38}, {"r", 28},
    {"s", 16},  {"t", 37},  {"u", 8},   {"v", 22},  {"w", 29}, {"x", 38},  {"y", 30}, {"z", 18},
};

// The vowels in kLetters all have numbers from 0 to 13, and its consonants start at 16.
bool IsVowel(uint32_t phoneme) { return phoneme <= 15; }
// The sounds m, b and p, for which the mouth must be shut.
bool ClosesLips(uint32_t phoneme) { return phoneme == 24 || phoneme == 32 || phoneme == 36; }
// The sounds ee, i, e, ai, s and z.
bool Widens(uint32_t phoneme)
{
    return phoneme == 0 || phoneme == 1 || phoneme == 2 || phoneme == 3 || phoneme == 16 || phoneme == 18;
}

// The length of a RIFF/WAVE recording in seconds; false when it is none.
bool RecordingLength(const std::string& path, float& seconds)
{
    RiffReader file;
    if (!file.OpenFile(path))
        return false;
    RiffChunk riff, fmt, data;
    if (!file.Descend(riff, nullptr, RiffReader::Find::Riff, FourCC('W', 'A', 'V', 'E'))
        || !file.Descend(fmt, &riff, RiffReader::Find::Chunk, FourCC('f', 'm', 't', ' ')) || fmt.size < 16)
        return false;
    // The first 16 bytes of the format chunk include the average byte rate at offset 8, which is
    // the only field used.
    uint8_t head[16];
    if (file.Read(head, sizeof head) != sizeof head)
        return false;
    uint32_t bytesPerSecond = 0;
    std::memcpy(&bytesPerSecond, head + 8, 4);
    // A zero rate would divide by zero below. Seeking back to the RIFF chunk's data makes the
    // search for the data chunk start over instead of going on from inside the format chunk.
    if (bytesPerSecond == 0 || !file.Seek(riff.dataOffset)
        || !file.Descend(data, &riff, RiffReader::Find::Chunk, FourCC('d', 'a', 't', 'a')))
        return false;
    // For example, 176400 bytes of sound at 88200 bytes per second last 2 seconds.
    seconds = float(double(data.size) / bytesPerSecond);
    return true;
}

// Runs of white space count as one separator, and punctuation stays attached to its word.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Puts one key in each track at the middle of the phoneme, so the mouth passes from shape to shape
// between the middles. A vowel from 1.0 to 1.2 s gives an open key of 1.0 at 1.1 s. Both tracks
// must already exist, open first and wide second.
void AddMouthKeys(ExtractedSentence& s, const Phoneme& p)
{
    const float middle = 0.5f * (p.start + p.end);
    const float open = IsVowel(p.number) ? 1.0f : ClosesLips(p.number) ? 0.0f : 0.3f;
    s.mouth[0].keys.push_back({middle, open});
    s.mouth[1].keys.push_back({middle, Widens(p.number) ? 0.8f : 0.0f});
}

void TimeWords(ExtractedSentence& s, const std::vector<std::string>& words)
{
    s.mouth = {MouthTrack{kMouthOpenKey, {{0.0f, 0.0f}}}, MouthTrack{kMouthWideKey, {{0.0f, 0.0f}}}};
    // With 4 words in 3 seconds each gets 0.75 s, and the third runs from 1.5 to 2.25. Without
    // words the tracks hold only their closed keys at the start and the end.
    const float share = words.empty() ? 0.0f : s.duration / float(words.size());
    for (size_t w = 0; w < words.size(); ++w) {
        const float start = share * float(w);
        s.words.push_back({words[w], start, start + share});
        // A nod on every word, alternately down and up.
        s.head.push_back({{0.0f, (w % 2) ? -1.0f : 1.0f, 0.0f}, start});
        std::vector<uint32_t> phonemes = PhonemesOfWord(words[w]);
        // A word without letters, such as "42", has no phonemes. One silence fills its time and
        // keeps the division below from dividing by zero.
        if (phonemes.empty())
            phonemes.push_back(kSilence);
        // "ship" splits into sh, i and p, so a 0.75 s word gives each of them 0.25 s.
        const float step = share / float(phonemes.size());
        for (size_t i = 0; i < phonemes.size(); ++i) {
            const Phoneme p{phonemes[i], start + step * float(i), start + step * float(i + 1)};
            s.phonemes.push_back(p);
            AddMouthKeys(s, p);
        }
    }
    // Added after all phoneme keys, which keeps each track in time order and ends it with the
    // mouth closed.
    for (MouthTrack& track : s.mouth)
        track.keys.push_back({s.duration, 0.0f});
    s.head.push_back({{0.0f, 0.0f, 0.0f}, s.duration});
    s.eyes.push_back({{0.0f, 0.0f, 0.0f}, 0.0f});
}

class EvenExtractor final : public IExtractor {
public:
    // The object deletes itself, so it must have been made with new, as CreateInterface does.
    void Release() override { delete this; }

    ExtractedSentence* Extract(const std::string& soundPath, const std::string& text, std::string& outText,
                               int32_t& status) override
    {
        float seconds = 0.0f;
        if (!RecordingLength(soundPath, seconds) || !std::isfinite(seconds)) {
            status = kUnreadableSound;
            return nullptr;
        }
        auto* pSentence = new (std::nothrow) ExtractedSentence();
        if (!pSentence) {
            status = kUnreadableSound;
            return nullptr;
        }
        pSentence->soundFile = soundPath;
        pSentence->soundDuration = seconds;
        pSentence->quality = kQuality;
        pSentence->duration = seconds;
        const std::vector<std::string> words = SplitWords(text);
        TimeWords(*pSentence, words);
        // The text is rebuilt from the words, so it matches the timing with single spaces between
        // them, whatever spacing came in.
        outText.clear();
        for (const std::string& word : words)
            outText += (outText.empty() ? "" : " ") + word;
        pSentence->text = outText;
        status = kExtracted;
        return pSentence;
    }

    void FreeSentence(ExtractedSentence** ppSentence) override
    {
        if (!ppSentence)
            return;
        // Deleting null does nothing, so a second call with the same, now cleared, pointer has no
        // effect.
        delete *ppSentence;
        *ppSentence = nullptr;
    }
};

} // namespace

IExtractor* CreateInterface() { return new (std::nothrow) EvenExtractor(); }

std::vector<uint32_t> PhonemesOfWord(const std::string& word)
{
    std::string lower;
    // Anything but letters is dropped before matching, so "don't" is matched as "dont".
    for (char c : word)
        if (std::isalpha(static_cast<unsigned char>(c)))
            lower += char(std::tolower(static_cast<unsigned char>(c)));
    std::vector<uint32_t> out;
    for (size_t at = 0; at < lower.size();) {
        size_t taken = 1;
        for (const Letters& l : kLetters) {
            const size_t n = std::strlen(l.spelling);
            // The first match wins, which is why the table lists pairs first. "think" becomes th,
            // i, n, k, or 21, 1, 25, 38. At the last letter compare sees a shorter piece, so no
            // pair can match past the end.
            if (lower.compare(at, n, l.spelling) == 0) {
                out.push_back(l.phoneme);
                taken = n;
                break;
            }
        }
        at += taken;
    }
    return out;
}

} // namespace lipsync
