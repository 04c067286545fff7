/*
 * Carries the window framework's events to the game through one StartupContext pointer handed over
 * at registration. Both render callbacks end in RunFrame, which runs one client frame between two
 * report calls and shuts the framework down when the client is finished. Before that, the
 * acceptance and settings callbacks decide which devices may be used and how they are made. On
 * Direct3D 9 the loss and reset callbacks tell the render API; their Direct3D 10 counterparts have
 * nothing to do.
 */
#include "app/DeviceCallbacks.h"

#include "app/GameClient.h"
#include "app/StartupContext.h"
#include "core/Logger.h"
#include "platform/gpu/Device.h"
#include "platform/os/SingleInstance.h"
#include "render/CAPID3D.h"

namespace {

constexpr const char* kDeviceCallbacksLog = "GAMERELEASE\\GameRelease";

constexpr uint32_t kFormatV8U8 = 60;
constexpr uint32_t kFormatD24S8 = 75;
constexpr uint32_t kFormatR24G8Typeless = 44;
constexpr uint32_t kMultithreaded = 0x4;
constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kPresentImmediate = 0x80000000;
constexpr uint32_t kShaderInputUsage = 0x10;

StartupContext* Context(void* pUserContext) { return static_cast<StartupContext*>(pUserContext); }

// Gives null both for a missing context and for a context without an API, so one test covers both
// cases.
CAPID3D* Api(void* pUserContext) {
    StartupContext* pContext = Context(pUserContext);
    return pContext ? pContext->m_pAPI : nullptr;
}

void RunFrame(void* pUserContext) {
    StartupContext* pContext = Context(pUserContext);
    if (!pContext)
        return;
    // Handled before the client is checked, so the window can be raised even while there is no
    // client or API to draw a frame.
    if (pContext->m_pInstanceGuard && pContext->m_pInstanceGuard->TakeRaiseRequest()) {
        Logger::Instance().Log(Logger::Notice, kDeviceCallbacksLog, __LINE__, "Another copy was started: window raised");
        dxut::RaiseWindow();
    }
    if (!pContext->m_pGameClient || !pContext->m_pAPI)
        return;
    // Read once, so both report calls name the same frame whatever happens to the count inside
    // Frame().
    const uint64_t nFrame = dxut::GetFrameCount();
    pContext->m_frameReport.BeforeFrame(nFrame);
    const bool bGoOn = pContext->m_pGameClient->Frame();
    pContext->m_frameReport.AfterFrame(nFrame);
    // A false result ends the game; the shutdown comes after AfterFrame, so the last frame is
    // reported too.
    if (!bGoOn)
        dxut::Shutdown(pContext->m_pGameClient->GetExitCode());
}

} // namespace

void RegisterDeviceCallbacks(StartupContext* pContext) {
    using dxut::Api;
    dxut::SetCallbackDeviceChanging(ModifyDeviceSettings, pContext);
    dxut::SetCallbackMsgProc(OnMainWindowMessage, pContext);
    dxut::SetCallbackDeviceAcceptable(Api::D3D9, IsD3D9DeviceAcceptable, pContext);
    dxut::SetCallbackFrameRender(Api::D3D9, OnFrameRenderD3D9, pContext);
    dxut::SetCallbackDeviceDestroyed(Api::D3D9, OnD3D9DeviceDestroyed, pContext);
    dxut::SetCallbackDeviceCreated(Api::D3D9, OnD3D9DeviceCreated, pContext);
    dxut::SetCallbackDeviceReset(Api::D3D9, OnD3D9DeviceReset, pContext);
    dxut::SetCallbackDeviceLost(Api::D3D9, OnD3D9DeviceLost, pContext);
    dxut::SetCallbackDeviceAcceptable(Api::D3D10, IsD3D10DeviceAcceptable, pContext);
    dxut::SetCallbackFrameRender(Api::D3D10, OnFrameRenderD3D10, pContext);
    dxut::SetCallbackDeviceDestroyed(Api::D3D10, OnD3D10DeviceDestroyed, pContext);
    dxut::SetCallbackDeviceCreated(Api::D3D10, OnD3D10DeviceCreated, pContext);
    dxut::SetCallbackDeviceReset(Api::D3D10, OnD3D10SwapChainResized, pContext);
    dxut::SetCallbackDeviceLost(Api::D3D10, OnD3D10SwapChainReleasing, pContext);
}

// The same handlers are set again with a null context: a reset then returns true at once, and a
// loss finds no API to call.
void UnregisterDeviceContext() {
    dxut::SetCallbackDeviceReset(dxut::Api::D3D9, OnD3D9DeviceReset, nullptr);
    dxut::SetCallbackDeviceLost(dxut::Api::D3D9, OnD3D9DeviceLost, nullptr);
}

// Returning false refuses the proposed settings. Direct3D 9 is finished inside its own branch;
// everything below that branch applies to the other API.
bool ModifyDeviceSettings(dxut::DeviceSettings& settings, void*) {
    // Only hardware devices: a reference or software device would be far too
    // slow to play on, and a pure device cannot be queried.
    if (!settings.hardware)
        return false;
    if (settings.api == dxut::Api::D3D9) {
        if (settings.pureDevice)
            return false;
        // Or-ed in, so the behaviour bits already chosen stay, while the fields below are
        // overwritten outright.
        settings.behaviorFlags |= kMultithreaded;
        settings.presentFlags = 0;
        settings.refreshRate = 0;
        settings.autoDepthStencil = true;
        settings.depthStencilFormat = kFormatD24S8;
        settings.backBufferCount = 1;
        settings.swapEffect = kSwapEffectDiscard;
        // Presenting does not wait for the vertical retrace, so the display's refresh does not
        // limit the frame rate.
        settings.presentInterval = kPresentImmediate;
        return true;
    }
    // Shaders read the back buffer and the depth buffer.
    settings.backBufferUsage |= kShaderInputUsage;
    settings.swapEffect = kSwapEffectDiscard;
    settings.createFlags = 0;
    settings.backBufferCount = 1;
    settings.autoDepthStencil = true;
    // A typeless format lets the same memory be viewed both as a depth buffer and as a shader
    // input.
    settings.depthStencilFormat = kFormatR24G8Typeless;
    return true;
}

bool IsD3D9DeviceAcceptable(const dxut::DeviceCandidate& candidate, void*) {
    // Water normals need signed two-channel textures.
    return candidate.supportsTextureFormat && candidate.supportsTextureFormat(kFormatV8U8);
}

bool IsD3D10DeviceAcceptable(const dxut::DeviceCandidate& candidate, void*) { return candidate.hardware; }

bool OnD3D9DeviceCreated(dxut::Device*, const dxut::BackBufferDesc&, void*) { return true; }

// The framework leaves Alt+Enter and Print Screen alone once its hot keys are off.
bool OnD3D10DeviceCreated(dxut::Device*, const dxut::BackBufferDesc&, void*) { return true; }

bool OnD3D9DeviceReset(dxut::Device*, const dxut::BackBufferDesc& backBuffer, void* pUserContext) {
    StartupContext* pContext = Context(pUserContext);
    if (!pContext || !pContext->m_pAPI)
        return true;
    gpu::Device* pDevice = pContext->m_pDevice;
    // The signs are tested before the casts, as a negative size would turn into a huge unsigned
    // one. A device of 1280x720 with a 1920x1080 back buffer is resized; an equal size is left
    // alone. The resize precedes OnResetDevice, so the API resets against the new size.
    if (pDevice && backBuffer.width > 0 && backBuffer.height > 0 &&
        (pDevice->GetWidth() != uint32_t(backBuffer.width) || pDevice->GetHeight() != uint32_t(backBuffer.height)))
        pDevice->Resize(uint32_t(backBuffer.width), uint32_t(backBuffer.height));
    pContext->m_pAPI->OnResetDevice();
    return true;
}

bool OnD3D10SwapChainResized(dxut::Device*, const dxut::BackBufferDesc&, void*) { return true; }

void OnD3D9DeviceLost(void* pUserContext) {
    if (CAPID3D* pApi = Api(pUserContext))
        pApi->OnLostDevice();
}

void OnD3D10SwapChainReleasing(void*) {}
void OnD3D9DeviceDestroyed(void*) {}
void OnD3D10DeviceDestroyed(void*) {}

// The framework's own time and elapsed values go unused in both render callbacks.
void OnFrameRenderD3D9(dxut::Device*, double, float, void* pUserContext) { RunFrame(pUserContext); }
void OnFrameRenderD3D10(dxut::Device*, double, float, void* pUserContext) { RunFrame(pUserContext); }
