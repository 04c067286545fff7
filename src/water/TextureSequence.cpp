/*
 * Loads a numbered run of texture files into a frame sequence, probing the numbers upward from 0
 * and stopping at the first one that yields no file.
 */
#include "water/TextureSequence.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/NumberPattern.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <limits>

namespace texturesequence {

constexpr const char* kLogSource = "SEA\\TextureSequence";
constexpr const char* kWhat = "texture sequence";

} // namespace texturesequence

uint32_t LoadTextureSequence(TEXTURE_SEQUENCE& seq, float fPeriod, const StringA& sPattern,
                             const TextureLoadParams& params)
{
    // The period is replaced even when the checks below refuse the load; frames already in the
    // sequence stay, and new ones go behind them.
    seq.fPeriod = fPeriod;
    if (!CheckNumberPattern(sPattern.c_str(), texturesequence::kWhat))
        return 0;
    if (!g_pAPI3D) {
        Logger::Instance().Log(Logger::Error, texturesequence::kLogSource, __LINE__,
                               "Texture sequence '%s' not loaded: no graphics device", sPattern.c_str());
        return 0;
    }
    const CFileSystem& files = CFileSystem::Instance();
    uint32_t nAdded = 0;
    StringA sName;
    // The numbers stay within what the pattern can name without wrapping.
    for (int n = 0; n < std::numeric_limits<int>::max(); ++n) {
        if (!FormatNumberPattern(sPattern.c_str(), n, sName, texturesequence::kWhat))
            break;
        const StringA sFound = files.FindFile(sName, true);
        // A gap ends the series: with files 0, 1 and 3 present, two frames are added and 3 is not
        // reached.
        if (!files.IsFilePathExist(sFound, false))
            break;
        RefPtr<API3DBaseTexture> pFrame;
        g_pAPI3D->GetTexture(pFrame, sFound, params);
        // The frame is added without looking at what GetTexture delivered, so the returned count
        // is that of files found.
        seq.aFrames.Add(pFrame);
        ++nAdded;
    }
    return nAdded;
}
