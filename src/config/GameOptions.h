#pragma once
#include "edax/EdaxStruct.h"

#include <cstdint>

// The player's game options, kept in the profile. A new profile starts with
// the values below; a field missing from a file reads as zero or false.
class CGameOptions : public EdaxStruct {
public:
    void Transfer(EdaxArchive& ar) override;
    // Logs the complexities read.
    void LoadXml(XmlDocument& doc) override;

    uint32_t dwComplexity = 11;
    uint32_t dwAiComplexity = 1;
    float fMusicVolume = 0.6f;
    float fVoiceVolume = 0.8f;
    float fMasterVolume = 1.0f;
    float fEffectsVolume = 1.0f;
    float fCameraSpeed = 0.0f;
    float fTooltipDelay = 0.0f;
    float fSensitivity = 0.0f;
    bool bKilometers = true;
    bool bInvertMouse = false;
};
