/*
 * Scans the arguments for the switch, checks each value found and stops at the first malformed
 * one, with the message in error.
 */
#include "app/AutoMissionSwitch.h"

#include <cctype>
#include <cstring>

namespace {

constexpr const char* kSwitch = "automission";
constexpr size_t kMaxLength = 200;

// The switch's value when the argument is the switch ("" for none given),
// false for any other argument.
bool SwitchValue(const std::string& arg, std::string& value, bool& hasValue) {
    const size_t nameLength = std::strlen(kSwitch);
    if (arg.size() < nameLength + 1 || (arg[0] != '-' && arg[0] != '/'))
        return false;
    // Only the argument is lowered, so kSwitch itself must stay in lower case.
    for (size_t i = 0; i < nameLength; ++i)
        if (std::tolower(static_cast<unsigned char>(arg[1 + i])) != kSwitch[i])
            return false;
    // What follows the name must be empty or start with a colon, so "-automissions" is another
    // argument, while "-automission:" has a value, though an empty one.
    const std::string rest = arg.substr(1 + nameLength);
    if (!rest.empty() && rest[0] != ':')
        return false;
    hasValue = !rest.empty();
    value = hasValue ? rest.substr(1) : std::string();
    return true;
}

// Letters, digits and "_-./\", no way out of the missions folder, no
// absolute path.
bool IsMissionName(const std::string& name) {
    // Refusing ".." anywhere also refuses a name such as "a..b".
    if (name.empty() || name.size() > kMaxLength || name.find("..") != std::string::npos || name[0] == '/' ||
        name[0] == '\\')
        return false;
    // The cast matters because isalnum is undefined for negative values other than EOF.
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("_-./\\", c) == nullptr)
            return false;
    return true;
}

} // namespace

bool ReadAutoMissionSwitch(const std::vector<std::string>& args, std::string& mission, std::string& error) {
    for (const std::string& arg : args) {
        std::string value;
        bool hasValue = false;
        if (!SwitchValue(arg, value, hasValue))
            continue;
        if (!hasValue || !IsMissionName(value)) {
            error = "Malformed value for switch -automission: '" + value +
                    "' (expected a mission's name below the missions folder, such as training/torpedo_run)";
            return false;
        }
        mission = value;
    }
    return true;
}
