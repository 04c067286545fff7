#pragma once
#include "core/Array.h"
#include "sound/RiffWave.h"

#include <cstdint>

// Converts compressed sound to 16-bit PCM in one pass (IMA ADPCM, Microsoft
// ADPCM, extensible PCM). The destination must be 16-bit PCM with the
// source's rate and channels. On failure the destination is left empty.
bool AcmConvert(ARRAY<uint8_t>& destination, const WaveFormatRecord& source, const WAVEFORMATEX& target,
                const ARRAY<uint8_t>& data);
