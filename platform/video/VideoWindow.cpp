/*
 * Plays one video in an SDL window of its own. Play opens the stream, then the window, then shows
 * the first picture; from there the caller keeps calling Pump, which sleeps until an event or the
 * next due time and lets AdvanceVideo show what is due. The count in m_nFramesShown ties this
 * together: added to m_fStartTime in frame durations, it gives the moment the next picture falls
 * due. Key presses, errors and the end of the stream all lead to Close, which may be called in any
 * state.
 */
#include "platform/video/VideoWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace video {

VideoWindow::VideoWindow(LogSink log) : m_log(std::move(log)) {}

VideoWindow::~VideoWindow() { Close(); }

void VideoWindow::Log(LogLevel level, const std::string& text) const {
    if (m_log)
        m_log(level, text);
}

double VideoWindow::Now() const {
    if (m_clock)
        return m_clock();
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

uint32_t VideoWindow::WindowId() const { return m_pWindow ? SDL_GetWindowID(m_pWindow) : 0; }

bool VideoWindow::Play(const std::string& path) {
    Close();
    // Reset here and not in Close, so the count of the last video can still be read after its
    // window has gone.
    m_nFramesShown = 0;
    if (!m_stream.OpenFile(path)) {
        Log(LogLevel::Error, "Can't play video '" + path + "': " + m_stream.Error());
        return false;
    }
    // Needs the open stream, because the texture takes its size from the stream's width and
    // height.
    if (!OpenWindow()) {
        Close();
        return false;
    }
    m_bPlaying = true;
    // Taken before the first picture, which counts as due at once. At 1/25 s per frame the second
    // falls due 0.04 s after this moment and the third after 0.08 s.
    m_fStartTime = Now();
    if (!ShowNextFrame()) {
        Log(LogLevel::Error, "Can't play video '" + path + "': " +
                                 (m_stream.Error().empty() ? std::string("it holds no picture") : m_stream.Error()));
        Close();
        return false;
    }
    return true;
}

bool VideoWindow::OpenWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log(LogLevel::Error, std::string("Can't start video output: ") + SDL_GetError());
        return false;
    }
    m_bVideoStarted = true;
    m_pWindow = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kInitialWidth,
                                 kInitialHeight, SDL_WINDOW_BORDERLESS | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_HIDDEN);
    if (m_pWindow)
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
    if (m_pRenderer)
        m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                       m_stream.Width(), m_stream.Height());
    // One test covers three failures: without a window no renderer is made, and without a renderer
    // no texture. Whatever was made is left for Play to destroy through Close.
    if (!m_pTexture) {
        Log(LogLevel::Error, std::string("Can't create the video window: ") + SDL_GetError());
        return false;
    }
    // Maximised even where no window manager acts on the flag.
    SDL_Rect bounds;
    // The display index is negative when SDL can't tell, and then display 0 is used. The window is
    // still hidden here, so it isn't seen moving.
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(m_pWindow)), &bounds) == 0) {
        SDL_SetWindowPosition(m_pWindow, bounds.x, bounds.y);
        SDL_SetWindowSize(m_pWindow, bounds.w, bounds.h);
    }
    SDL_ShowWindow(m_pWindow);
    return true;
}

void VideoWindow::Close() {
    // The texture goes before the renderer and the renderer before the window, since destroying a
    // renderer also frees its textures.
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer)
        SDL_DestroyRenderer(m_pRenderer);
    if (m_pWindow)
        SDL_DestroyWindow(m_pWindow);
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
    m_pWindow = nullptr;
    if (m_bVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_bVideoStarted = false;
    }
    m_stream.Close();
    m_bPlaying = false;
}

bool VideoWindow::Pump() {
    bool quit = false;
    if (!m_bPlaying)
        return quit;
    const double due = m_fStartTime + m_nFramesShown * m_stream.FrameDuration();
    // Rounded up so that the wait doesn't end just short of the due time: 12.3 ms left waits 13. A
    // picture already late gives 0, which only polls.
    const int waitMs = std::max(0, static_cast<int>(std::ceil((due - Now()) * 1000.0)));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMs)) {
        HandleEvent(event, quit);
        while (SDL_PollEvent(&event))
            HandleEvent(event, quit);
    }
    AdvanceVideo();
    return quit;
}

void VideoWindow::HandleEvent(const SDL_Event& event, bool& quit) {
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
        Close();
        break;
    case SDL_WINDOWEVENT:
        // After Close the id is 0, so window events still in the queue are passed over. Key and
        // mouse presses have no such test and count for any window.
        if (event.window.windowID != WindowId())
            break;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            Close();
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Draw();
        break;
    default:
        break;
    }
}

// Shows the pictures whose time has come; the end of the video closes the window.
void VideoWindow::AdvanceVideo() {
    const double duration = m_stream.FrameDuration();
    // Catches up without skipping: with 3 pictures shown, 0.04 s each and 0.21 s gone, those due
    // at 0.12, 0.16 and 0.20 are shown and the one at 0.24 waits. Close clears m_bPlaying, which
    // ends the loop.
    while (m_bPlaying && Now() >= m_fStartTime + m_nFramesShown * duration) {
        if (!ShowNextFrame()) {
            // An empty error means the video simply reached its end, so nothing is logged.
            if (!m_stream.Error().empty())
                Log(LogLevel::Warning, "Video playback stopped: " + m_stream.Error());
            Close();
        }
    }
}

bool VideoWindow::ShowNextFrame() {
    if (!m_stream.NextFrame(m_frame))
        return false;
    // Counted before Draw, which leaves the texture out while the count is 0.
    ++m_nFramesShown;
    // A picture of another size wouldn't match the texture; it is still counted, and Draw repeats
    // the one before.
    if (m_frame.width == m_stream.Width() && m_frame.height == m_stream.Height())
        SDL_UpdateTexture(m_pTexture, nullptr, m_frame.rgb.data(), m_frame.width * 3);
    Draw();
    return true;
}

// The whole picture stretched over the client area.
void VideoWindow::Draw() {
    if (!m_pRenderer)
        return;
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    if (m_nFramesShown > 0)
        SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr);
    SDL_RenderPresent(m_pRenderer);
}

} // namespace video
