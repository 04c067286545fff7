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

    // Difficulty levels as scripts name them; the codes 388, 11 and 635 stand
    // for them in the files.
    enum Level : int32_t { kEasy = 0, kNormal = 1, kHard = 2, kUnknownLevel = -1 };
    int32_t GetLevel() const noexcept;
    // Collisions hurt by these factors: selector 1 (the object hit is an
    // enemy) 1.2 on Easy, 1.0 otherwise; any other selector 0.8, 1.0 and 1.2
    // from Easy to Hard (1.0 for an unknown level).
    float GetCollisionDamageFactor(int32_t nSelector) const noexcept;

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
