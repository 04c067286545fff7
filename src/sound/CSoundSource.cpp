/*
 * Picks a sound source class by file extension and opens it, and works out how long a block of PCM
 * lasts.
 */
#include "sound/CSoundSource.h"

#include "sound/CSoundSourceMemoryOGG.h"
#include "sound/CSoundSourceOGG.h"
#include "sound/CSoundSourceOGGVideo.h"
#include "sound/CSoundSourceWAV.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace {

// Compares exactly four characters, so pszExtension must be four long, dot included, and in lower
// case.
bool EndsWithNoCase(const StringA& sName, const char* pszExtension)
{
    const uint32_t length = sName.GetLength();
    if (length < 4)
        return false;
    for (uint32_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(sName[length - 4 + i])) != pszExtension[i])
            return false;
    return true;
}

} // namespace

CSoundSource* CreateSoundSource(const StringA& sName)
{
    // Frees the source if Open fails; on success release() passes ownership to the caller.
    std::unique_ptr<CSoundSource> source;
    StringA sOpenName = sName;
    if (EndsWithNoCase(sName, ".wav")) {
        source = std::make_unique<CSoundSourceWAV>();
    } else if (EndsWithNoCase(sName, ".ogm")) {
        source = std::make_unique<CSoundSourceOGG>();
    } else if (EndsWithNoCase(sName, ".ogg")) {
        source = std::make_unique<CSoundSourceMemoryOGG>();
    } else if (EndsWithNoCase(sName, ".ptv")) {
        source = std::make_unique<CSoundSourceOGGVideo>();
        // The name is cut at its first dot, so "12.ptv" opens as "12". The matched ending
        // guarantees that there is one.
        const char* dot = std::strchr(sName.c_str(), '.');
        sOpenName = StringA(sName.c_str(), static_cast<uint32_t>(dot - sName.c_str()));
    } else {
        return nullptr;
    }
    if (!source->Open(sOpenName))
        return nullptr;
    return source.release();
}

double PcmDuration(uint32_t size, const WAVEFORMATEX& format)
{
    // Bytes per second: 16-bit stereo at 44100 Hz gives 2 * 88200 = 176400, so 352800 bytes last 2
    // seconds.
    const uint32_t divisor = format.nChannels * (format.wBitsPerSample * format.nSamplesPerSec / 8u);
    if (divisor == 0)
        return 0.0;
    return static_cast<double>(size) / static_cast<double>(divisor);
}
