#pragma once
#include <string>
#include <vector>

namespace dxut {

// The framework's standard command-line switches. Every switch is accepted
// ("-name" or "/name", any case, value after ':'); unknown ones are ignored.
struct CommandLine {
    int forceApi = 0;              // 0 = not forced, else 9 or 10
    int adapter = -1;
    int output = -1;
    bool windowed = false;
    bool fullscreen = false;
    bool forceHal = false;
    bool forceRef = false;
    bool forcePureHwvp = false;
    bool forceHwvp = false;
    bool forceSwvp = false;
    int forceVsync = -1;           // -1 = not forced, else 0 or 1
    int width = 0;
    int height = 0;
    int startX = -1;
    int startY = -1;
    float constantFrameTime = 0;   // 0 = real frame time
    int quitAfterFrame = 0;        // 0 = never
    bool noErrorMsgBoxes = false;
    bool noStats = false;
    bool relaunchMce = false;
    bool automation = false;

    // Parses the switches; on a malformed value returns false with a message
    // naming the switch, leaving earlier switches applied.
    bool Parse(const std::vector<std::string>& args, std::string& error);
};

} // namespace dxut
