#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

class XmlDocument;

// The start parameters, read once at start-up from "start.ini" beside the
// executable and never written. Every key keeps its default when its element
// is missing. Members are named after their keys.
struct INITIAL_PARAMS : EdaxStruct {
    INITIAL_PARAMS() = default;

    // Names the keys in file order.
    void Transfer(EdaxArchive& ar) override;
    // Reads the keys from the document's cursor, then applies the
    // corrections: empty texts get their names, log_level is at most 5, and
    // a water mode other than 1, 3 or 4 means no override (-1).
    void LoadXml(XmlDocument& doc) override;

    uint32_t creation_width = 1024;
    uint32_t creation_height = 768;
    StringA locale;
    StringA auto_mission;
    StringA menu_mission_holder;
    StringA empty_mission_holder;
    bool play_intro = false;
    uint32_t log_level = 2;
    bool debug_weapon = false;
    bool short_asserts = false;
    bool physx_use_hw = false;
    bool single_thread = true;
    bool ignore_asserts = false;
    bool disable_sound = false;
    bool no_exception_error_box = false;
    uint32_t profile_level = 0;
    uint32_t profile_quote = 0;
    bool fixed_time_mode = false;
    bool disable_effects_preload = false;
    bool disable_pvq_rewrite = false;
    bool missionstats_debug = false;
    int32_t force_water_mode = -1;
    bool enable_stdcon = false;
    bool show_fps = false;
    bool window_state = false;
    bool all_missions_unlocked = false;
    bool debug_input = false;
    bool god_mode = false;
    uint32_t dump_type = 0;
    bool show_script_errors = false;
    float heap_check_interval = 0.0f;
    // How long a script call may run before it is interrupted, in seconds:
    // running a script when it is loaded, and each call per frame (think,
    // processInput); 0 or less never interrupts.
    float script_load_timeout = 5.0f;
    float script_call_timeout = 0.8f;
    // The UDP port of network games: a server listens on it, a client
    // connects and searches on it. Outside 1..65535 the default holds.
    uint32_t net_port = kDefaultNetPort;

    static constexpr uint32_t kMaxLogLevel = 5;
    static constexpr uint32_t kDefaultNetPort = 32123;
};
