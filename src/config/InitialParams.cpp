/*
 * Ties the start parameters to their file keys and corrects what was read. Transfer names the
 * keys, and LoadXml lets the base class load first, so the corrections work on the loaded values.
 * They run in LoadXml alone: a member assigned elsewhere is not checked.
 */
#include "config/InitialParams.h"

#include "edax/RecordField.h"

namespace {

// Absent keys keep their defaults.
template <class T>
void Key(EdaxArchive& ar, T& value, FieldKey name) {
    // The keep flag leaves the member's initial value in place when its element is absent, so the
    // initialisers in the struct serve as the defaults.
    RecordField(ar, value, name, EDAX_F_KEEP);
}

} // namespace

void INITIAL_PARAMS::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    Key(ar, creation_width, "creation_width");
    Key(ar, creation_height, "creation_height");
    Key(ar, locale, "locale");
    Key(ar, auto_mission, "auto_mission");
    Key(ar, menu_mission_holder, "menu_mission_holder");
    Key(ar, empty_mission_holder, "empty_mission_holder");
    Key(ar, play_intro, "play_intro");
    Key(ar, log_level, "log_level");
    Key(ar, debug_weapon, "debug_weapon");
    Key(ar, short_asserts, "short_asserts");
    Key(ar, physx_use_hw, "physx_use_hw");
    Key(ar, single_thread, "single_thread");
    Key(ar, ignore_asserts, "ignore_asserts");
    Key(ar, disable_sound, "disable_sound");
    Key(ar, no_exception_error_box, "no_exception_error_box");
    Key(ar, profile_level, "profile_level");
    Key(ar, profile_quote, "profile_quote");
    Key(ar, fixed_time_mode, "fixed_time_mode");
    Key(ar, disable_effects_preload, "disable_effects_preload");
    Key(ar, disable_pvq_rewrite, "disable_pvq_rewrite");
    Key(ar, missionstats_debug, "missionstats_debug");
    Key(ar, force_water_mode, "force_water_mode");
    Key(ar, enable_stdcon, "enable_stdcon");
    Key(ar, show_fps, "show_fps");
    Key(ar, window_state, "window_state");
    Key(ar, all_missions_unlocked, "all_missions_unlocked");
    Key(ar, debug_input, "debug_input");
    Key(ar, god_mode, "god_mode");
    Key(ar, dump_type, "dump_type");
    Key(ar, show_script_errors, "show_script_errors");
    Key(ar, heap_check_interval, "heap_check_interval");
    Key(ar, script_load_timeout, "script_load_timeout");
    Key(ar, script_call_timeout, "script_call_timeout");
    Key(ar, net_port, "net_port");
}

void INITIAL_PARAMS::LoadXml(XmlDocument& doc) {
    EdaxStruct::LoadXml(doc);
    // The text members start out empty, so this one test covers both a missing key and an empty
    // element. auto_mission gets no such name and may stay empty.
    if (locale.IsEmpty())
        locale = "en";
    if (menu_mission_holder.IsEmpty())
        menu_mission_holder = "menu";
    if (empty_mission_holder.IsEmpty())
        empty_mission_holder = "empty";
    // The level is unsigned, so only the upper bound needs a test: 9 becomes 5, 0 stays 0.
    if (log_level > kMaxLogLevel)
        log_level = kMaxLogLevel;
    // For example, 0 and 2 both end as -1, while 3 is kept.
    if (force_water_mode != 1 && force_water_mode != 3 && force_water_mode != 4)
        force_water_mode = -1;
    // The member is 32 bits wide, so a port such as 70000 is still seen whole here and becomes
    // 32123; 65535 is kept.
    if (net_port == 0 || net_port > 0xFFFF)
        net_port = kDefaultNetPort;
}
