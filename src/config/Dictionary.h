#pragma once
#include "core/StringA.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Gui {

// Turns text keys into the texts of the chosen language, and keys of spoken
// lines into the voice message to show and play. Built on first use from the
// locale folder's "dictionary.xml", "mission_dictionary.xml" and
// "voice_messages.xml"; a later record with the same id wins. A key that is
// not found answers with itself (texts) or an empty voice message.
//
// The language is the locale of the loaded start parameters. A dictionary
// asked for before they are loaded is built for the default language and
// replaced (not freed: callers may hold its texts) once they are.
class Dictionary {
public:
    struct VoiceInfo {
        std::string message;
        std::string sound;
    };

    static Dictionary& Instance();
    // Frees every dictionary built so far; the next Instance() builds anew.
    static void DestroyInstance();

    // Builds from the locale folder of a language ("\locale\<language>\").
    explicit Dictionary(const StringA& sLanguage);

    const StringA& Translate(const StringA& sKey) const;
    const StringA& TranslateMission(const StringA& sKey) const;
    const VoiceInfo* GetVoiceInfo(const StringA& sKey) const;

    const StringA& GetLanguage() const noexcept { return m_sLanguage; }

private:
    using TextTable = std::map<std::string, StringA, std::less<>>;
    using VoiceTable = std::map<std::string, VoiceInfo, std::less<>>;

    static const StringA& Lookup(const TextTable& table, const StringA& sKey);
    static void ReadTexts(const StringA& sPath, TextTable& table);
    static void ReadVoices(const StringA& sPath, VoiceTable& table);

    StringA m_sLanguage;
    TextTable m_texts;
    TextTable m_missionTexts;
    VoiceTable m_voices;
};

} // namespace Gui
