#pragma once
#include "config/InputBlock.h"
#include "config/InputCommandGroup.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <map>
#include <utility>

// The player's key bindings, kept in "settings_input.xml": named binding
// blocks that missions register with the input system by name. Read from
// the profile's folder, or from the game data's default file when the
// profile has none or defaults are asked for; saved to the profile's folder.
// A profile file that gives no bindings (damaged ones are kept aside) falls
// back to the default file: without bindings not even Escape works.
class InputSettings : public EdaxStruct {
public:
    using KeyPair = std::pair<int32_t, int32_t>;

    // The engine's input commands: the codes a mission's processInput gets.
    enum INPUT_COMMANDS : uint32_t {
        IUK_WEAPON_FIRE = 12000,
        IUK_HUD_TOGGLE_BINOCULAR = 12001,
        IUK_PROJECTOR = 12002,
        IUK_WEAPON_RELOAD = 12003,
        IUK_WEAPON_LAUNCH_TORPEDO = 12004,
        IUK_WEAPON_DROP_CHARGE = 12005,
        IUK_SYS_ESCAPE = 12006,
        IUK_CAMERA_NEXT_ACTOR = 12007,
        IUK_CAMERA_NEXT_TORPEDO = 12008,
        IUK_CAMERA_NEXT_LIGHT_GUN = 12009,
        IUK_CAMERA_NEXT_FLAK_GUN = 12010,
        IUK_CAMERA_NEXT_HEAVY_GUN = 12011,
        IUK_CAMERA_THIS_ACTOR = 12012,
        IUK_CAMERA_CABIN = 12013,
        IUK_CAMERA_FREE_LOOK = 12014,
        IUK_CAMERA_FORWARD = 12015,
        IUK_CAMERA_BACK = 12016,
        IUK_CAMERA_LEFT = 12017,
        IUK_CAMERA_RIGHT = 12018,
        IUK_CAMERA_FAST = 12019,
        IUK_CAMERA_SLOW = 12020,
        IUK_NAVAL_SMOKE_TENDER = 12021,
        IUK_NAVAL_SIGNAL_FLARE = 12022,
        IUK_NAVAL_SELECT_PRIMARY_TARGET = 12023,
        IUD_NAVAL_SCROLL_PRIMARY_TARGET = 12024,
        IUD_NAVAL_TURNING = 12025,
        IUK_HUD_TOGGLE_MESSAGES_PANEL = 12026,
        IUK_HUD_ZOOM_1X_RADAR = 12027,
        IUK_HUD_ZOOM_4X_RADAR = 12028,
        IUK_NAVAL_UP_ENGINE_POWER = 12029,
        IUK_NAVAL_DOWN_ENGINE_POWER = 12030,
        IUK_SUBMARINE_DEPTH_RUDDER_UP = 12031,
        IUK_SUBMARINE_DEPTH_RUDDER_DOWN = 12032,
        IUK_SUBMARINE_DIVING_EMERSION = 12033,
        IUK_SYS_L_SHIFT = 12034,
        IUK_SYS_R_SHIFT = 12035,
        IUK_SYS_L_CONTROL = 12036,
        IUK_SYS_R_CONTROL = 12037,
        IUK_SYS_L_ALT = 12038,
        IUK_SYS_R_ALT = 12039,
        IUK_HUD_SWITCH_TACTIC_MODE = 12040,
        IUK_HUD_HELP = 12041,
        IUK_HUD_OBJECTIVES = 12042,
        IUK_HUD_TOGGTE_MAXIMIZE_MAP = 12043,
        IUK_GROUPS_SELECTALLUNITS = 12044,
        IUK_ADD_WAYPOINT = 12045,
        IUK_NET_SUICIDE = 12046,
        IUK_CREW_SHOW_HIDE = 12047,
        IUK_FORWARD = 12048,
        IUK_ZIGZAG = 12049,
        IUK_RETREAT = 12050,
        IUK_USER_FORMATION = 12051,
        IUK_HLINE_FORMATION = 12052,
        IUK_VLINE_FORMATION = 12053,
        IUK_QUAD_FORMATION = 12054,
        IUK_GUI_TIME1X = 12055,
        IUK_GUI_TIME2X = 12056,
        IUK_ENGINE_REPAIR = 12057,
        IUK_CATAPULT_PLANE = 12058,
        IUK_FIRE_REPAIR = 12059,
        IUK_HULL_REPAIR = 12060,
        IUK_NET_STAT = 12061,
        IUK_HUD1_COMMANDS = 12062,
        IUK_RUN_DEBUGGER = 12063,
        IUK_REMOVE_LAST_WAYPOINT = 12064,
        IUK_DELETE_ALL_WAYPOINTS = 12065,
    };

    struct sInput : EdaxStruct {
        ARRAY<INPUT_BLOCK> input_block;   // in file order
        void Transfer(EdaxArchive& ar) override;
    };

    static constexpr const char* kFileName = "settings_input.xml";
    // The block the command list leaves out.
    static constexpr const char* kSystemBlockName = "system";

    // sProfileFolder ends with a separator; empty means no profile, so only
    // the default file is read and nothing can be saved.
    explicit InputSettings(const StringA& sProfileFolder, bool bDefaults = false);

    void Transfer(EdaxArchive& ar) override;
    StringA GetDefaultFileName() const override;

    // The first block of exactly that name; null for an empty name or none.
    INPUT_BLOCK* FindBlock(const StringA& sName);
    // key_1 and key_2 of the first key binding of the command, blocks and
    // bindings in order; {-1, -1} when there is none. Hits are remembered
    // until the next rebinding.
    KeyPair GetCommandKeys(uint32_t dwCommand) const;
    // Rebinds a command given by name; "-" or "+" before the name selects the
    // lowering or raising keys of an axis command. Key names: empty unbinds,
    // an unknown name gives code 0. The shortcut is never changed.
    void SetCommandKeys(const StringA& sCommand, const StringA& sKey1, const StringA& sKey2);
    // Every block but "system", with one row per key binding and two per
    // axis binding; bHideShortcutKeys leaves out key bindings with a shortcut.
    void BuildCommandList(ARRAY<InputCommandGroup>& aGroups, bool bHideShortcutKeys) const;
    // Writes the profile's file whole; false (logged) when it was not written.
    bool Save();

    sInput input_setting;

private:
    void Load(bool bDefaults);
    // False, logged, when the profile's file exists but gives no bindings.
    bool LoadProfileFile(const StringA& sPath);
    void LoadDefaults();
    void FillGroup(const INPUT_BLOCK& block, bool bHideShortcutKeys, InputCommandGroup& group) const;

    StringA m_sProfileFolder;
    // The profile's file exists but may not be read: it is not saved over.
    bool m_bSaveBlocked = false;
    mutable std::map<uint32_t, KeyPair> m_mapCommandKeys;
};
