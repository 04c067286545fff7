#pragma once
#include "platform/video/TheoraStream.h"
#include "platform/video/VideoFrame.h"

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace video {

// Levels of the engine's log that the player's reports use.
enum class LogLevel { Notice = 2, Warning = 3, Error = 4 };
using LogSink = std::function<void(LogLevel level, const std::string& text)>;
// Seconds on a steady clock; pictures fall due by it.
using VideoClock = std::function<double()>;

// A borderless, maximised window of its own that plays one Ogg Theora file
// until the video ends, a key or a mouse button is pressed, or the window is
// closed. The sound track is decoded and dropped.
class VideoWindow {
public:
    static constexpr const char* kTitle = "Korvane";
    static constexpr int kInitialWidth = 400;
    static constexpr int kInitialHeight = 300;

    explicit VideoWindow(LogSink log = {});
    ~VideoWindow();
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    // Opens the file, then the window, and shows the first picture. False
    // (with the reason logged) when either fails; no window is left open.
    bool Play(const std::string& path);
    // Playing from a successful Play until the window closes.
    bool IsPlaying() const { return m_bPlaying; }
    // Destroys the window; playing ends.
    void Close();

    // One pass of the message pump: waits until an event arrives or the next
    // picture is due, then handles every queued event and shows the pictures
    // that are due. True when the application was asked to quit (the request
    // is consumed).
    bool Pump();

    // Replaces the system's performance counter as the clock pictures fall
    // due by (an empty clock restores it); set before Play.
    void SetClock(VideoClock clock) { m_clock = std::move(clock); }

    uint32_t WindowId() const;
    int FramesShown() const { return m_nFramesShown; }
    const VideoFrame& LastFrame() const { return m_frame; }

private:
    bool OpenWindow();
    void HandleEvent(const SDL_Event& event, bool& quit);
    void AdvanceVideo();
    bool ShowNextFrame();
    void Draw();
    double Now() const;
    void Log(LogLevel level, const std::string& text) const;

    LogSink m_log;
    VideoClock m_clock;
    TheoraStream m_stream;
    VideoFrame m_frame;
    SDL_Window* m_pWindow = nullptr;
    SDL_Renderer* m_pRenderer = nullptr;
    SDL_Texture* m_pTexture = nullptr;
    bool m_bVideoStarted = false;
    bool m_bPlaying = false;
    double m_fStartTime = 0.0;
    int m_nFramesShown = 0;
};

} // namespace video
