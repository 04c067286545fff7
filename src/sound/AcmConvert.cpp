/*
 * Checks that the target differs from the source only in sample encoding, then decodes the whole
 * block and copies it out.
 */
#include "sound/AcmConvert.h"

#include "platform/audio/AudioConverter.h"

#include <cstring>
#include <vector>

bool AcmConvert(ARRAY<uint8_t>& destination, const WaveFormatRecord& source, const WAVEFORMATEX& target,
                const ARRAY<uint8_t>& data)
{
    destination.SetSize(0, false);
    if (target.wFormatTag != audio::kFormatPcm || target.wBitsPerSample != 16 ||
        target.nChannels != source.format.nChannels || target.nSamplesPerSec != source.format.nSamplesPerSec)
        return false;
    // Decoding into a temporary keeps partial output of a failed conversion out of the
    // destination.
    std::vector<uint8_t> pcm;
    if (!audio::ConvertToPcm16(source.format, source.extra, data.GetData(), data.GetSize(), pcm))
        return false;
    destination.SetSize(static_cast<uint32_t>(pcm.size()), false);
    if (!pcm.empty())
        std::memcpy(destination.GetData(), pcm.data(), pcm.size());
    return true;
}
