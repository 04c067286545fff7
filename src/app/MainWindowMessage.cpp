// The main window's message procedure: cursor confinement, sound and thread
// priority on activation, the GUI's key queues and the system commands that
// must not reach the desktop.
#include "app/DeviceCallbacks.h"

#include "app/EditorLayerHost.h"
#include "app/GameClient.h"
#include "app/StartupContext.h"
#include "app/seams/ClientSeams.h"
#include "config/InputCodes.h"
#include "config/ProfileManager.h"
#include "platform/os/ThreadPriority.h"
#include "platform/window/Messages.h"

namespace {

using namespace dxut;

// Hidden and confined, as the game draws its own cursor.
void CaptureCursor() {
    dxut::ShowCursor(false);
    dxut::ClipCursor(true);
}

void ReleaseCursor() {
    dxut::ShowCursor(true);
    dxut::ClipCursor(false);
}

// Full screen keeps the cursor captured; a window lets it go.
void CursorForBackground() {
    if (dxut::IsWindowed())
        ReleaseCursor();
    else
        CaptureCursor();
}

void RestoreVolume() {
    SoundSeam& sound = ClientSeams::Sound();
    if (!sound.HasDevice() || !CProfileManager::HasInstance())
        return;
    const RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    if (!pProfile)
        return;
    const int32_t nVolume = static_cast<int32_t>(pProfile->GetData().userOptions.fMasterVolume * 100.0f);
    if (nVolume >= 0)
        sound.SetVolume(nVolume);
}

// A network game keeps its pace while the window is in the background.
void SetNetworkPriority(os::ThreadPriority priority) {
    if (ClientSeams::Network().IsNetworkGame() && os::GetCurrentThreadPriority() != priority)
        os::SetCurrentThreadPriority(priority);
}

void OnActivate(bool bActive) {
    if (bActive) {
        CaptureCursor();
        RestoreVolume();
        SetNetworkPriority(os::ThreadPriority::Normal);
        return;
    }
    CursorForBackground();
    if (ClientSeams::Sound().HasDevice())
        ClientSeams::Sound().Silence();
    SetNetworkPriority(os::ThreadPriority::AboveNormal);
}

bool IsSwallowedSystemCommand(uintptr_t wParam) {
    const uintptr_t command = wParam & 0xFFF0;
    return command == SC_KEYMENU || command == SC_SCREENSAVE || command == SC_MONITORPOWER;
}

// The messages that reach the game client; true when handled.
bool ClientMessage(CGameClient& client, unsigned uMsg, uintptr_t wParam, intptr_t lParam) {
    switch (uMsg) {
    case WM_KEYDOWN: {
        const int32_t nScanCode = static_cast<int32_t>((lParam >> 16) & 0x1FF);
        client.OnKeyDown(static_cast<uint32_t>(wParam), ScanCodeToKeyCode(nScanCode));
        return true;
    }
    case WM_KEYUP:
        client.OnKeyUp(static_cast<uint32_t>(wParam));
        return true;
    case WM_CHAR:
        client.OnChar(static_cast<uint32_t>(wParam));
        return true;
    case WM_SYSCOMMAND:
        return IsSwallowedSystemCommand(wParam);
    case WM_USER + 1:
        ClientSeams::Gui().OnBrowserMessage(wParam, lParam);
        return false;
    case WM_DESTROY:
        ReleaseCursor();
        return false;
    case WM_SETFOCUS:
        CaptureCursor();
        return false;
    case WM_KILLFOCUS:
    case WM_CHILDACTIVATE:
        CursorForBackground();
        return false;
    default:
        return false;
    }
}

} // namespace

intptr_t OnMainWindowMessage(WindowHandle, unsigned uMsg, uintptr_t wParam, intptr_t lParam,
                             bool* pbNoFurtherProcessing, void* pUserContext) {
    auto handled = [pbNoFurtherProcessing] {
        if (pbNoFurtherProcessing)
            *pbNoFurtherProcessing = true;
        return intptr_t(1);
    };
    if (uMsg == WM_SETCURSOR) {
        if (dxut::IsActive()) {
            CaptureCursor();
            return handled();
        }
        dxut::ClipCursor(false);
    }
    if (uMsg == WM_ACTIVATE) {
        OnActivate((wParam & 0xFFFF) != WA_INACTIVE);
        return handled();
    }
    if (!dxut::IsActive())
        CursorForBackground();
    // An editor window over the game takes what it holds first.
    if (EditorLayerHost* pEditors = EditorLayerHost::Current(); pEditors && pEditors->HandleMessage(uMsg, wParam, lParam))
        return handled();
    const auto* pContext = static_cast<StartupContext*>(pUserContext);
    // Keys typed into another window of the process are not the GUI's.
    if (!pContext || !pContext->m_pGameClient || !dxut::IsActive())
        return 0;
    CGameClient* pClient = CGameClient::Current();
    if (pClient != pContext->m_pGameClient)
        return 0;
    return ClientMessage(*pClient, uMsg, wParam, lParam) ? handled() : 0;
}
