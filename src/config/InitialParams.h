#pragma once
#include "core/StringA.h"

#include <cstdint>

class XmlDocument;

// The start parameters, read once at start-up from "start.ini" beside the
// executable and never written. Every key keeps its default when its element
// is missing. Members are named after their keys.
struct INITIAL_PARAMS {
    INITIAL_PARAMS() = default;

    // Names the 31 keys in file order.
    template <typename Archive>
    void Transfer(Archive& ar);
    // Reads the keys from the document's root, then applies the corrections:
    // empty texts get their names, log_level is at most 5, and a water mode
    // other than 1, 3 or 4 means no override (-1).
    void LoadXml(XmlDocument& doc);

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

    static constexpr uint32_t kMaxLogLevel = 5;
};

template <typename Archive>
void INITIAL_PARAMS::Transfer(Archive& ar) {
    // Absent keys keep their defaults.
    constexpr bool kKeep = true;
    ar.Field("creation_width", creation_width, kKeep);
    ar.Field("creation_height", creation_height, kKeep);
    ar.Field("locale", locale, kKeep);
    ar.Field("auto_mission", auto_mission, kKeep);
    ar.Field("menu_mission_holder", menu_mission_holder, kKeep);
    ar.Field("empty_mission_holder", empty_mission_holder, kKeep);
    ar.Field("play_intro", play_intro, kKeep);
    ar.Field("log_level", log_level, kKeep);
    ar.Field("debug_weapon", debug_weapon, kKeep);
    ar.Field("short_asserts", short_asserts, kKeep);
    ar.Field("physx_use_hw", physx_use_hw, kKeep);
    ar.Field("single_thread", single_thread, kKeep);
    ar.Field("ignore_asserts", ignore_asserts, kKeep);
    ar.Field("disable_sound", disable_sound, kKeep);
    ar.Field("no_exception_error_box", no_exception_error_box, kKeep);
    ar.Field("profile_level", profile_level, kKeep);
    ar.Field("profile_quote", profile_quote, kKeep);
    ar.Field("fixed_time_mode", fixed_time_mode, kKeep);
    ar.Field("disable_effects_preload", disable_effects_preload, kKeep);
    ar.Field("disable_pvq_rewrite", disable_pvq_rewrite, kKeep);
    ar.Field("missionstats_debug", missionstats_debug, kKeep);
    ar.Field("force_water_mode", force_water_mode, kKeep);
    ar.Field("enable_stdcon", enable_stdcon, kKeep);
    ar.Field("show_fps", show_fps, kKeep);
    ar.Field("window_state", window_state, kKeep);
    ar.Field("all_missions_unlocked", all_missions_unlocked, kKeep);
    ar.Field("debug_input", debug_input, kKeep);
    ar.Field("god_mode", god_mode, kKeep);
    ar.Field("dump_type", dump_type, kKeep);
    ar.Field("show_script_errors", show_script_errors, kKeep);
    ar.Field("heap_check_interval", heap_check_interval, kKeep);
}
