// Any text as the sound presets file: read or refused, never a crash.
#include "soundscene/CNavalSoundsPresetManager.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CNavalSoundsPresetManager presets;
    presets.LoadFromString(text.c_str());
    (void)presets.FindPreset("boat");
    (void)presets.EAX_Air.IsAudible();
    return 0;
}
