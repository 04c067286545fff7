#pragma once
#include "edax/EdaxStruct.h"
#include "sound/EAX40_DS3DEffectSlot.h"

#include <cstdint>

// A reverb environment as the presets file gives it: the float keys go into
// the 112-byte reverb block, the integer keys beside it only (the block
// handed to the engine keeps 0 for room, reflections, reverb and flags).
class CustomEAXREVERBPROPERTIES : public EdaxStruct {
public:
    void Transfer(EdaxArchive& ar) override;

    // Whether the environment registers it (a reverb given only with float
    // keys does not).
    bool IsAudible() const { return lRoom != 0 || lReverb != 0 || ulFlags != 0; }

    EAXREVERBPROPERTIES block;
    int lRoom = 0;
    int lRoomHF = 0;
    int lRoomLF = 0;
    int lReflections = 0;
    int lReverb = 0;
    uint32_t ulFlags = 0;
};
