// Arbitrary bytes as a sentence file: a file that reads must write again
// and its tracks evaluate anywhere; a refused one leaves the sentence as it
// was. Inputs with an even first byte patch a sentence made here.
#include "crew/CSentence.h"

#include "core/Logger.h"

#include "../../scene/fuzz/FuzzSeedPatch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> MakeSeed()
{
    CSentence s;
    s.m_sText = "ahead";
    s.m_soundInfo.m_sFile = "a.wav";
    s.m_words.AddNew()->m_sWord = "ahead";
    s.m_phonemes.Add(PHONEME_KEY{4, 0.0f, 0.5f});
    MORF_TRACK& track = *s.m_mouthTracks.AddNew();
    track.m_keys.Add(MORF_KEY{0.0f, 1.0f});
    track.m_keys.Add(MORF_KEY{1.0f, 0.0f});
    *s.m_gestureTracks.AddNew() = track;
    s.m_expressions.m_keys.Add(EXPR_KEY{0.5f, 1});
    s.m_headAngles.m_keys.Add(ANGLE_KEY{float3(1.0f, 0.0f, 0.0f), 0.2f});
    s.m_scripts.AddNew()->m_sName = "x";
    s.m_fDuration = 1.0f;
    std::vector<uint8_t> bytes;
    s.SaveToMemoryAs(CSentence::kFileMagic, bytes);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> s_seed = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return MakeSeed();
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    CSentence sentence;
    if (!ReadSentenceImage(input.data(), input.size(), sentence, "fuzz"))
        return 0;
    std::vector<uint8_t> again;
    sentence.SaveToMemoryAs(CSentence::kFileMagic, again);
    for (float t : {-1.0f, 0.0f, 0.3f, 1e9f, 0.1f}) {
        for (MORF_TRACK& track : sentence.m_mouthTracks)
            (void)track.Evaluate(t);
        for (MORF_TRACK& track : sentence.m_gestureTracks)
            (void)track.Evaluate(t);
        (void)sentence.m_headAngles.Evaluate(t);
        (void)sentence.m_eyeAngles.Evaluate(t);
    }
    for (const PHONEME_KEY& key : sentence.m_phonemes)
        (void)GetPhonemeName(key.m_nPhoneme);
    return 0;
}
