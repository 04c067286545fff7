#pragma once
#include "app/FrameReport.h"
#include "config/InitialParams.h"

class CAPID3D;
class CGameClient;
class StartupSettings;
namespace gpu {
class Device;
}
namespace os {
class SingleInstance;
}

// The record the start-up shares with every device and frame callback and
// hands to the game client. The pointers are null until their object exists
// and again once it is gone; every callback tests them first.
struct StartupContext {
    INITIAL_PARAMS m_params;
    StartupSettings* m_pStartupSettings = nullptr;
    CGameClient* m_pGameClient = nullptr;
    CAPID3D* m_pAPI = nullptr;
    // The device the graphics API draws through; it follows the window's size.
    gpu::Device* m_pDevice = nullptr;
    // Lets a later copy of the program ask this one to come forward.
    os::SingleInstance* m_pInstanceGuard = nullptr;
    // Times the frames KORVANE_FRAME_REPORT names and counts their allocations.
    FrameReport m_frameReport;
};
