#include "config/InitialParams.h"

#include "config/ConfigFields.h"
#include "core/XmlDocument.h"

void INITIAL_PARAMS::LoadXml(XmlDocument& doc) {
    ConfigFields fields(doc, ConfigFields::Mode::Read);
    Transfer(fields);
    if (locale.IsEmpty())
        locale = "en";
    if (menu_mission_holder.IsEmpty())
        menu_mission_holder = "menu";
    if (empty_mission_holder.IsEmpty())
        empty_mission_holder = "empty";
    if (log_level > kMaxLogLevel)
        log_level = kMaxLogLevel;
    if (force_water_mode != 1 && force_water_mode != 3 && force_water_mode != 4)
        force_water_mode = -1;
}
