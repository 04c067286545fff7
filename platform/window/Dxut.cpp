/*
 * Turns SDL events into Windows-style messages for the program's message procedure, and drives an
 * OpenGL device through acceptance, creation, reset, loss and destruction callbacks. The order of
 * calls is Init, CreateWindow, CreateDevice, MainLoop, Cleanup, with the callbacks registered
 * before the step that uses them. Dispatch routes an event to a handler, the handler calls the
 * message procedure, and the built-in reaction (quit, fullscreen, resize) follows. The functions
 * share one State object reached through S(), which has no lock of its own;
 * PostMessageFromAnyThread does not touch it and goes through SDL's event queue instead.
 */
#include "platform/window/Dxut.h"
#include "platform/window/AdapterInfo.h"

#include "platform/window/ContextHandoff.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowPlacement.h"

#include <SDL.h>
#include <GL/gl.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// Gates both halves of the disable and enable pair in StartVideo, so they are compiled in or left
// out together.
#define KORVANE_LSAN 1
#endif

#include <algorithm>
#include <cstdio>

namespace dxut {
namespace {

// One set per API. Each function is stored with the context pointer that is handed back to it. A
// null function is skipped, and where an answer is expected it counts as consent.
struct ApiCallbacks {
    IsDeviceAcceptableCallback acceptable = nullptr;
    void* acceptableCtx = nullptr;
    DeviceCreatedCallback created = nullptr;
    void* createdCtx = nullptr;
    DeviceResetCallback reset = nullptr;
    void* resetCtx = nullptr;
    DeviceLostCallback lost = nullptr;
    void* lostCtx = nullptr;
    DeviceDestroyedCallback destroyed = nullptr;
    void* destroyedCtx = nullptr;
    FrameRenderCallback render = nullptr;
    void* renderCtx = nullptr;
};

// Everything Reset has to forget lives here: it assigns a fresh State, so a new field needs a
// default value that means "not started yet".
struct State {
    CommandLine commandLine;
    std::string lastError;
    bool sdlStarted = false;
    bool inMainLoop = false;
    bool quitRequested = false;
    int exitCode = 0;
    bool d3d9Supported = true;
    bool d3d10Supported = false;
    bool hotAltEnter = true, hotEscape = true, hotPause = true;
    bool active = false;
    bool deviceReset = false; // reset callback has run since the last loss
    uint64_t frames = 0;
    ModifyDeviceSettingsCallback modify = nullptr;
    void* modifyCtx = nullptr;
    MsgProcCallback msgProc = nullptr;
    void* msgProcCtx = nullptr;
    ApiCallbacks api9, api10;
    Device device;
    DeviceSettings settings;
    // What the adapter told when its context was made: asked later from a
    // thread that does not hold the context, it could not answer.
    std::string adapterVendor;
    int maxSamples = 0;
};

// Built on first use, so callbacks can be registered before Init has run.
State& S() {
    static State state;
    return state;
}

ApiCallbacks& CallbacksFor(Api api) { return api == Api::D3D10 ? S().api10 : S().api9; }

// Asked on the thread that has just made the context current.
void ReadAdapterFacts(State& s) {
    const auto* pszVendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    // glGetString may give null, and a std::string must not be built from null.
    s.adapterVendor = pszVendor ? pszVendor : "";
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    s.maxSamples = glGetError() == GL_NO_ERROR ? samples : 0;
}

// The engine's text is Windows-1251; SDL speaks UTF-8.
std::string Convert(const char* to, const char* from, const std::string& text) {
    // The length counts the terminating zero, so the converted text ends in one too and can be
    // read as a C string below. If the conversion fails, the caller gets the text back
    // unconverted.
    char* out = SDL_iconv_string(to, from, text.c_str(), text.size() + 1);
    if (!out)
        return text;
    std::string result(out);
    SDL_free(out);
    return result;
}

// Clears the flag before anything else, so without a message procedure the caller sees "not
// handled" and goes on with its default action.
intptr_t SendMessage(unsigned msg, uintptr_t w, intptr_t l, bool& handled) {
    handled = false;
    if (!S().msgProc)
        return 0;
    return S().msgProc(S().device.window, msg, w, l, &handled, S().msgProcCtx);
}

// Despite the name nothing is queued: the procedure runs before this returns. Its result and its
// handled flag are dropped, so this suits messages with no default action to suppress.
void Post(unsigned msg, uintptr_t w = 0, intptr_t l = 0) {
    bool handled = false;
    SendMessage(msg, w, l, handled);
}

// Pairs each loss with an earlier successful reset. The flag is cleared before the callback runs,
// so a second call, even from inside the callback, does nothing.
void LoseDevice() {
    if (!S().deviceReset)
        return;
    S().deviceReset = false;
    const ApiCallbacks& cb = CallbacksFor(S().device.api);
    if (cb.lost)
        cb.lost(cb.lostCtx);
}

// The flag is set only once the program has accepted the reset; after a refusal LoseDevice has
// nothing to undo and stays silent.
bool ResetDevice() {
    const ApiCallbacks& cb = CallbacksFor(S().device.api);
    if (cb.reset && !cb.reset(&S().device, S().device.backBuffer, cb.resetCtx))
        return false;
    S().deviceReset = true;
    return true;
}

void OnResized(int width, int height) {
    if (width <= 0 || height <= 0 || !S().device.glContext)
        return;
    // SDL also reports sizes the back buffer already has; skipping them spares the program a
    // needless loss and reset.
    if (width == S().device.backBuffer.width && height == S().device.backBuffer.height)
        return;
    // The loss comes before the new size is stored, so the program lets go of its size-dependent
    // resources while the old size still stands, and the reset then sees the new one.
    LoseDevice();
    S().device.backBuffer.width = width;
    S().device.backBuffer.height = height;
    glViewport(0, 0, width, height);
    ResetDevice();
}

// Changes only the window and the setting. The back buffer follows when SDL reports the new size
// and OnResized runs.
void ToggleFullscreen() {
    SDL_Window* w = S().device.window;
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The value read before the switch is the answer after it: a window that was fullscreen is now
    // windowed.
    S().settings.windowed = full;
}

// The control character a key types, as the system's key translation gives
// it after the key's message (text input never carries these); 0 for none.
unsigned ControlCharacter(unsigned vk) {
    // For these three keys the virtual-key code equals the character code (8, 13 and 27), so the
    // code itself can be returned.
    switch (vk) {
    case VK_BACK:
    case VK_RETURN:
    case VK_ESCAPE:
        return vk;
    default:
        return 0;
    }
}

void HandleKey(const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const unsigned vk = SdlScancodeToVk(key.keysym.scancode);
    const int dik = SdlScancodeToDik(key.keysym.scancode);
    // Windows sends the system variants while Alt is held, for Alt itself and for F10. The test on
    // VK_MENU covers Alt's own release, when the modifier bit may already be gone.
    const bool sys = alt || vk == VK_MENU || key.keysym.scancode == SDL_SCANCODE_F10;
    const unsigned msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    bool handled = false;
    // For example, code 0x9C pressed packs to 0x011C0001: repeat count 1, scan code 0x1C and the
    // extended flag in bit 24. Its release also sets bits 30 and 31.
    SendMessage(msg, vk, static_cast<intptr_t>(KeyLParam(dik, !down)), handled);
    // With Alt or Ctrl held these keys type other characters or none.
    if (down && !sys && (key.keysym.mod & KMOD_CTRL) == 0)
        if (const unsigned c = ControlCharacter(vk))
            Post(WM_CHAR, c, 1);
    // Repeats still reach the program as messages, but the hotkeys below need a fresh press:
    // holding Alt+Enter toggles fullscreen once. A procedure that marks the key handled suppresses
    // them.
    if (handled || !down || key.repeat)
        return;
    if (S().hotAltEnter && alt && vk == VK_RETURN)
        ToggleFullscreen();
    else if (S().hotEscape && vk == VK_ESCAPE)
        Shutdown(0);
}

void HandleText(const char* utf8) {
    const std::string text = Convert("WINDOWS-1251", "UTF-8", utf8);
    // Unsigned, because Windows-1251 letters lie above 0x7F: byte 0xC0 must arrive as 192 and not
    // as a negative number widened to a huge one.
    for (unsigned char c : text)
        Post(WM_CHAR, c, 1);
}

// The side buttons share one message pair and are told apart by the high word of w: X1 gives
// 0x10000, any other extra button 0x20000. For the three main buttons w stays 0.
unsigned ButtonMessage(uint8_t button, bool down, uintptr_t& w) {
    w = 0;
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: w = static_cast<uintptr_t>(button == SDL_BUTTON_X1 ? 1 : 2) << 16;
             return down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    }
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Set before the messages go out, so IsActive already gives the new answer inside the
        // message procedure.
        S().active = true;
        Post(WM_ACTIVATE, WA_ACTIVE);
        Post(WM_SETFOCUS);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        S().active = false;
        Post(WM_ACTIVATE, WA_INACTIVE);
        Post(WM_KILLFOCUS);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The message goes first: while the procedure handles it, GetBackBufferDesc still reports
        // the old size.
        Post(WM_SIZE, 0, static_cast<intptr_t>(MakeLParam(e.data1, e.data2)));
        OnResized(e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_CLOSE: {
        bool handled = false;
        // The program may keep the window open by marking the message handled.
        SendMessage(WM_CLOSE, 0, 0, handled);
        if (!handled)
            Shutdown(0);
        break;
    }
    default:
        break;
    }
}

// The event type that carries messages posted from other threads.
uint32_t PostedMessageEvent() {
    // Registered once, on the first call from whichever thread comes first; later calls reuse the
    // number. SDL answers uint32_t(-1) when it has no event types left.
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

void Dispatch(const SDL_Event& e) {
    // Tested ahead of the switch because the type is known only at run time and cannot be a case
    // label. The second test keeps the failure value from matching an event.
    if (e.type == PostedMessageEvent() && e.type != uint32_t(-1)) {
        Post(static_cast<unsigned>(e.user.code), reinterpret_cast<uintptr_t>(e.user.data1),
             reinterpret_cast<intptr_t>(e.user.data2));
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        Shutdown(0);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(e.key);
        break;
    case SDL_TEXTINPUT:
        HandleText(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        Post(WM_SETCURSOR);
        // Each coordinate keeps its low 16 bits, so x = -1, y = 5 packs to 0x0005FFFF; the
        // receiver must read the halves as signed.
        Post(WM_MOUSEMOVE, 0, static_cast<intptr_t>(MakeLParam(e.motion.x, e.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        uintptr_t w = 0;
        const unsigned msg = ButtonMessage(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, w);
        Post(msg, w, static_cast<intptr_t>(MakeLParam(e.button.x, e.button.y)));
        break;
    }
    case SDL_MOUSEWHEEL:
        // One notch is 120 in the high word. Going through 16 bits keeps the sign there: one notch
        // down is -120, or 0xFF88, giving 0xFF880000. The position is sent as 0.
        Post(WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(e.wheel.y * 120)) << 16, 0);
        break;
    default:
        break;
    }
}

// Runs from the inside out: the loss and destruction callbacks while the context still exists,
// then the context, then the window. The pointers are cleared on the way, so a repeated call does
// nothing.
void TearDown() {
    State& s = S();
    if (s.device.glContext) {
        LoseDevice();
        const ApiCallbacks& cb = CallbacksFor(s.device.api);
        // Depends on the context alone, so it also runs when the created callback refused the
        // device.
        if (cb.destroyed)
            cb.destroyed(cb.destroyedCtx);
        SDL_GL_DeleteContext(s.device.glContext);
        s.device.glContext = nullptr;
    }
    if (s.device.window) {
        // Sent while the window still exists, since the procedure is given its handle.
        Post(WM_DESTROY);
        SDL_DestroyWindow(s.device.window);
        s.device.window = nullptr;
    }
}

SDL_GLContext CreateContext(SDL_Window* window) {
    // 4.5 where present (clip control), else 3.3 core.
    for (const int minor : {5, 3}) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // The minor version selects the pair: 5 goes with major 4, 3 with major 3. SDL reads these
        // attributes when the context is created, so they are set anew for each attempt.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, minor == 5 ? 4 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        if (SDL_GLContext ctx = SDL_GL_CreateContext(window))
            return ctx;
    }
    return nullptr;
}

// Offers each candidate device to the program; the first it accepts is used.
bool ChooseDevice(DeviceSettings& chosen) {
    State& s = S();
    // Direct3D 10 first when the program supports it, unless a switch forces one.
    std::vector<Api> apis;
    // 0 means no switch was given. A forced API is tried alone, even if the program did not
    // declare support for it; with 0 and both supported the order is D3D10, then D3D9.
    const int forced = s.commandLine.forceApi;
    if ((forced == 10 || forced == 0) && (s.d3d10Supported || forced == 10))
        apis.push_back(Api::D3D10);
    if ((forced == 9 || forced == 0) && (s.d3d9Supported || forced == 9))
        apis.push_back(Api::D3D9);
    for (const Api api : apis) {
        const ApiCallbacks& cb = CallbacksFor(api);
        DeviceCandidate candidate;
        candidate.api = api;
        candidate.hardware = !s.commandLine.forceRef;
        candidate.windowed = chosen.windowed;
        candidate.supportsTextureFormat = [](uint32_t) { return true; };
        if (cb.acceptable && !cb.acceptable(candidate, cb.acceptableCtx))
            continue;
        // The callback edits a copy, so changes made to a refused candidate do not leak into the
        // next one.
        DeviceSettings proposal = chosen;
        proposal.api = api;
        proposal.hardware = candidate.hardware;
        proposal.pureDevice = s.commandLine.forcePureHwvp;
        if (s.modify && !s.modify(proposal, s.modifyCtx))
            continue;
        chosen = proposal;
        return true;
    }
    s.lastError = "No compatible device was found";
    return false;
}

} // namespace

// Registering again replaces the earlier function, and null removes it. The functions are looked
// up when they are needed, so a change takes effect from the next use.
void SetCallbackDeviceChanging(ModifyDeviceSettingsCallback fn, void* ctx) { S().modify = fn, S().modifyCtx = ctx; }
void SetCallbackMsgProc(MsgProcCallback fn, void* ctx) { S().msgProc = fn, S().msgProcCtx = ctx; }
void SetCallbackDeviceAcceptable(Api api, IsDeviceAcceptableCallback fn, void* ctx) {
    CallbacksFor(api).acceptable = fn, CallbacksFor(api).acceptableCtx = ctx;
}
void SetCallbackDeviceCreated(Api api, DeviceCreatedCallback fn, void* ctx) {
    CallbacksFor(api).created = fn, CallbacksFor(api).createdCtx = ctx;
}
void SetCallbackDeviceReset(Api api, DeviceResetCallback fn, void* ctx) {
    CallbacksFor(api).reset = fn, CallbacksFor(api).resetCtx = ctx;
}
void SetCallbackDeviceLost(Api api, DeviceLostCallback fn, void* ctx) {
    CallbacksFor(api).lost = fn, CallbacksFor(api).lostCtx = ctx;
}
void SetCallbackDeviceDestroyed(Api api, DeviceDestroyedCallback fn, void* ctx) {
    CallbacksFor(api).destroyed = fn, CallbacksFor(api).destroyedCtx = ctx;
}
void SetCallbackFrameRender(Api api, FrameRenderCallback fn, void* ctx) {
    CallbacksFor(api).render = fn, CallbacksFor(api).renderCtx = ctx;
}

namespace {

// Connecting to the display is slow: the probe's connection is the one the
// launcher and the window use.
bool StartVideo(State& s) {
    // Keeps SDL's subsystem start to one, matched by the single quit in Reset. The flag is set
    // only on success, so a failed start can be tried again.
    if (s.sdlStarted)
        return true;
#ifdef KORVANE_LSAN
    // The message bus's connection state that SDL's start leaves lives as
    // long as the process. The leak checker is told so now: a single such
    // block left for its suppressions at exit costs every sanitized run a
    // second or more of reading the program's debugging information.
    __lsan_disable();
#endif
    const int nStarted = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
#ifdef KORVANE_LSAN
    // Must come before the error return below, or leak checking would stay off after a failed
    // start.
    __lsan_enable();
#endif
    if (nStarted != 0) {
        s.lastError = std::string("Video initialisation failed: ") + SDL_GetError();
        return false;
    }
    s.sdlStarted = true;
    return true;
}

} // namespace

bool Init(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Init(args);
}

bool Init(const std::vector<std::string>& args) {
    State& s = S();
    // Parsing comes first, so a malformed switch is reported without connecting to the display.
    if (!s.commandLine.Parse(args, s.lastError))
        return false;
    return StartVideo(s);
}

namespace {

// A window of the device's size, centred on the display it was created on
// (or at the asked corner) and shrunk to the display's usable area, so that
// no part of it lies off the screen.
void PlaceOnScreen(State& s, DeviceSettings& settings) {
    // SDL answers with a negative number when it cannot tell the display; the first display is
    // used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(s.device.window), 0);
    SDL_Rect bounds{};
    ScreenRect usable;
    // The second query runs only if the first fails. If both fail, PlaceWindow gets the default
    // rectangle.
    if (SDL_GetDisplayUsableBounds(display, &bounds) == 0 || SDL_GetDisplayBounds(display, &bounds) == 0)
        usable = {bounds.x, bounds.y, bounds.w, bounds.h};
    const ScreenRect placed =
        PlaceWindow(settings.width, settings.height, usable, s.commandLine.startX, s.commandLine.startY);
    // The caller's settings take the size really used, which may be smaller than the one asked
    // for.
    settings.width = placed.width;
    settings.height = placed.height;
    SDL_SetWindowSize(s.device.window, placed.width, placed.height);
    SDL_SetWindowPosition(s.device.window, placed.x, placed.y);
}

} // namespace

bool CreateWindow(const std::string& title) {
    State& s = S();
    if (!s.sdlStarted) {
        s.lastError = "The framework was not initialised";
        return false;
    }
    // A negative corner means none was asked for, so SDL centres the window on that axis.
    const int x = s.commandLine.startX >= 0 ? s.commandLine.startX : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = s.commandLine.startY >= 0 ? s.commandLine.startY : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // These must be set before the window is created, because SDL chooses the window's pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The size here is provisional: CreateDevice sets the real one and shows the window only after
    // the context exists.
    s.device.window = SDL_CreateWindow(Convert("UTF-8", "WINDOWS-1251", title).c_str(), x, y, 1024, 768,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!s.device.window) {
        s.lastError = std::string("Window creation failed: ") + SDL_GetError();
        return false;
    }
    return true;
}

void SetD3DVersionSupport(bool d3d9, bool d3d10) { S().d3d9Supported = d3d9, S().d3d10Supported = d3d10; }

bool CreateDevice(bool windowed, int width, int height) {
    State& s = S();
    if (!s.device.window) {
        s.lastError = "No window to create the device in";
        return false;
    }
    DeviceSettings settings;
    // Switches win over the argument, and the windowed switch wins over the fullscreen one. A
    // width or height of 0 or less in the switches means "not given".
    settings.windowed = s.commandLine.windowed ? true : (s.commandLine.fullscreen ? false : windowed);
    settings.width = s.commandLine.width > 0 ? s.commandLine.width : width;
    settings.height = s.commandLine.height > 0 ? s.commandLine.height : height;
    // Must come before the window is touched, as the program's callback may still change the size
    // or the mode.
    if (!ChooseDevice(settings))
        return false;
    if (settings.windowed)
        PlaceOnScreen(s, settings);
    else
        SDL_SetWindowSize(s.device.window, settings.width, settings.height);
    // The size is set before this step because SDL takes the fullscreen mode from the window's
    // size when no mode was set.
    if (!settings.windowed)
        SDL_SetWindowFullscreen(s.device.window, SDL_WINDOW_FULLSCREEN);
    s.device.glContext = CreateContext(s.device.window);
    if (!s.device.glContext) {
        s.lastError = std::string("OpenGL 3.3 core context creation failed: ") + SDL_GetError();
        return false;
    }
    ReadAdapterFacts(s);
    // A negative value means no switch was given, and the swap then does not wait for the
    // display's refresh.
    const int vsync = s.commandLine.forceVsync >= 0 ? s.commandLine.forceVsync : 0;
    SDL_GL_SetSwapInterval(vsync);
    s.settings = settings;
    // Must be set before ResetDevice, which picks its callbacks by it.
    s.device.api = settings.api;
    // The size is asked back from SDL, as the window may not have got what was requested.
    SDL_GL_GetDrawableSize(s.device.window, &s.device.backBuffer.width, &s.device.backBuffer.height);
    glViewport(0, 0, s.device.backBuffer.width, s.device.backBuffer.height);
    SDL_ShowWindow(s.device.window);
    const ApiCallbacks& cb = CallbacksFor(s.device.api);
    // On a refusal here or in the reset below, the context and window stay; Cleanup releases them.
    if (cb.created && !cb.created(&s.device, s.device.backBuffer, cb.createdCtx)) {
        s.lastError = "The program refused the created device";
        return false;
    }
    if (!ResetDevice()) {
        s.lastError = "The program failed to reset the device";
        return false;
    }
    return true;
}

void SetHotkeyHandling(bool altEnter, bool escape, bool pause) {
    S().hotAltEnter = altEnter, S().hotEscape = escape, S().hotPause = pause;
}

int MainLoop() {
    State& s = S();
    if (!s.device.glContext) {
        s.lastError = "No device: the main loop cannot run";
        return 1;
    }
    s.inMainLoop = true;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t start = SDL_GetPerformanceCounter();
    double last = 0;
    // The queue is emptied before a frame is drawn. The quit flag is checked after each event, so
    // a quit request ends the loop without another frame.
    while (!s.quitRequested) {
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            Dispatch(e);
            continue;
        }
        double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
        float elapsed = static_cast<float>(now - last);
        // A fixed step replaces the clock: with 0.04 the frames are at 0.04, 0.08, 0.12 seconds
        // however long they take to draw, which makes runs repeatable.
        if (s.commandLine.constantFrameTime > 0) {
            elapsed = s.commandLine.constantFrameTime;
            now = last + elapsed;
        }
        last = now;
        const ApiCallbacks& cb = CallbacksFor(s.device.api);
        if (cb.render)
            cb.render(&s.device, now, elapsed, cb.renderCtx);
        // Counted after the callback, so a limit of 3 ends the loop once the third frame is drawn.
        // The count carries on between calls until Reset.
        ++s.frames;
        if (s.commandLine.quitAfterFrame > 0 && s.frames >= static_cast<uint64_t>(s.commandLine.quitAfterFrame))
            Shutdown(0);
    }
    // From here Shutdown tears down directly. The quit flag stays set, so another call to MainLoop
    // draws nothing until Reset.
    s.inMainLoop = false;
    // The device outlives the loop: the program releases its own resources on
    // it first and then calls Cleanup.
    return s.exitCode;
}

void Cleanup() { TearDown(); }

void Shutdown(int exitCode) {
    State& s = S();
    s.exitCode = exitCode;
    s.quitRequested = true;
    // Inside the loop only the request is recorded, because the caller may be a callback still
    // using the device that TearDown would destroy.
    if (!s.inMainLoop)
        TearDown();
}

int GetExitCode() { return S().exitCode; }
const CommandLine& GetCommandLine() { return S().commandLine; }
const std::string& LastError() { return S().lastError; }
WindowHandle GetHWND() { return S().device.window; }
// Null until the context exists and again after it is deleted, even while the window is there.
Device* GetDevice() { return S().device.glContext ? &S().device : nullptr; }
Api GetApi() { return S().device.api; }
bool IsWindowed() { return S().settings.windowed; }
bool IsActive() { return S().active; }
BackBufferDesc GetBackBufferDesc() { return S().device.backBuffer; }
uint64_t GetFrameCount() { return S().frames; }

std::vector<DisplayMode> EnumDisplayModes() {
    std::vector<DisplayMode> modes;
    const int count = S().sdlStarted ? SDL_GetNumDisplayModes(0) : 0;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0)
            modes.push_back({m.w, m.h, m.refresh_rate});
    }
    return modes;
}

// Answers from the value read at creation, so the calling thread need not hold the context.
// Without a device the answer is empty.
std::string GetAdapterVendor() { return S().device.glContext ? S().adapterVendor : std::string(); }

int GetMaxSamples() { return S().device.glContext ? S().maxSamples : 0; }

void ClearBackBuffer(float r, float g, float b, float a) {
    // glClear obeys the scissor box and the write masks, so whatever they exclude keeps its old
    // contents.
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Present() {
    if (!S().device.window || !S().device.glContext)
        return;
    // While the context moves between threads, the windowing library does
    // not know which thread holds it.
    if (IsHandingOffContext())
        SwapHandedOffContext();
    else
        SDL_GL_SwapWindow(S().device.window);
}

bool ReadBackBuffer(BmpImage& image) {
    const Device& d = S().device;
    if (!d.glContext || d.backBuffer.width <= 0 || d.backBuffer.height <= 0)
        return false;
    image.width = d.backBuffer.width;
    image.height = d.backBuffer.height;
    // The cast makes the whole product size_t, so a large image does not overflow int.
    image.bgr.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    // The default alignment of 4 would pad the rows: at width 5 a row of 15 bytes would take 16,
    // and the read would run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Call this before Present: after a swap the back buffer's contents are undefined.
    glReadBuffer(GL_BACK);
    // OpenGL's rows start at the bottom, as a BMP's do.
    glReadPixels(0, 0, image.width, image.height, GL_BGR, GL_UNSIGNED_BYTE, image.bgr.data());
    return glGetError() == GL_NO_ERROR;
}

bool SaveBackBufferBmp(const std::string& path) {
    BmpImage image;
    // Nothing is written when the read fails.
    return ReadBackBuffer(image) && SaveBmp(path, image);
}

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void ClipCursor(bool clip) {
    if (S().device.window)
        SDL_SetWindowGrab(S().device.window, clip ? SDL_TRUE : SDL_FALSE);
}

void RaiseWindow() {
    SDL_Window* w = S().device.window;
    if (!w)
        return;
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(w);
    SDL_RaiseWindow(w);
}

bool WaitAndDispatchEvent(int timeoutMs) {
    State& s = S();
    // Checked before waiting, so a program already asked to close does not sit out the timeout.
    if (s.quitRequested)
        return false;
    SDL_Event e;
    // Hands on at most one event. A timeout also returns true, so the caller has to check for
    // itself whether what it waits for has come.
    if (SDL_WaitEventTimeout(&e, timeoutMs))
        Dispatch(e);
    return !s.quitRequested;
}

bool ProbeVideo() {
    return StartVideo(S());
}

void Reset() {
    // The teardown needs both the registered callbacks and a running SDL video, so it comes before
    // the quit and before the state is replaced.
    TearDown();
    if (S().sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    S() = State{};
}

bool PostMessageFromAnyThread(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    const uint32_t type = PostedMessageEvent();
    if (type == uint32_t(-1))
        return false;
    SDL_Event e{};
    e.type = type;
    e.user.code = static_cast<Sint32>(msg);
    // The pointer fields carry plain integers; Dispatch casts them back and nothing dereferences
    // them here. Whatever a parameter refers to must live until the main thread dispatches the
    // event.
    e.user.data1 = reinterpret_cast<void*>(wParam);
    e.user.data2 = reinterpret_cast<void*>(lParam);
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // failure.
    return SDL_PushEvent(&e) == 1;
}

} // namespace dxut
