#pragma once
#include "platform/audio/WaveFormat.h"

// The wave-format record every sound source reports and every device buffer
// is made with.
using WAVEFORMATEX = audio::WaveFormat;
