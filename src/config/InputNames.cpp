/*
 * Turns the numbers of bindings into the symbolic names kept in files and back, and key names into
 * the texts shown to the player. Both directions for one kind of value scan the same constant
 * table through two shared templates. Display texts take a longer path: the key name becomes a
 * code, the code finds a display record, and a replaceable translator may supply the final text.
 * The translator pointer is the only state that changes later; the display strings are built on
 * first use and then left alone.
 */
#include "config/InputNames.h"

#include "config/Dictionary.h"

#include "config/InputCodes.h"

#include <iterator>
#include <vector>

namespace {

// One row of a name table. T must be the exact type of the field it serves, because the lookups
// below deduce it from the table and the value together and do not compile when they differ.
template <class T>
struct NamedValue {
    // Points to a string literal, so NameOf can hand it out without a copy and it stays valid for
    // the whole run.
    const char* pszName;
    T value;
};

// In table order: several names share a value, the first one is written.
constexpr NamedValue<int32_t> kKeyNames[] = {
    {"IK_ESCAPE", 1},
    {"IK_1", 2},
    {"IK_2", 3},
    {"IK_3", 4},
    {"IK_4", 5},
    {"IK_5", 6},
    {"IK_6", 7},
    {"IK_7", 8},
    {"IK_8", 9},
    {"IK_9", 10},
    {"IK_0", 11},
    {"IK_MINUS", 12},
    {"IK_EQUALS", 13},
    {"IK_BACK", 14},
    {"IK_TAB", 15},
    {"IK_Q", 16},
    {"IK_W", 17},
    {"IK_E", 18},
    {"IK_R", 19},
    {"IK_T", 20},
    {"IK_Y", 21},
    {"IK_U", 22},
    {"IK_I", 23},
    {"IK_O", 24},
    {"IK_P", 25},
    {"IK_LBRACKET", 26},
    {"IK_RBRACKET", 27},
    {"IK_RETURN", 28},
    {"IK_LCONTROL", 29},
    {"IK_A", 30},
    {"IK_S", 31},
    {"IK_D", 32},
    {"IK_F", 33},
    {"IK_G", 34},
    {"IK_H", 35},
    {"IK_J", 36},
    {"IK_K", 37},
    {"IK_L", 38},
    {"IK_SEMICOLON", 39},
    {"IK_APOSTROPHE", 40},
    {"IK_GRAVE", 41},
    {"IK_LSHIFT", 42},
    {"IK_BACKSLASH", 43},
    {"IK_Z", 44},
    {"IK_X", 45},
    {"IK_C", 46},
    {"IK_V", 47},
    {"IK_B", 48},
    {"IK_N", 49},
    {"IK_M", 50},
    {"IK_COMMA", 51},
    {"IK_PERIOD", 52},
    {"IK_SLASH", 53},
    {"IK_RSHIFT", 54},
    {"IK_MULTIPLY", 55},
    {"IK_LMENU", 56},
    {"IK_SPACE", 57},
    {"IK_CAPITAL", 58},
    {"IK_F1", 59},
    {"IK_F2", 60},
    {"IK_F3", 61},
    {"IK_F4", 62},
    {"IK_F5", 63},
    {"IK_F6", 64},
    {"IK_F7", 65},
    {"IK_F8", 66},
    {"IK_F9", 67},
    {"IK_F10", 68},
    {"IK_NUMLOCK", 69},
    {"IK_SCROLL", 70},
    {"IK_NUMPAD7", 71},
    {"IK_NUMPAD8", 72},
    {"IK_NUMPAD9", 73},
    {"IK_SUBTRACT", 74},
    {"IK_NUMPAD4", 75},
    {"IK_NUMPAD5", 76},
    {"IK_NUMPAD6", 77},
    {"IK_ADD", 78},
    {"IK_NUMPAD1", 79},
    {"IK_NUMPAD2", 80},
    {"IK_NUMPAD3", 81},
    {"IK_NUMPAD0", 82},
    {"IK_DECIMAL", 83},
    {"IK_OEM_102", 86},
    {"IK_F11", 87},
    {"IK_F12", 88},
    {"IK_F13", 100},
    {"IK_F14", 101},
    {"IK_F15", 102},
    {"IK_KANA", 112},
    {"IK_ABNT_C1", 115},
    {"IK_CONVERT", 121},
    {"IK_NOCONVERT", 123},
    {"IK_YEN", 125},
    {"IK_ABNT_C2", 126},
    {"IK_NUMPADEQUALS", 141},
    {"IK_PREVTRACK", 144},
    {"IK_AT", 145},
    {"IK_COLON", 146},
    {"IK_UNDERLINE", 147},
    {"IK_KANJI", 148},
    {"IK_STOP", 149},
    {"IK_AX", 150},
    {"IK_UNLABELED", 151},
    {"IK_NEXTTRACK", 153},
    {"IK_NUMPADENTER", 156},
    {"IK_RCONTROL", 157},
    {"IK_MUTE", 160},
    {"IK_CALCULATOR", 161},
    {"IK_PLAYPAUSE", 162},
    {"IK_MEDIASTOP", 164},
    {"IK_VOLUMEDOWN", 174},
    {"IK_VOLUMEUP", 176},
    {"IK_WEBHOME", 178},
    {"IK_NUMPADCOMMA", 179},
    {"IK_DIVIDE", 181},
    {"IK_SYSRQ", 183},
    {"IK_RMENU", 184},
    {"IK_PAUSE", 197},
    {"IK_HOME", 199},
    {"IK_UP", 200},
    {"IK_PRIOR", 201},
    {"IK_LEFT", 203},
    {"IK_RIGHT", 205},
    {"IK_END", 207},
    {"IK_DOWN", 208},
    {"IK_NEXT", 209},
    {"IK_INSERT", 210},
    {"IK_DELETE", 211},
    {"IK_LWIN", 219},
    {"IK_RWIN", 220},
    {"IK_APPS", 221},
    {"IK_POWER", 222},
    {"IK_SLEEP", 223},
    {"IK_WAKE", 227},
    {"IK_WEBSEARCH", 229},
    {"IK_WEBFAVORITES", 230},
    {"IK_WEBREFRESH", 231},
    {"IK_WEBSTOP", 232},
    {"IK_WEBFORWARD", 233},
    {"IK_WEBBACK", 234},
    {"IK_MYCOMPUTER", 235},
    {"IK_MAIL", 236},
    {"IK_MEDIASELECT", 237},
    {"IK_BACKSPACE", 14},
    {"IK_NUMPADSTAR", 55},
    {"IK_LALT", 56},
    {"IK_CAPSLOCK", 58},
    {"IK_NUMPADMINUS", 74},
    {"IK_NUMPADPLUS", 78},
    {"IK_NUMPADPERIOD", 83},
    {"IK_NUMPADSLASH", 181},
    {"IK_RALT", 184},
    {"IK_UPARROW", 200},
    {"IK_LEFTARROW", 203},
    {"IK_RIGHTARROW", 205},
    {"IK_DOWNARROW", 208},
    {"IK_LBUTTON", 1000},
    {"IK_RBUTTON", 1001},
    {"IK_MBUTTON", 1002},
    {"IK_PGUP", 201},
    {"IK_PGDN", 209},};

// These numbers repeat the INPUT_COMMANDS enum of InputSettings with no compile-time link, so a
// new command needs an entry in both places. The strings are file content, including spellings
// such as IUK_HUD_TOGGTE_MAXIMIZE_MAP: after a change here, files that hold the old text read as
// an unknown name.
constexpr NamedValue<uint32_t> kCommandNames[] = {
    {"IUK_WEAPON_FIRE", 12000},
    {"IUK_HUD_TOGGLE_BINOCULAR", 12001},
    {"IUK_PROJECTOR", 12002},
    {"IUK_WEAPON_RELOAD", 12003},
    {"IUK_WEAPON_LAUNCH_TORPEDO", 12004},
    {"IUK_WEAPON_DROP_CHARGE", 12005},
    {"IUK_SYS_ESCAPE", 12006},
    {"IUK_CAMERA_NEXT_ACTOR", 12007},
    {"IUK_CAMERA_NEXT_TORPEDO", 12008},
    {"IUK_CAMERA_NEXT_LIGHT_GUN", 12009},
    {"IUK_CAMERA_NEXT_FLAK_GUN", 12010},
    {"IUK_CAMERA_NEXT_HEAVY_GUN", 12011},
    {"IUK_CAMERA_THIS_ACTOR", 12012},
    {"IUK_CAMERA_CABIN", 12013},
    {"IUK_CAMERA_FREE_LOOK", 12014},
    {"IUK_CAMERA_FORWARD", 12015},
    {"IUK_CAMERA_BACK", 12016},
    {"IUK_CAMERA_LEFT", 12017},
    {"IUK_CAMERA_RIGHT", 12018},
    {"IUK_CAMERA_FAST", 12019},
    {"IUK_CAMERA_SLOW", 12020},
    {"IUK_NAVAL_SMOKE_TENDER", 12021},
    {"IUK_NAVAL_SIGNAL_FLARE", 12022},
    {"IUK_NAVAL_SELECT_PRIMARY_TARGET", 12023},
    {"IUD_NAVAL_SCROLL_PRIMARY_TARGET", 12024},
    {"IUD_NAVAL_TURNING", 12025},
    {"IUK_HUD_TOGGLE_MESSAGES_PANEL", 12026},
    {"IUK_HUD_ZOOM_1X_RADAR", 12027},
    {"IUK_HUD_ZOOM_4X_RADAR", 12028},
    {"IUK_NAVAL_UP_ENGINE_POWER", 12029},
    {"IUK_NAVAL_DOWN_ENGINE_POWER", 12030},
    {"IUK_SUBMARINE_DEPTH_RUDDER_UP", 12031},
    {"IUK_SUBMARINE_DEPTH_RUDDER_DOWN", 12032},
    {"IUK_SUBMARINE_DIVING_EMERSION", 12033},
    {"IUK_SYS_L_SHIFT", 12034},
    {"IUK_SYS_R_SHIFT", 12035},
    {"IUK_SYS_L_CONTROL", 12036},
    {"IUK_SYS_R_CONTROL", 12037},
    {"IUK_SYS_L_ALT", 12038},
    {"IUK_SYS_R_ALT", 12039},
    {"IUK_HUD_SWITCH_TACTIC_MODE", 12040},
    {"IUK_HUD_HELP", 12041},
    {"IUK_HUD_OBJECTIVES", 12042},
    {"IUK_HUD_TOGGTE_MAXIMIZE_MAP", 12043},
    {"IUK_GROUPS_SELECTALLUNITS", 12044},
    {"IUK_ADD_WAYPOINT", 12045},
    {"IUK_NET_SUICIDE", 12046},
    {"IUK_CREW_SHOW_HIDE", 12047},
    {"IUK_FORWARD", 12048},
    {"IUK_ZIGZAG", 12049},
    {"IUK_RETREAT", 12050},
    {"IUK_USER_FORMATION", 12051},
    {"IUK_HLINE_FORMATION", 12052},
    {"IUK_VLINE_FORMATION", 12053},
    {"IUK_QUAD_FORMATION", 12054},
    {"IUK_GUI_TIME1X", 12055},
    {"IUK_GUI_TIME2X", 12056},
    {"IUK_ENGINE_REPAIR", 12057},
    {"IUK_CATAPULT_PLANE", 12058},
    {"IUK_FIRE_REPAIR", 12059},
    {"IUK_HULL_REPAIR", 12060},
    {"IUK_NET_STAT", 12061},
    {"IUK_HUD1_COMMANDS", 12062},
    {"IUK_RUN_DEBUGGER", 12063},
    {"IUK_REMOVE_LAST_WAYPOINT", 12064},
    {"IUK_DELETE_ALL_WAYPOINTS", 12065},};

// Only these two combinations have a name.
constexpr NamedValue<uint32_t> kBehaviourNames[] = {
    {"IB_COMMMON", IB_COMMMON}, {"IB_NOTIFY", IB_NOTIFY}, {"IB_STICKY", IB_STICKY},
    {"IB_REPEATED", IB_REPEATED}, {"IB_WRAP", IB_WRAP}, {"IB_SPEEDY", IB_SPEEDY},
    {"IB_JREVERSED", IB_JREVERSED}, {"IB_KPOGRESSIVE", IB_KPOGRESSIVE},
    {"IB_NOTIFY|IB_KPOGRESSIVE", IB_NOTIFY | IB_KPOGRESSIVE}, {"IB_NOTIFY|IB_JREVERSED", IB_NOTIFY | IB_JREVERSED},
};

constexpr NamedValue<int32_t> kSourceNames[] = {
    {"IMOUSE_KEY0", IMOUSE_KEY0}, {"IMOUSE_AXISX", IMOUSE_AXISX}, {"IMOUSE_AXISY", IMOUSE_AXISY},
    {"IMOUSE_AXISZ", IMOUSE_AXISZ}, {"IJOYSTICK_KEY0", IJOYSTICK_KEY0}, {"IJOYSTICK_SLIDER0", IJOYSTICK_SLIDER0},
    {"IJOYSTICK_POVKEY0", IJOYSTICK_POVKEY0}, {"IJOYSTICK_POVSLIDER0", IJOYSTICK_POVSLIDER0},
    {"IJOYSTICK_AXISX", IJOYSTICK_AXISX}, {"IJOYSTICK_AXISY", IJOYSTICK_AXISY}, {"IJOYSTICK_AXISZ", IJOYSTICK_AXISZ},
    {"IJOYSTICK_AXISRX", IJOYSTICK_AXISRX}, {"IJOYSTICK_AXISRY", IJOYSTICK_AXISRY},
    {"IJOYSTICK_AXISRZ", IJOYSTICK_AXISRZ},
};

struct DisplayRecord {
    int32_t nCode;
    const char* pszName;
    bool bTranslate;   // the name is a key of the localisation dictionary
};

// Each code has one row, however many names it has in kKeyNames: IK_LMENU and IK_LALT are both 56
// and share Left_Alt. A key with a new code needs a row here too, or its display name is empty.
// Codes have gaps, so position does not follow from code: 83 is at index 82, but 86 is at index
// 83.
constexpr DisplayRecord kDisplayNames[] = {
    {1, "Escape", false},
    {2, "1", false},
    {3, "2", false},
    {4, "3", false},
    {5, "4", false},
    {6, "5", false},
    {7, "6", false},
    {8, "7", false},
    {9, "8", false},
    {10, "9", false},
    {11, "0", false},
    {12, "-", false},
    {13, "=", false},
    {14, "Backspace", false},
    {15, "Tab", false},
    {16, "Q", false},
    {17, "W", false},
    {18, "E", false},
    {19, "R", false},
    {20, "T", false},
    {21, "Y", false},
    {22, "U", false},
    {23, "I", false},
    {24, "O", false},
    {25, "P", false},
    {26, "[", false},
    {27, "]", false},
    {28, "Enter", false},
    {29, "Left_Ctrl", true},
    {30, "A", false},
    {31, "S", false},
    {32, "D", false},
    {33, "F", false},
    {34, "G", false},
    {35, "H", false},
    {36, "J", false},
    {37, "K", false},
    {38, "L", false},
    {39, ";", false},
    {40, "'", false},
    {41, "~", false},
    {42, "Left_Shift", true},
    {43, "\\", false},
    {44, "Z", false},
    {45, "X", false},
    {46, "C", false},
    {47, "V", false},
    {48, "B", false},
    {49, "N", false},
    {50, "M", false},
    {51, ",", false},
    {52, ".", false},
    {53, "/", false},
    {54, "Right_Shift", true},
    {55, "*", false},
    {56, "Left_Alt", true},
    {57, "Space", true},
    {58, "Caps Lock", false},
    {59, "F1", false},
    {60, "F2", false},
    {61, "F3", false},
    {62, "F4", false},
    {63, "F5", false},
    {64, "F6", false},
    {65, "F7", false},
    {66, "F8", false},
    {67, "F9", false},
    {68, "F10", false},
    {69, "Num Lock", false},
    {70, "Scroll Lock", false},
    {71, "Num Pad 7", false},
    {72, "Num Pad 8", false},
    {73, "Num Pad 9", false},
    {74, "Num Pad -", false},
    {75, "Num Pad 4", false},
    {76, "Num Pad 5", false},
    {77, "Num Pad 6", false},
    {78, "Num Pad +", false},
    {79, "Num Pad 1", false},
    {80, "Num Pad 2", false},
    {81, "Num Pad 3", false},
    {82, "Num Pad 0", false},
    {83, "Num Pad .", false},
    {86, "Oem 102", false},
    {87, "F11", false},
    {88, "F12", false},
    {100, "F13", false},
    {101, "F14", false},
    {102, "F15", false},
    {112, "Kana", false},
    {115, "Abnt C1", false},
    {121, "Convert", false},
    {123, "No Convert", false},
    {125, "Yen", false},
    {126, "Abnt C2", false},
    {141, "Num Pad =", false},
    {144, "Prev Track", false},
    {145, "At", false},
    {146, "Colon", false},
    {147, "Underline", false},
    {148, "Kanji", false},
    {149, "Stop", false},
    {150, "Ax", false},
    {151, "Unlabeled", false},
    {153, "Next Track", false},
    {156, "Num Pad Enter", false},
    {157, "Right_Ctrl", true},
    {160, "Mute", false},
    {161, "Calculator", false},
    {162, "Play/Pause", false},
    {164, "Media Stop", false},
    {174, "Volume -", false},
    {176, "Volume +", false},
    {178, "Web home", false},
    {179, "Num Pad ,", false},
    {181, "Num Pad /", false},
    {183, "Sys RQ", false},
    {184, "Right_Alt", true},
    {197, "Pause", false},
    {199, "Home", false},
    {200, "Up_Arrow", true},
    {201, "Page Up", false},
    {203, "Left_Arrow", true},
    {205, "Right_Arrow", true},
    {207, "End", false},
    {208, "Down_Arrow", true},
    {209, "Page Down", false},
    {210, "Insert", false},
    {211, "Delete", false},
    {219, "Left_Windows", true},
    {220, "Right_Windows", true},
    {221, "Menu", false},
    {222, "System Power", false},
    {223, "System Sleep", false},
    {227, "System Wake", false},
    {229, "Web_Search", true},
    {230, "Web_Favorites", true},
    {231, "Web_Refresh", true},
    {232, "Web_Stop", true},
    {233, "Web_Forward", true},
    {234, "Web_Back", true},
    {235, "My_Computer", true},
    {236, "Mail", true},
    {237, "Media_Select", true},
    {1000, "Mouse_1", true},
    {1001, "Mouse_2", true},
    {1002, "Mouse_3", true},};

// Display names are translated through the localisation dictionary unless a
// translator of its own is set; a key without an entry comes back as itself.
const StringA* TranslateWithDictionary(const StringA& sKey) {
    // The result must stay a reference. The next line detects a missing entry by comparing
    // addresses, and a copy would never have the key's address and would leave the caller with a
    // pointer to a local.
    const StringA& sText = Gui::Dictionary::Instance().Translate(sKey);
    return &sText == &sKey ? nullptr : &sText;
}

// Never null, since SetKeyNameTranslator puts the dictionary lookup in place of null;
// GetKeyDisplayName calls it unchecked.
KeyNameTranslator g_pfnTranslator = &TranslateWithDictionary;

// Stops at the first equal value, so row order decides which of several names is written: 14 gives
// IK_BACK, not the later IK_BACKSPACE. An alias read from a file is therefore written back under
// the first name.
template <class T, size_t N>
const char* NameOf(const NamedValue<T> (&table)[N], T value) {
    for (const NamedValue<T>& entry : table) {
        if (entry.value == value)
            return entry.pszName;
    }
    return "";
}

// The result tells a known or empty name from an unknown one, and value is written only on
// success, so a caller's preset survives a failure. The unset argument takes part in deducing T: a
// plain -1 would not compile for the uint32_t tables.
template <class T, size_t N>
bool ValueOf(const NamedValue<T> (&table)[N], std::string_view name, T unset, T& value) {
    // Tested before the scan because no table has an empty name: an absent text is a valid way to
    // say unset, not an unknown name.
    if (name.empty()) {
        value = unset;
        return true;
    }
    for (const NamedValue<T>& entry : table) {
        // Compares characters, not pointers, as name is a string_view. The match is exact: case
        // counts, nothing is trimmed, and IB_NOTIFY|IB_JREVERSED is one text, so the same flags in
        // the other order are unknown.
        if (name == entry.pszName) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// The display names as engine strings, built once.
const std::vector<StringA>& DisplayNames() {
    // Initialised by the first call, and the language runs the initialiser once even when threads
    // arrive together. The vector is const afterwards, so references to its elements hold until
    // the program ends.
    static const std::vector<StringA> s_names = [] {
        std::vector<StringA> names;
        // Makes one string for each row, in the same order and also for rows that are not
        // translated. GetKeyDisplayName uses one index for both arrays, so skipping a row here
        // would shift all later names.
        for (const DisplayRecord& record : kDisplayNames)
            names.emplace_back(record.pszName);
        return names;
    }();
    return s_names;
}

} // namespace

const char* InputCommandName(uint32_t dwCommand) { return NameOf(kCommandNames, dwCommand); }

// IB_NOTIFY has a row so that files may spell it out, but the empty text reads as the same value,
// so it is left out on writing. Other values are compared whole, not bit by bit.
const char* InputBehaviourName(uint32_t dwBehaviour) {
    return dwBehaviour == IB_NOTIFY ? "" : NameOf(kBehaviourNames, dwBehaviour);
}

const char* InputSourceName(int32_t nSource) { return NameOf(kSourceNames, nSource); }

const char* InputKeyName(int32_t nKey) { return NameOf(kKeyNames, nKey); }

bool ReadInputCommandName(std::string_view name, uint32_t& dwCommand) {
    return ValueOf(kCommandNames, name, 0xFFFFFFFFu, dwCommand);
}

// Here the empty text gives a real behaviour instead of a "none" value, which pairs with
// InputBehaviourName writing IB_NOTIFY as empty.
bool ReadInputBehaviourName(std::string_view name, uint32_t& dwBehaviour) {
    return ValueOf(kBehaviourNames, name, IB_NOTIFY, dwBehaviour);
}

bool ReadInputSourceName(std::string_view name, int32_t& nSource) {
    return ValueOf(kSourceNames, name, INPUT_NONE, nSource);
}

bool ReadInputKeyName(std::string_view name, int32_t& nKey) { return ValueOf(kKeyNames, name, INPUT_NONE, nKey); }

// Folds the three outcomes into one number: IK_SPACE gives 57, the empty text INPUT_NONE, and a
// text in no row 0. Zero can stand for unknown because no key in kKeyNames has that code.
int32_t InputKeyCode(std::string_view name) {
    int32_t nKey = 0;
    return ReadInputKeyName(name, nKey) ? nKey : 0;
}

// Takes effect from the next GetKeyDisplayName call, as translated texts are not kept here. That
// method returns a reference to the translator's text, so the text must outlive the call.
void SetKeyNameTranslator(KeyNameTranslator pfnTranslator) {
    g_pfnTranslator = pfnTranslator ? pfnTranslator : &TranslateWithDictionary;
}

// For IK_LCONTROL the code is 29, found at index 28, whose string Left_Ctrl goes to the
// translator; the translated text is returned, or Left_Ctrl itself when there is none. For IK_Q
// the flag is false and Q is returned without asking the translator.
const StringA& GetKeyDisplayName(std::string_view keyName) {
    static const StringA s_empty;
    // An empty name gives INPUT_NONE and an unknown one 0; no display record has either code, so
    // both run through the loop and end at s_empty.
    const int32_t nCode = InputKeyCode(keyName);
    for (size_t i = 0; i < std::size(kDisplayNames); ++i) {
        if (kDisplayNames[i].nCode != nCode)
            continue;
        const StringA& name = DisplayNames()[i];
        if (kDisplayNames[i].bTranslate && !name.IsEmpty()) {
            // Null means no translation, and control falls to the return below with the
            // untranslated name.
            if (const StringA* pTranslated = g_pfnTranslator(name))
                return *pTranslated;
        }
        return name;
    }
    return s_empty;
}
