// The shipped bindings and texts as a player reads them: every command of
// settings_input.xml has a key and a readable name on the CONTROL page and in
// the help window, and every text of the English locale is spelled right.
#include "config/InputNames.h"
#include "config/InputSettings.h"

#include "StartupFixture.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace shippedtexts {

namespace fs = std::filesystem;

fs::path SourceGameData() {
    std::string root = std::getenv("KORVANE_TEST_DATA");
    root.erase(root.rfind("/tests/"));
    return fs::path(root) / "gamedata";
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ShippedTextsTest : public StartupFixture {
protected:
    // The shipped bindings and English dictionary in a program folder.
    void LoadShipped() {
        Write("gamedata/settings_input.xml", ReadText(SourceGameData() / "settings_input.xml"));
        Write("gamedata/LOCALE/en/dictionary.xml", ReadText(SourceGameData() / "LOCALE/en/dictionary.xml"));
        WriteStartIni("<locale>en</locale>");
        LoadStartParameters(m_params);
    }
    INITIAL_PARAMS m_params;
};

// What a player must never read: an identifier's underscore or prefix.
bool LooksLikeAnIdentifier(const std::string& text) {
    return text.empty() || text.find('_') != std::string::npos || text.find("IUK") != std::string::npos ||
           text.find("IUD") != std::string::npos || text.find("IK_") != std::string::npos;
}

TEST_F(ShippedTextsTest, EveryShippedCommandHasAKeyAndAReadableName) {
    LoadShipped();
    InputSettings settings(StringA(), true);
    ARRAY<InputCommandGroup> groups;
    settings.BuildCommandList(groups, false);
    ASSERT_GT(groups.GetSize(), 0u);
    const Gui::Dictionary& dictionary = Gui::Dictionary::Instance();
    std::set<std::string> commands;
    for (const InputCommandGroup& group : groups) {
        SCOPED_TRACE(group.m_sBlockName.c_str());
        EXPECT_FALSE(LooksLikeAnIdentifier(dictionary.Translate(group.m_sBlockName).c_str()))
            << "the group's title: " << dictionary.Translate(group.m_sBlockName).c_str();
        for (const InputCommandRow& row : group.m_aRows) {
            const std::string command = row.m_sCommand.c_str();
            SCOPED_TRACE(command);
            commands.insert(command);
            const std::string name = dictionary.Translate(row.m_sCommand).c_str();
            EXPECT_FALSE(LooksLikeAnIdentifier(name)) << "its name: " << name;
            EXPECT_FALSE(row.m_sKey1.IsEmpty() && row.m_sKey2.IsEmpty()) << "it has a key";
            for (const StringA& key : {row.m_sKey1, row.m_sKey2}) {
                if (key.IsEmpty())
                    continue;
                const std::string shown = GetKeyDisplayName(key.View()).c_str();
                EXPECT_FALSE(LooksLikeAnIdentifier(shown)) << key.c_str() << " shows as " << shown;
            }
        }
    }
    // The keys the game handles are all there: views, binoculars, the
    // first-person station, the wheelhouse, the periscope, weapon change,
    // the next target, fire, and the group orders.
    for (const char* handled :
         {"IUK_WEAPON_FIRE", "IUK_HUD_TOGGLE_BINOCULAR", "IUK_HUD_SWITCH_TACTIC_MODE", "IUK_CAMERA_THIS_ACTOR",
          "IUK_CAMERA_CABIN", "IUK_SUBMARINE_DIVING_EMERSION",
          "IUK_CAMERA_NEXT_ACTOR", "IUK_CAMERA_NEXT_TORPEDO", "IUK_CAMERA_FREE_LOOK", "IUK_CAMERA_NEXT_LIGHT_GUN",
          "IUK_CAMERA_NEXT_FLAK_GUN", "IUK_CAMERA_NEXT_HEAVY_GUN", "IUK_NAVAL_SELECT_PRIMARY_TARGET",
          "IUK_GROUPS_SELECTALLUNITS", "IUK_FORWARD", "IUK_ZIGZAG", "IUK_RETREAT", "IUK_USER_FORMATION",
          "IUK_HLINE_FORMATION", "IUK_VLINE_FORMATION", "IUK_QUAD_FORMATION", "IUK_REMOVE_LAST_WAYPOINT",
          "IUK_DELETE_ALL_WAYPOINTS", "-IUD_NAVAL_TURNING", "+IUD_NAVAL_TURNING"})
        EXPECT_EQ(commands.count(handled), 1u) << handled;
    // Space and the left button fire.
    const InputSettings::KeyPair fire = settings.GetCommandKeys(InputSettings::IUK_WEAPON_FIRE);
    const std::set<int32_t> fireKeys{fire.first, fire.second};
    EXPECT_EQ(fireKeys, (std::set<int32_t>{InputKeyCode("IK_LBUTTON"), InputKeyCode("IK_SPACE")}));
}

// A key is bound to one command only: a second would be pressed with it.
TEST_F(ShippedTextsTest, NoKeyOfTheShippedBindingsServesTwoCommands) {
    LoadShipped();
    InputSettings settings(StringA(), true);
    std::set<int32_t> seen;
    const auto take = [&seen](int32_t code, const char* command) {
        if (code == INPUT_NONE)
            return;
        EXPECT_TRUE(seen.insert(code).second) << InputKeyName(code) << " again for " << command;
    };
    for (const INPUT_BLOCK& block : settings.input_setting.input_block) {
        for (const INPUT_KEY& key : block.m_aKey) {
            take(key.m_nKey1, InputCommandName(key.m_dwCommand));
            take(key.m_nKey2, InputCommandName(key.m_dwCommand));
        }
        for (const INPUT_DEFLECTION& axis : block.m_aDeflection)
            for (const int32_t code : {axis.m_nKey1L, axis.m_nKey2L, axis.m_nKey1H, axis.m_nKey2H})
                take(code, InputCommandName(axis.m_dwCommand));
    }
}

// Words of a word list from Debian (British or American English); a word
// counts in the list as written, in lower case or capitalised.
class WordList {
public:
    bool Load() {
        for (const char* file : {"/usr/share/dict/british-english", "/usr/share/dict/american-english"}) {
            std::ifstream in(file);
            for (std::string word; std::getline(in, word);)
                m_words.insert(word);
        }
        return !m_words.empty();
    }
    bool Knows(const std::string& word) const {
        std::string lower = word;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string capital = lower;
        capital[0] = char(std::toupper(static_cast<unsigned char>(capital[0])));
        return m_words.count(word) || m_words.count(lower) || m_words.count(capital);
    }

private:
    std::set<std::string> m_words;
};

TEST(ShippedTexts, EveryEnglishTextIsSpelledRight) {
    WordList words;
    ASSERT_TRUE(words.Load()) << "the word lists of the Debian packages wbritish and wamerican (scripts/deps)";
    // The game's own words: its name, the knot's sign, the map's waypoints,
    // the network game's modes and the renderer's shaders.
    const std::set<std::string> gameWords{"Korvane", "kt",     "Ctrl",      "waypoint", "waypoints", "Waypoint",
                                          "BOTS",    "RESPAWN", "DEATHMATCH", "shaders",  "Elco"};
    const std::regex word("[A-Za-z]+('[A-Za-z]+)?");
    const std::regex format("%[-+0-9.]*[a-z%]");
    for (const char* file : {"dictionary.xml", "mission_dictionary.xml", "tooltips.xml", "voice_messages.xml",
                             "MapLegend.xml", "NavalsDescription.xml"}) {
        SCOPED_TRACE(file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((SourceGameData() / "LOCALE/en" / file).c_str()));
        int nTexts = 0;
        // The texts a player reads: a record's value or message, the
        // legend's rows and the vessels' names and descriptions.
        for (const pugi::xpath_node& node : doc.select_nodes("//value | //message | //desc | //name | //description")) {
            const std::string text = std::regex_replace(std::string(node.node().text().get()), format, " ");
            ++nTexts;
            for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
                const std::string w = it->str();
                EXPECT_TRUE(words.Knows(w) || gameWords.count(w)) << "\"" << w << "\" in \"" << text << "\"";
            }
        }
        EXPECT_GT(nTexts, 0);
    }
}

} // namespace shippedtexts
