/*
 * Checks the text lookup of the GUI dictionary against locale files written into the fixture's
 * game folder. A test writes the files of one or more languages, then names a language in
 * start.ini and loads the start parameters, and after that asks the shared dictionary for texts,
 * mission texts and voice messages. The files have to be in place before the dictionary is first
 * asked for that language.
 */
#include "StartupFixture.h"

namespace {

class DictionaryTest : public StartupFixture {
protected:
    void WriteLocale(const std::string& language, const std::string& file, const std::string& records) const {
        Write("gamedata/LOCALE/" + language + "/" + file, "<?xml version=\"1.0\"?>\n<root>" + records + "</root>\n");
    }
    // Loading the parameters is what makes the language count; writing start.ini alone changes
    // nothing for the dictionary.
    void LoadLocale(const char* language) {
        WriteStartIni(std::string("<locale>") + language + "</locale>");
        LoadStartParameters(m_params);
    }
    INITIAL_PARAMS m_params;
};

TEST_F(DictionaryTest, TextsMissionTextsAndVoices) {
    // An id that comes twice keeps its last value, a record with an empty or missing id is left
    // out, and elements not named record are ignored. Text inside a nested element does not count
    // as the value.
    WriteLocale("ru", "dictionary.xml",
                "<record><id>Fire</id><value>first</value></record>"
                "<record><id></id><value>skipped</value></record>"
                "<record><value>no id</value></record>"
                "<record><id>Fire</id><value>later wins</value></record>"
                "<record><id>NoValue</id></record>"
                "<record><id>Nested</id><value><b>x</b></value></record>"
                "<other><id>Other</id><value>ignored</value></other>"
                "<record><id>Amp</id><value>A &amp; B</value></record>");
    WriteLocale("ru", "mission_dictionary.xml", "<record><id>Fire</id><value>mission fire</value></record>");
    // A sound counts when it follows the message in its record. So v2 keeps its message but has no
    // sound, and v3, which has no message, ends up with neither.
    WriteLocale("ru", "voice_messages.xml",
                "<record><id>v1</id><message>Torpedo!</message><sound>torpedo</sound></record>"
                "<record><id>v2</id><sound>early</sound><message>Late sound</message></record>"
                "<record><id>v3</id><sound>orphan</sound></record>"
                "<record><id>v1</id><message>Again</message><sound>again</sound></record>");
    LoadLocale("ru");
    const Gui::Dictionary& dict = Gui::Dictionary::Instance();
    EXPECT_STREQ(dict.GetLanguage().c_str(), "ru");

    struct Case {
        const char* key;
        const char* text;
        const char* mission;
    };
    // A record without usable text is found and gives an empty text, while a key without a record
    // gives the key back. The mission texts do not fall back on the plain ones: "Amp" stays "Amp"
    // there.
    const std::vector<Case> cases = {
        {"Fire", "later wins", "mission fire"},
        {"NoValue", "", "NoValue"},
        {"Nested", "", "Nested"},
        {"Amp", "A & B", "Amp"},
        {"fire", "fire", "fire"},  // letter case matters
        {"Other", "Other", "Other"},
        {"Missing", "Missing", "Missing"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(dict.Translate(c.key).c_str(), c.text);
        EXPECT_STREQ(dict.TranslateMission(c.key).c_str(), c.mission);
    }
    // A key that is not found answers with the very text it was given.
    const StringA sKey("Missing");
    // Equal addresses mean the result refers to the argument, so a caller must keep the key alive
    // for as long as it uses the result.
    EXPECT_EQ(&dict.Translate(sKey), &sKey);

    struct Voice {
        const char* key;
        const char* message;
        const char* sound;
    };
    const std::vector<Voice> voices = {
        {"v1", "Again", "again"},
        {"v2", "Late sound", ""},
        {"v3", "", ""},
        {"none", "", ""},
    };
    for (const Voice& v : voices) {
        SCOPED_TRACE(v.key);
        const Gui::Dictionary::VoiceInfo* pInfo = dict.GetVoiceInfo(v.key);
        // An unknown key gives an empty record, not null, as "none" shows.
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->message, v.message);
        EXPECT_EQ(pInfo->sound, v.sound);
    }
}

TEST_F(DictionaryTest, MissingOrBrokenFilesLeaveKeys) {
    WriteLocale("en", "dictionary.xml", "<record><id>Fire</id><value>Fire!</value></record>");
    // The file breaks off inside a closing tag. Nothing of it is used, not even the value already
    // written, and the English text is not taken in its place.
    Write("gamedata/LOCALE/de/dictionary.xml", "<root><record><id>Fire</id><value>Feuer</val");
    LoadLocale("de");
    const Gui::Dictionary& dict = Gui::Dictionary::Instance();
    EXPECT_STREQ(dict.Translate("Fire").c_str(), "Fire");
    EXPECT_STREQ(dict.TranslateMission("Fire").c_str(), "Fire");
    EXPECT_EQ(dict.GetVoiceInfo("Fire")->message, "");
}

// The profile manager asks for "Default player" while the start parameters
// are being loaded: it must get the language of start.ini, and a dictionary
// built earlier must not stay cached in the default language.
TEST_F(DictionaryTest, LanguageComesFromLoadedStartParameters) {
    WriteLocale("en", "dictionary.xml", "<record><id>Default player</id><value>Player</value></record>");
    WriteLocale("ru", "dictionary.xml", "<record><id>Default player</id><value>Igrok</value></record>");

    // Before the parameters are loaded the language is English. The reference is kept, to be read
    // again after the change of language.
    const StringA& sEarly = Gui::Dictionary::Instance().Translate("Default player");
    EXPECT_STREQ(sEarly.c_str(), "Player");

    // Static, so that the hook's lambda can reach it without a capture; cleared first because it
    // outlives the test.
    static StringA s_sSeenByHook;
    s_sSeenByHook = "";
    SetStartupHook([] { s_sSeenByHook = Gui::Dictionary::Instance().Translate("Default player"); });
    LoadLocale("ru");
    EXPECT_STREQ(s_sSeenByHook.c_str(), "Igrok");
    EXPECT_STREQ(Gui::Dictionary::Instance().GetLanguage().c_str(), "ru");
    // Asking again in the same language must give the same object, not a rebuilt one.
    EXPECT_EQ(&Gui::Dictionary::Instance(), &Gui::Dictionary::Instance());
    // Texts handed out before stay valid.
    EXPECT_STREQ(sEarly.c_str(), "Player");
}

} // namespace
