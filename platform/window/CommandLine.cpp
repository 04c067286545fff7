/*
 * Turns command-line arguments into the fields of CommandLine. Parse takes the arguments in order,
 * lets SplitSwitch break each into name and value, and matches the name against the known
 * switches. ParseInt and ParseSeconds check a value fully before storing it, so a bad one leaves
 * its field unchanged, fills in the error and ends the parse. Fields aren't reset first, so a
 * later switch overrides an earlier one.
 */
#include "platform/window/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace dxut {
namespace {

struct Switch {
    std::string name;   // lower case, without the leading '-' or '/'
    std::string value;
    bool hasValue = false;
};

bool SplitSwitch(const std::string& arg, Switch& out) {
    // A lone "-" or a plain word isn't a switch, and Parse passes over it.
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
        return false;
    const std::string body = arg.substr(1);
    // Only the first colon divides: "/Width:800" gives "width" and "800", while "-a:b:c" gives "a"
    // and "b:c". The value keeps its case.
    const size_t colon = body.find(':');
    out.name = body.substr(0, colon);
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : out.name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.hasValue = colon != std::string::npos;
    out.value = out.hasValue ? body.substr(colon + 1) : std::string();
    return true;
}

bool ParseInt(const Switch& s, int minValue, int maxValue, int& out, std::string& error) {
    // strtol sets errno on overflow but doesn't clear it on success, so an older ERANGE would look
    // like a bad value.
    errno = 0;
    char* end = nullptr;
    const long v = s.hasValue && !s.value.empty() ? std::strtol(s.value.c_str(), &end, 10) : 0;
    // The first two tests must come first: without a value strtol isn't called and end is still
    // null. A number followed by other text, such as "80x", fails because end stops at the "x".
    // The range is checked as a long, before narrowing to int.
    if (!s.hasValue || s.value.empty() || *end != '\0' || errno == ERANGE || v < minValue || v > maxValue) {
        error = "Malformed value for switch -" + s.name + ": '" + s.value + "' (expected a whole number from " +
                std::to_string(minValue) + " to " + std::to_string(maxValue) + ")";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ParseSeconds(const Switch& s, float& out, std::string& error) {
    char* end = nullptr;
    const double v = s.hasValue && !s.value.empty() ? std::strtod(s.value.c_str(), &end) : 0.0;
    // Written as !(v > 0.0) so that NaN, which strtod accepts, is refused too; the upper limit
    // refuses infinity.
    if (!s.hasValue || s.value.empty() || *end != '\0' || !(v > 0.0) || v > 3600.0) {
        error = "Malformed value for switch -" + s.name + ": '" + s.value + "' (expected seconds above 0)";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

} // namespace

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    constexpr int kMaxSize = 16384;
    for (const std::string& arg : args) {
        Switch s;
        if (!SplitSwitch(arg, s))
            continue;
        bool ok = true;
        const std::string& n = s.name;
        if (n == "forceapi") {
            ok = ParseInt(s, 9, 10, forceApi, error);
        } else if (n == "adapter") {
            ok = ParseInt(s, 0, 63, adapter, error);
        } else if (n == "output") {
            ok = ParseInt(s, 0, 63, output, error);
        } else if (n == "windowed") {
            // Windowed and fullscreen clear each other, so the last one given wins; forcehal and
            // forceref do the same. Switches of this plain kind ignore a value, so "-windowed:0"
            // still sets windowed.
            windowed = true, fullscreen = false;
        } else if (n == "fullscreen") {
            fullscreen = true, windowed = false;
        } else if (n == "forcehal") {
            forceHal = true, forceRef = false;
        } else if (n == "forceref") {
            forceRef = true, forceHal = false;
        } else if (n == "forcepurehwvp") {
            // This flag and the next two don't clear one another, so several can be set at once.
            forcePureHwvp = true;
        } else if (n == "forcehwvp") {
            forceHwvp = true;
        } else if (n == "forceswvp") {
            forceSwvp = true;
        } else if (n == "forcevsync") {
            ok = ParseInt(s, 0, 1, forceVsync, error);
        } else if (n == "width") {
            ok = ParseInt(s, 1, kMaxSize, width, error);
        } else if (n == "height") {
            ok = ParseInt(s, 1, kMaxSize, height, error);
        } else if (n == "startx") {
            // Negative positions are allowed, so "-startx:-1" can't be told from the default of
            // -1.
            ok = ParseInt(s, -kMaxSize, kMaxSize, startX, error);
        } else if (n == "starty") {
            ok = ParseInt(s, -kMaxSize, kMaxSize, startY, error);
        } else if (n == "constantframetime") {
            ok = ParseSeconds(s, constantFrameTime, error);
        } else if (n == "quitafterframe") {
            // Starts at 1 because 0 stands for never.
            ok = ParseInt(s, 1, 0x7FFFFFFF, quitAfterFrame, error);
        } else if (n == "noerrormsgboxes") {
            noErrorMsgBoxes = true;
        } else if (n == "nostats") {
            noStats = true;
        } else if (n == "relaunchmce") {
            relaunchMce = true;
        } else if (n == "automation") {
            automation = true;
        }
        // An unknown name matches no branch and leaves ok true, so it is ignored.
        if (!ok)
            return false;
    }
    return true;
}

} // namespace dxut
