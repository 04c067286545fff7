/*
 * Finds the intro video, plays it in a window that lives only as long as RunIntroVideo, and pumps
 * messages until playback stops or a quit is asked. If playback cannot start, the player sees a
 * message box and start-up goes on.
 */
#include "app/IntroVideo.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/os/MessageBox.h"
#include "platform/os/PathResolver.h"
#include "platform/video/VideoWindow.h"

#include <string>

namespace {

constexpr const char* kIntroVideoLog = "GAMERELEASE\\VideoWindow";
// "Reinstall the video codec to play the video", "Video playback error".
constexpr const char* kFailureText =
    "\xC4\xEB\xFF \xE2\xEE\xF1\xEF\xF0\xEE\xE8\xE7\xE2\xE5\xE4\xE5\xED\xE8\xFF \xE2\xE8\xE4\xE5\xEE "
    "\xED\xE5\xEE\xE1\xF5\xEE\xE4\xE8\xEC\xEE \xEF\xE5\xF0\xE5\xF3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC "
    "\xE2\xE8\xE4\xE5\xEE \xEA\xEE\xE4\xE5\xEA!";
constexpr const char* kFailureCaption =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2\xEE\xEF\xF0\xEE\xE8\xE7\xE2\xE5\xE4\xE5\xED\xE8\xFF \xE2\xE8\xE4\xE5\xEE";

void LogFromPlayer(video::LogLevel level, const std::string& text) {
    Logger& log = Logger::Instance();
    // The player's level is used as the logger's number unchanged, so the two scales have to
    // agree.
    const int nLevel = static_cast<int>(level);
    if (log.IsEnabled(nLevel))
        log.Log(nLevel, kIntroVideoLog, __LINE__, "%s", text.c_str());
}

} // namespace

std::string FindIntroVideo() {
    const StringA sFound = CFileSystem::Instance().FindFile(kIntroVideoPath, true);
    return os::ResolvePath(sFound.View());
}

bool PlayIntroVideo(video::VideoWindow& window) {
    if (window.Play(FindIntroVideo()))
        return true;
    os::ShowMessageBox(kFailureCaption, kFailureText);
    return false;
}

bool PumpIntroMessages(video::VideoWindow& window) { return window.Pump(); }

bool RunIntroVideo() {
    video::VideoWindow window(LogFromPlayer);
    // The result is not needed: IsPlaying decides whether the loop runs at all, and if it does
    // not, quit stays false.
    PlayIntroVideo(window);
    bool quit = false;
    while (!quit && window.IsPlaying())
        quit = PumpIntroMessages(window);
    return quit;
}
