#pragma once
// The lip-sync extractor: turns a voice recording and the text spoken in it
// into the timing of a sentence. Ours times the words evenly over the
// recording's length and the phonemes evenly over each word, and derives
// mouth tracks from the phonemes; it does not listen to the sound itself.
#include <cstdint>
#include <string>
#include <vector>

namespace lipsync {

struct Word {
    std::string text;
    float start = 0.0f;
    float end = 0.0f;
};

// The phoneme's number in the engine's 41-entry table (40 is silence).
struct Phoneme {
    uint32_t number = 0;
    float start = 0.0f;
    float end = 0.0f;
};

struct TrackKey {
    float time = 0.0f;
    float value = 0.0f;
};

// The weight over time of one key pose of the face's mouth animation.
struct MouthTrack {
    uint32_t key = 0;
    std::vector<TrackKey> keys;
};

struct AngleKey {
    float angles[3] = {0.0f, 0.0f, 0.0f};
    float time = 0.0f;
};

// Texts are the engine's 8-bit text.
struct ExtractedSentence {
    std::string soundFile;
    float soundDuration = 0.0f;
    int32_t quality = 0;
    std::string text;
    std::vector<Word> words;
    std::vector<Phoneme> phonemes;
    std::vector<MouthTrack> mouth;
    std::vector<AngleKey> head;
    std::vector<AngleKey> eyes;
    float duration = 0.0f;
};

inline constexpr int32_t kExtracted = 1;
inline constexpr int32_t kUnreadableSound = 2;
// The mouth keys the tracks weight: the face's open and wide shapes.
inline constexpr uint32_t kMouthOpenKey = 0;
inline constexpr uint32_t kMouthWideKey = 1;
inline constexpr uint32_t kSilence = 40;

class IExtractor {
public:
    // Ends the extractor; nothing may use it afterwards.
    virtual void Release() = 0;
    // Status kExtracted with a sentence that stays the extractor's until
    // FreeSentence; any other status with none. outText gets the words as
    // they were timed.
    virtual ExtractedSentence* Extract(const std::string& soundPath, const std::string& text, std::string& outText,
                                       int32_t& status) = 0;
    // Frees a sentence Extract returned and clears the pointer.
    virtual void FreeSentence(ExtractedSentence** ppSentence) = 0;

protected:
    virtual ~IExtractor() = default;
};

// A new extractor; null when none can be made.
IExtractor* CreateInterface();

// The phonemes of one word by its letters (two-letter sounds first).
std::vector<uint32_t> PhonemesOfWord(const std::string& word);

} // namespace lipsync
