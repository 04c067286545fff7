/*
 * Transfers the records of a spoken line as numbered chunks and evaluates its mouth, gesture and
 * angle tracks at a given time. Both Evaluate methods let FindKeys choose the two keys around the
 * time, starting from the track's own cursor, and Blend tell how far the time lies between them.
 * Evaluating therefore changes the track, and its keys must be in rising time order.
 */
#include "crew/SentenceRecords.h"

#include "scene/VQChunk.h"

namespace {

// The position is the phoneme's number, so the order must stay. More names than kPhonemeCount do
// not compile; fewer would leave null entries at the end.
const char* const kPhonemeNames[kPhonemeCount] = {
    "iy", "ih", "eh", "ey", "ae", "aa", "aw", "ay", "ah", "ao", "oy", "ow", "uh", "uw",
    "er", "ax", "s",  "sh", "z",  "zh", "f",  "th", "v",  "dh", "m",  "n",  "ng", "l",
    "r",  "w",  "y",  "hh", "b",  "d",  "jh", "g",  "p",  "t",  "k",  "ch", "<sil>"};

// The key pair around t found from the cursor: c the last key not later
// than t (or 0), i the first not earlier (or the last key).
template <class Key>
void FindKeys(const ARRAY<Key>& keys, float t, uint32_t& nCursor, uint32_t& i)
{
    const uint32_t n = keys.GetSize();
    // The cursor may be left over from a longer key list.
    if (nCursor >= n)
        nCursor = 0;
    uint32_t c = nCursor;
    // Steps back when the time has moved backwards since the last call.
    while (c > 0 && keys[c].fTime > t)
        --c;
    i = c;
    while (i + 1 < n && t > keys[i].fTime)
        ++i;
    // With keys at 0, 1 and 3 and t = 2, i stops at the key at 3 and c steps back to the one at 1,
    // giving a blend of 0.5.
    c = i;
    while (c > 0 && keys[c].fTime > t)
        --c;
    nCursor = c;
}

template <class Key>
float Blend(const ARRAY<Key>& keys, uint32_t c, uint32_t i, float t)
{
    const float d = keys[i].fTime - keys[c].fTime;
    // Both indices are the same key when t is on a key, before the first or after the last; the
    // gap is then 0 and must not divide.
    return d > 0.0f ? (t - keys[c].fTime) / d : 0.0f;
}

} // namespace

StringA GetPhonemeName(uint32_t nPhoneme)
{
    return nPhoneme < kPhonemeCount ? StringA(kPhonemeNames[nPhoneme]) : StringA();
}

void SOUND_FILE_INFO::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sFile, ar);
    VQChunk::TransferDword(2, m_nValue2, ar);
    VQChunk::TransferDword(3, m_nValue3, ar);
    VQChunk::TransferDword(4, m_fDuration, ar);
    VQChunk::TransferDword(5, m_nValue5, ar);
    VQChunk::TransferDword(6, m_nValue6, ar);
    VQChunk::TransferDword(7, m_fValue7, ar);
    VQChunk::TransferDword(8, m_nQuality, ar);
    VQChunk::TransferDword(9, m_nValue9, ar);
}

void WORD_KEY::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sWord, ar);
    VQChunk::TransferDword(2, m_fStart, ar);
    VQChunk::TransferDword(3, m_fEnd, ar);
}

void MORF_TRACK::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_nKey, ar);
    VQChunk::TransferArray(2, m_keys, ar);
}

float MORF_TRACK::Evaluate(float t)
{
    // Blend reads keys without a check, so an empty track has to leave here.
    if (m_keys.IsEmpty()) {
        m_nCursor = 0;
        return 0.0f;
    }
    uint32_t i = 0;
    FindKeys(m_keys, t, m_nCursor, i);
    const float s = Blend(m_keys, m_nCursor, i, t);
    return s > 0.0f ? m_keys[m_nCursor].fValue * (1.0f - s) + m_keys[i].fValue * s : m_keys[m_nCursor].fValue;
}

void EXPR_TRACK::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_dwWord, ar);
    VQChunk::TransferArray(2, m_keys, ar);
}

void ANGLE_TRACK::Transfer(VQArchive& ar) { VQChunk::TransferArray(1, m_keys, ar); }

float3 ANGLE_TRACK::Evaluate(float t)
{
    if (m_keys.IsEmpty()) {
        m_nCursor = 0;
        return {};
    }
    uint32_t i = 0;
    FindKeys(m_keys, t, m_nCursor, i);
    const float s = Blend(m_keys, m_nCursor, i, t);
    const float3& a = m_keys[m_nCursor].vcValue;
    return s > 0.0f ? a * (1.0f - s) + m_keys[i].vcValue * s : a;
}

void ANIMATION_SCRIPT::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    VQChunk::TransferDword(2, m_nValue, ar);
    VQChunk::TransferDword(3, m_fValue, ar);
}
