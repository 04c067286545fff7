/*
 * Loads numbered images as frames of signed bytes and blends two neighbouring frames at a given
 * phase. SetHeightPhase picks the frames and weights once, and any number of cells can then be
 * sampled with that blend. The blend points into the sequence's frames, so it must not be used
 * after they are changed or freed.
 */
#include "water/HeightSequence.h"

#include "core/Logger.h"
#include "core/NumberPattern.h"
#include "water/WaterTextures.h"

#include <cmath>

namespace heightsequence {

constexpr const char* kHeightSequenceLogSource = "OBJECTS\\ENVIRONMENT\\WaterObject";

} // namespace heightsequence

std::unique_ptr<HeightSequence> LoadHeightSequence(const StringA& sPattern)
{
    auto pSeq = std::make_unique<HeightSequence>();
    // The result is never null: a refused pattern gives a sequence without frames.
    if (!CheckNumberPattern(sPattern.c_str(), "height sequence"))
        return pSeq;
    for (int n = 0;; ++n) {
        StringA sName;
        FormatNumberPattern(sPattern.c_str(), n, sName, "height sequence");
        WaterTexels texels;
        if (!ReadWaterTexels(sName, texels))
            break;
        // One size has to hold for all frames, because a single cell offset is used in both frames
        // of a blend.
        if (n > 0 && (texels.dwWidth != pSeq->dwWidth || texels.dwHeight != pSeq->dwHeight)) {
            Logger::Instance().Log(Logger::Error, heightsequence::kHeightSequenceLogSource, __LINE__,
                                   "Height map '%s' is %ux%u, not %ux%u like the frames before it: the sequence "
                                   "ends at %d frames",
                                   sName.c_str(), texels.dwWidth, texels.dwHeight, pSeq->dwWidth, pSeq->dwHeight, n);
            break;
        }
        pSeq->dwWidth = texels.dwWidth;
        pSeq->dwHeight = texels.dwHeight;
        ARRAY<int8_t>& frame = *pSeq->aFrames.AddNew();
        const size_t cells = size_t(texels.dwWidth) * texels.dwHeight;
        frame.SetSize(uint32_t(cells * HeightSequence::kCellBytes), false);
        for (size_t i = 0; i < cells; ++i) {
            // The bytes are blue, green, red, alpha. Subtracting 128 moves 0..255 to -128..127, so
            // 128 becomes 0.
            const uint8_t* pTexel = &texels.bgra[i * 4];
            frame[uint32_t(i * 3 + HeightSequence::kSlopeX)] = int8_t(int(pTexel[2]) - 128);
            frame[uint32_t(i * 3 + HeightSequence::kSlopeZ)] = int8_t(int(pTexel[1]) - 128);
            frame[uint32_t(i * 3 + HeightSequence::kHeight)] = int8_t(int(pTexel[3]) - 128);
        }
    }
    return pSeq;
}

void SetHeightPhase(HeightBlend& blend, const HeightSequence& seq, double phase, float fAmplitude)
{
    const uint32_t n = seq.GetFrameCount();
    if (n == 0) {
        blend = HeightBlend();
        return;
    }
    // fmod keeps the sign: a phase of -0.25 stays -0.25 and becomes 0.75 below.
    double f = std::isfinite(phase) ? std::fmod(phase, 1.0) : 0.0;
    if (f < 0.0)
        f += 1.0;
    const double p = f * n;
    uint32_t i = uint32_t(p);
    // A tiny negative phase can round up to f = 1 and p = n. The last frame with t = 1 then puts
    // all the weight on frame 0, which matches phase 0.
    if (i >= n)
        i = n - 1;
    const float t = float(p - i);
    // With 8 frames, phase 1.3 gives p = 2.4: frames 2 and 3, t = 0.4, step B 12 (from 12.8) and
    // step A 20.
    blend.nStepB = int32_t(t * 32.0f);
    blend.nStepA = 32 - blend.nStepB;
    blend.fWeightB = t * fAmplitude * (1.0f / 128.0f);
    blend.fWeightA = (1.0f - t) * fAmplitude * (1.0f / 128.0f);
    blend.pFrameA = seq.aFrames[i].GetData();
    // The last frame blends into the first; a single frame blends with itself.
    blend.pFrameB = seq.aFrames[(i + 1) % n].GetData();
}

HeightCellFixed SampleHeightCellFixed(const HeightSequence& seq, const HeightBlend& blend, int32_t ix,
                                      int32_t iz) noexcept
{
    HeightCellFixed out;
    if (!blend.pFrameA || seq.dwWidth == 0 || seq.dwHeight == 0)
        return out;
    const size_t cell = heightsequence::CellOffset(seq, ix, iz);
    auto channel = [&](uint32_t c) {
        // The steps sum to 32, so the result lies within -4096..4064 and fits 16 bits. Bytes 10 in
        // A and 20 in B at steps 20 and 12 give 200 + 240 = 440, which is 13.75 times 32.
        return int16_t(blend.pFrameB[cell + c] * blend.nStepB + blend.pFrameA[cell + c] * blend.nStepA);
    };
    out.nHeight = channel(HeightSequence::kHeight);
    out.nSlopeX = channel(HeightSequence::kSlopeX);
    out.nSlopeZ = channel(HeightSequence::kSlopeZ);
    return out;
}
