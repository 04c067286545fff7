#pragma once
// The application framework: owns the main window, the device (an OpenGL
// context standing in for the Direct3D 9 or 10 device), the command-line
// switches and the main loop, and calls the program's registered callbacks.

#include "platform/window/BmpFile.h"
#include "platform/window/CommandLine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace dxut {

using WindowHandle = SDL_Window*;

enum class Api { D3D9 = 9, D3D10 = 10 };

// The settings the framework proposes for a device; the device-settings
// callback may adjust them or refuse the device.
struct DeviceSettings {
    Api api = Api::D3D9;
    bool hardware = true;          // false: reference or software device
    bool pureDevice = false;
    uint32_t behaviorFlags = 0;
    uint32_t presentFlags = 0;
    uint32_t presentInterval = 0;  // 0x80000000 = immediate
    uint32_t refreshRate = 0;
    bool autoDepthStencil = true;
    uint32_t depthStencilFormat = 75;
    uint32_t backBufferCount = 1;
    uint32_t swapEffect = 1;
    uint32_t backBufferUsage = 0;
    uint32_t createFlags = 0;
    bool windowed = true;
    int width = 1024;
    int height = 768;
};

// A device the framework could create, offered to the acceptance callback.
struct DeviceCandidate {
    Api api = Api::D3D9;
    bool hardware = true;
    uint32_t adapterFormat = 22;     // X8R8G8B8
    uint32_t backBufferFormat = 21;  // A8R8G8B8
    bool windowed = true;
    // Whether textures of a Direct3D 9 format number can be created.
    std::function<bool(uint32_t d3dFormat)> supportsTextureFormat;
};

struct BackBufferDesc {
    int width = 0;
    int height = 0;
    uint32_t format = 21;
};

// The created device: the window and its OpenGL context.
struct Device {
    WindowHandle window = nullptr;
    void* glContext = nullptr;
    Api api = Api::D3D9;
    BackBufferDesc backBuffer;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

using ModifyDeviceSettingsCallback = bool (*)(DeviceSettings& settings, void* userContext);
using MsgProcCallback = intptr_t (*)(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam,
                                     bool* noFurtherProcessing, void* userContext);
using IsDeviceAcceptableCallback = bool (*)(const DeviceCandidate& candidate, void* userContext);
using DeviceCreatedCallback = bool (*)(Device* device, const BackBufferDesc& backBuffer, void* userContext);
using DeviceResetCallback = bool (*)(Device* device, const BackBufferDesc& backBuffer, void* userContext);
using DeviceLostCallback = void (*)(void* userContext);
using DeviceDestroyedCallback = void (*)(void* userContext);
using FrameRenderCallback = void (*)(Device* device, double time, float elapsedTime, void* userContext);

// Registration, one setter per callback, each with its own user context.
void SetCallbackDeviceChanging(ModifyDeviceSettingsCallback fn, void* userContext = nullptr);
void SetCallbackMsgProc(MsgProcCallback fn, void* userContext = nullptr);
void SetCallbackDeviceAcceptable(Api api, IsDeviceAcceptableCallback fn, void* userContext = nullptr);
void SetCallbackDeviceCreated(Api api, DeviceCreatedCallback fn, void* userContext = nullptr);
void SetCallbackDeviceReset(Api api, DeviceResetCallback fn, void* userContext = nullptr);
void SetCallbackDeviceLost(Api api, DeviceLostCallback fn, void* userContext = nullptr);
void SetCallbackDeviceDestroyed(Api api, DeviceDestroyedCallback fn, void* userContext = nullptr);
void SetCallbackFrameRender(Api api, FrameRenderCallback fn, void* userContext = nullptr);

// Parses the switches (argv[0] is skipped) and starts SDL's video. False on a
// malformed switch or when no video driver is available; LastError() says why.
bool Init(int argc, const char* const* argv);
bool Init(const std::vector<std::string>& args);
// Creates the main window (hidden until the device exists); the title is 8-bit
// Windows-1251 text.
bool CreateWindow(const std::string& title);
void SetD3DVersionSupport(bool d3d9, bool d3d10);
// Creates the device: switches override the arguments. Runs the device
// callbacks; false when no candidate is accepted.
bool CreateDevice(bool windowed, int width, int height);
void SetHotkeyHandling(bool altEnterToToggle, bool escapeToQuit, bool pauseToToggle);
// Runs until the window closes or Shutdown is asked; returns the exit code.
// The window and device stay until Cleanup.
int MainLoop();
// Releases the device (loss and destruction callbacks) and the window.
void Cleanup();
// Asks the main loop to end; outside the loop it tears down at once.
void Shutdown(int exitCode = 0);
int GetExitCode();

const CommandLine& GetCommandLine();
const std::string& LastError();
WindowHandle GetHWND();
Device* GetDevice();
Api GetApi();
bool IsWindowed();
bool IsActive();
BackBufferDesc GetBackBufferDesc();
uint64_t GetFrameCount();
// The primary display's modes in a stable order (largest first, as listed).
std::vector<DisplayMode> EnumDisplayModes();

// The device's own clear, present and read-back of the back buffer.
void ClearBackBuffer(float r, float g, float b, float a);
void Present();
bool ReadBackBuffer(BmpImage& image);
bool SaveBackBufferBmp(const std::string& path);

// Cursor visibility and confinement to the client area.
void ShowCursor(bool show);
void ClipCursor(bool clip);

// Brings the main window to the front, restoring it when minimised.
void RaiseWindow();
// Waits up to the time for the next window event and hands it on as the
// main loop does (a loading phase waits for a key inside a frame). False once
// the program is asked to close.
bool WaitAndDispatchEvent(int timeoutMs);
// Queues a window message from any thread; the main window's procedure
// receives it when the main thread next dispatches events. False when the
// event queue refused it.
bool PostMessageFromAnyThread(unsigned msg, uintptr_t wParam, intptr_t lParam);
// Whether a display can be opened at all; the connection stays for Init,
// the launcher and the window.
bool ProbeVideo();

// Forgets all state, so that a process (or a test) can start over.
void Reset();

} // namespace dxut
