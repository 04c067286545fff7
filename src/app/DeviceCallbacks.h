#pragma once
// The framework's device, frame and window-message callbacks. All share the
// start-up context as their user context; none keeps state of its own.
#include "platform/window/Dxut.h"

#include <cstdint>

struct StartupContext;

// Registers the fourteen callbacks, each with the context, in start-up order.
void RegisterDeviceCallbacks(StartupContext* pContext);
// The reset and loss callbacks again without a context, so that the
// framework's own later release finds no client or API.
void UnregisterDeviceContext();

bool ModifyDeviceSettings(dxut::DeviceSettings& settings, void* pUserContext);
bool IsD3D9DeviceAcceptable(const dxut::DeviceCandidate& candidate, void* pUserContext);
bool IsD3D10DeviceAcceptable(const dxut::DeviceCandidate& candidate, void* pUserContext);
bool OnD3D9DeviceCreated(dxut::Device* pDevice, const dxut::BackBufferDesc& backBuffer, void* pUserContext);
bool OnD3D10DeviceCreated(dxut::Device* pDevice, const dxut::BackBufferDesc& backBuffer, void* pUserContext);
bool OnD3D9DeviceReset(dxut::Device* pDevice, const dxut::BackBufferDesc& backBuffer, void* pUserContext);
bool OnD3D10SwapChainResized(dxut::Device* pDevice, const dxut::BackBufferDesc& backBuffer, void* pUserContext);
void OnD3D9DeviceLost(void* pUserContext);
void OnD3D10SwapChainReleasing(void* pUserContext);
void OnD3D9DeviceDestroyed(void* pUserContext);
void OnD3D10DeviceDestroyed(void* pUserContext);
void OnFrameRenderD3D9(dxut::Device* pDevice, double fTime, float fElapsedTime, void* pUserContext);
void OnFrameRenderD3D10(dxut::Device* pDevice, double fTime, float fElapsedTime, void* pUserContext);
intptr_t OnMainWindowMessage(dxut::WindowHandle hWnd, unsigned uMsg, uintptr_t wParam, intptr_t lParam,
                             bool* pbNoFurtherProcessing, void* pUserContext);
