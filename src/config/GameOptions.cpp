/*
 * Passes the option fields to an archive, logs the two complexities after an XML load, and turns
 * the stored complexity code into a level that selects the collision damage factor. GetLevel works
 * the level out at each call, so a changed dwComplexity takes effect at once.
 */
#include "config/GameOptions.h"

#include "core/Logger.h"
#include "edax/EdaxTransport.h"
#include "edax/FieldName.h"

namespace {

constexpr const char* kGameOptionsLog = "GAMERELEASE\\ProfilesOptions";

// The editor shows each option under a caption made from its member name.
template <class T>
void OptionField(EdaxArchive& ar, T& value, const char* pszName)
{
    // The one literal supplies the name, the caption and the field id, so renaming it changes all
    // three.
    transport(ar, value, StringA(pszName), FieldNameToCaption(pszName), EdaxFieldId(pszName));
}

} // namespace

void CGameOptions::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    OptionField(ar, dwComplexity, "dwComplexity");
    OptionField(ar, dwAiComplexity, "dwAiComplexity");
    OptionField(ar, fMasterVolume, "fMasterVolume");
    OptionField(ar, fMusicVolume, "fMusicVolume");
    OptionField(ar, fVoiceVolume, "fVoiceVolume");
    OptionField(ar, fEffectsVolume, "fEffectsVolume");
    OptionField(ar, fCameraSpeed, "fCameraSpeed");
    OptionField(ar, fTooltipDelay, "fTooltipDelay");
    OptionField(ar, fSensitivity, "fSensitivity");
    OptionField(ar, bKilometers, "bKilometers");
    OptionField(ar, bInvertMouse, "bInvertMouse");
}

void CGameOptions::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    Logger::Instance().Log(Logger::Notice, kGameOptionsLog, __LINE__, "Game settings: gameComplexity : %d; aiComplexity : %d",
                           static_cast<int>(dwComplexity), static_cast<int>(dwAiComplexity));
}

int32_t CGameOptions::GetLevel() const noexcept
{
    switch (dwComplexity) {
    case 388: return kEasy;
    case 11: return kNormal;
    case 635: return kHard;
    // A code of 0, as left by a missing field, ends here instead of counting as Easy.
    default: return kUnknownLevel;
    }
}

float CGameOptions::GetCollisionDamageFactor(int32_t nSelector) const noexcept
{
    const int32_t nLevel = GetLevel();
    // Code 388 gives 1.2 for selector 1 and 0.8 for others; code 635 gives 1.0 and 1.2.
    if (nSelector == 1)
        return nLevel == kEasy ? 1.2f : 1.0f;
    switch (nLevel) {
    case kEasy: return 0.8f;
    case kHard: return 1.2f;
    default: return 1.0f;
    }
}
