#pragma once
// Everything a person needs to speak one recorded line: the voice's sound
// file, the words and phonemes with their times, the tracks of mouth shapes,
// gestures, head and eyes, the expression changes and the line's length.
// Stored as ".stc" files: the chunk records below the word 'c' 't' 's' 1.
#include "crew/SentenceRecords.h"

#include "core/Array.h"
#include "core/StringA.h"

#include <cstdint>

class CSentence : public VQStruct {
public:
    // 'c', 't', 's', 1 read as a little-endian word.
    static constexpr uint32_t kFileMagic = 0x01737463;
    static constexpr const char* kLogSource = "HUMAN/Sentence";

    CSentence() = default;
    CSentence(const CSentence&) = default;
    // Every field, the track cursors included.
    CSentence& operator=(const CSentence&) = default;

    void Transfer(VQArchive& ar) override;

    StringA m_sExtractorText;
    StringA m_sText;
    SOUND_FILE_INFO m_soundInfo;
    ARRAY<WORD_KEY> m_words;
    ARRAY<PHONEME_KEY> m_phonemes;
    ARRAY<MORF_TRACK> m_mouthTracks;
    ARRAY<MORF_TRACK> m_gestureTracks;
    EXPR_TRACK m_expressions;
    ANGLE_TRACK m_headAngles;
    ANGLE_TRACK m_eyeAngles;
    float m_fDuration = 0.0f;
    ARRAY<ANIMATION_SCRIPT> m_scripts;
};

// Writes the file whole or not at all; an old file stays when it fails.
bool SaveSentenceFile(const StringA& sPath, CSentence& sentence);
// Reads a file into the sentence; a field the file lacks keeps its value.
// A file that is missing, has another first word or whose chunks do not fit
// each other is refused with a logged line, and the sentence stays as it was.
bool LoadSentenceFile(const StringA& sPath, CSentence& sentence);
// The same for a file image in memory (sName names it in the log).
bool ReadSentenceImage(const uint8_t* pData, size_t nSize, CSentence& sentence, const StringA& sName);
