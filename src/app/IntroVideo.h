#pragma once
#include <string>

namespace video {
class VideoWindow;
}

// The intro video's place in the game data; found with any letter case.
inline constexpr const char* kIntroVideoPath = "\\VIDEO\\logo.ogv";

// The host path of the intro video (as it would be when it is missing).
std::string FindIntroVideo();

// Opens the window and starts playback; a missing or unplayable video is
// logged and shown in a message box once, and start-up goes on without it.
bool PlayIntroVideo(video::VideoWindow& window);
// One pass of the intro's message pump; true when the application was asked
// to quit.
bool PumpIntroMessages(video::VideoWindow& window);

// The start-up's intro step: plays the video until it ends, a key or a mouse
// button is pressed or playback fails. True when a quit was asked meanwhile.
bool RunIntroVideo();
