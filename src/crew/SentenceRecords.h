#pragma once
// The parts of a spoken line: the voice recording, the words and phonemes
// with their times, the animation tracks of mouth, gestures, head and eyes,
// and the expression changes. Each is a record of the chunk format of
// sentence files; the same Transfer reads, writes and measures it.
#include "scene/VQStruct.h"

#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

// The voice's sound file and what the extractor measured of it.
struct SOUND_FILE_INFO : VQStruct {
    void Transfer(VQArchive& ar) override;

    StringA m_sFile;
    int32_t m_nValue2 = 0;
    int32_t m_nValue3 = 0;
    float m_fDuration = 0.0f;
    int32_t m_nValue5 = 0;
    int32_t m_nValue6 = 0;
    float m_fValue7 = 0.0f;
    int32_t m_nQuality = 0;
    int32_t m_nValue9 = 0;
};

struct WORD_KEY : VQStruct {
    void Transfer(VQArchive& ar) override;

    StringA m_sWord;
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
};

// A plain 12-byte element: the phoneme's number in the phoneme table.
struct PHONEME_KEY {
    uint32_t m_nPhoneme = 0;
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
};
static_assert(sizeof(PHONEME_KEY) == 12);

struct MORF_KEY {
    float fTime = 0.0f;
    float fValue = 0.0f;
};
static_assert(sizeof(MORF_KEY) == 8);

// The weight of one key pose of the mouth or gesture animation over time.
struct MORF_TRACK : VQStruct {
    void Transfer(VQArchive& ar) override;
    // The value at t: linear between the keys around it, the first key's
    // value before them and the last one's after. The cursor remembers the
    // key found, so steadily rising times cost constant work.
    float Evaluate(float t);

    uint32_t m_nKey = 0;
    ARRAY<MORF_KEY> m_keys;
    uint32_t m_nCursor = 0;
};

struct EXPR_KEY {
    float fTime = 0.0f;
    int32_t nExpression = 0;
};
static_assert(sizeof(EXPR_KEY) == 8);

// From each key's time on the face moves to that key's expression.
struct EXPR_TRACK : VQStruct {
    void Transfer(VQArchive& ar) override;

    uint32_t m_dwWord = 0;
    ARRAY<EXPR_KEY> m_keys;
};

struct ANGLE_KEY {
    float3 vcValue;
    float fTime = 0.0f;
};
static_assert(sizeof(ANGLE_KEY) == 16);

// Three angles over time (head: yaw, pitch, roll; eyes: yaw, pitch).
struct ANGLE_TRACK : VQStruct {
    void Transfer(VQArchive& ar) override;
    float3 Evaluate(float t);

    ARRAY<ANGLE_KEY> m_keys;
    uint32_t m_nCursor = 0;
};

// Entries the extractor may attach; kept and copied, never played.
struct ANIMATION_SCRIPT : VQStruct {
    void Transfer(VQArchive& ar) override;

    StringA m_sName;
    int32_t m_nValue = 0;
    float m_fValue = 0.0f;
};

inline constexpr uint32_t kPhonemeCount = 41;
// The name of a phoneme number ("<sil>" for 40); empty past the table.
StringA GetPhonemeName(uint32_t nPhoneme);
