#pragma once
#include "core/Array.h"
#include "core/StringA.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The animated height maps of the sea, tiled over the whole sea plane. Each
// frame holds width x height cells of three signed bytes: red - 128 and
// green - 128 (the slopes the first water surface reads) and alpha - 128
// (the height).
struct HeightSequence {
    static constexpr uint32_t kCellBytes = 3;
    static constexpr uint32_t kSlopeX = 0;
    static constexpr uint32_t kSlopeZ = 1;
    static constexpr uint32_t kHeight = 2;

    ARRAY<ARRAY<int8_t>> aFrames;
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;

    uint32_t GetFrameCount() const noexcept { return aFrames.GetSize(); }
};

// Two neighbouring frames and their weights at one phase.
struct HeightBlend {
    const int8_t* pFrameA = nullptr;
    const int8_t* pFrameB = nullptr;
    float fWeightB = 0.0f;  // t * amplitude / 128
    float fWeightA = 0.0f;  // (1 - t) * amplitude / 128
    int32_t nStepB = 0;     // trunc(t * 32)
    int32_t nStepA = 0;     // 32 - step B
};

// One cell of the blended frames in fixed point: each channel is the two
// frames' bytes weighted by the steps (the weights sum to 32).
struct HeightCellFixed {
    int16_t nHeight = 0;
    int16_t nSlopeX = 0;
    int16_t nSlopeZ = 0;
};

// Frames 0, 1, 2, ... of a numbered-file pattern (the checked number
// formatter: a refused pattern loads nothing), read through the graphics API
// until a file is missing or does not load. A frame whose size differs from
// the first ends the sequence there (logged).
std::unique_ptr<HeightSequence> LoadHeightSequence(const StringA& sPattern);

// The blend at a phase (in cycles; its fractional part counts). A sequence
// without frames leaves the blend empty.
void SetHeightPhase(HeightBlend& blend, const HeightSequence& seq, double phase, float fAmplitude);

namespace heightsequence {

// Floored modulo: -1 wraps to n - 1. Power-of-two sizes (all the shipped
// frames) take the low bits, which is the same in two's complement.
inline uint32_t WrapCell(int32_t i, uint32_t n) noexcept
{
    if ((n & (n - 1)) == 0)
        return uint32_t(i) & (n - 1);
    const int64_t r = int64_t(i) % int64_t(n);
    return uint32_t(r < 0 ? r + n : r);
}

inline size_t CellOffset(const HeightSequence& seq, int32_t ix, int32_t iz) noexcept
{
    return (size_t(WrapCell(iz, seq.dwHeight)) * seq.dwWidth + WrapCell(ix, seq.dwWidth)) *
           HeightSequence::kCellBytes;
}

} // namespace heightsequence

// The blended height of a cell; cell indices wrap in both directions. 0 for
// an empty blend. Inline: every height query of the game ends here.
inline float SampleHeightCell(const HeightSequence& seq, const HeightBlend& blend, int32_t ix, int32_t iz) noexcept
{
    if (!blend.pFrameA || seq.dwWidth == 0 || seq.dwHeight == 0)
        return 0.0f;
    const size_t cell = heightsequence::CellOffset(seq, ix, iz) + HeightSequence::kHeight;
    return float(blend.pFrameB[cell]) * blend.fWeightB + float(blend.pFrameA[cell]) * blend.fWeightA;
}
HeightCellFixed SampleHeightCellFixed(const HeightSequence& seq, const HeightBlend& blend, int32_t ix,
                                      int32_t iz) noexcept;
