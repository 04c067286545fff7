/*
 * Turns a view direction by the mouse and answers the camera policies' questions about keys.
 * TurnByDeflection scales the input system's frame delta by the profile's options and returns the
 * old direction when the map holds the mouse or the numbers are unusable. The capture flags and
 * the command-key source are process-wide state set from outside. Without an input system, keys
 * read as up and the mouse as still.
 */
#include "view/CameraPolicyInput.h"

#include "config/InputSystem.h"
#include "config/ProfileManager.h"
#include "config/Profile.h"
#include "core/ObjectIdCounter.h"

#include <algorithm>
#include <cmath>

namespace {

bool g_bMapHoldsMouse = false;
PolicyCommandKeys::Source g_pfnPolicyCommandKeys = nullptr;
bool g_bMapHoldsKeyboard = false;

constexpr float kTurnPi = 3.14159265f;

// The current profile's invert flag and sensitivity exponent.
void ProfileTurnOptions(bool& bInvert, float& fSensitivity)
{
    bInvert = false;
    fSensitivity = 0.0f;
    if (!CProfileManager::HasInstance())
        return;
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    if (!pProfile)
        return;
    const CGameOptions& options = pProfile->GetData().userOptions;
    bInvert = options.bInvertMouse;
    fSensitivity = std::isfinite(options.fSensitivity) ? options.fSensitivity : 0.0f;
}

} // namespace

namespace TacticalMapCapture {
bool IsMouseHeld() { return g_bMapHoldsMouse; }
void SetMouseHeld(bool bHeld) { g_bMapHoldsMouse = bHeld; }
bool IsKeyboardHeld() { return g_bMapHoldsKeyboard; }
void SetKeyboardHeld(bool bHeld) { g_bMapHoldsKeyboard = bHeld; }
} // namespace TacticalMapCapture

bool PolicyKeys::IsDown(int32_t nFirst, int32_t nSecond)
{
    const InputSystem* pInput = InputSystem::Instance();
    return pInput && pInput->IsKeyPairDown({nFirst, nSecond});
}

float3 TurnByDeflection(const float3& vcDirection, const float2& vcDeflection)
{
    if (TacticalMapCapture::IsMouseHeld())
        return vcDirection;
    const float x = vcDirection.x, y = vcDirection.y, z = vcDirection.z;
    // Yaw is kept in half turns (-1 to 1) and pitch in quarter turns, so 45 degrees up is a pitch
    // of 0.5.
    float yaw = std::atan2(x, z) / kTurnPi;
    float pitch = std::atan2(y, std::sqrt(x * x + z * z)) * 2.0f / kTurnPi;
    bool bInvert = false;
    float fSensitivity = 0.0f;
    ProfileTurnOptions(bInvert, fSensitivity);
    float2 deflection = vcDeflection;
    if (bInvert)
        deflection.y = -deflection.y;
    // An exponent of 0, also used without a profile, gives a factor of 1; 0.5 gives 3 and -0.5 a
    // third.
    const float s = std::pow(9.0f, fSensitivity);
    const InputSystem* pInput = InputSystem::Instance();
    const float sx = pInput ? pInput->GetFrameDelta()[0] : 0.0f;
    const float sy = pInput ? pInput->GetFrameDelta()[1] : 0.0f;
    yaw += sx * s * deflection.x;
    pitch += sy * s * deflection.y;
    if (!std::isfinite(yaw) || !std::isfinite(pitch))
        return vcDirection;
    // Wraps into -1 to 1; the 21 keeps fmod's argument positive for ordinary input. A yaw of 1.25
    // gives fmod(22.25, 2) - 1 = -0.75, the same heading.
    yaw = std::fmod(yaw + 21.0f, 2.0f) - 1.0f;
    pitch = std::clamp(pitch, -0.99f, 0.99f);
    const float fHeading = yaw * kTurnPi, fElevation = pitch * kTurnPi * 0.5f;
    float3 d(std::cos(fElevation) * std::sin(fHeading), std::sin(fElevation), std::cos(fElevation) * std::cos(fHeading));
    const float fFlat = std::sqrt(d.x * d.x + d.z * d.z);
    // Keeps the view off the vertical, where the heading is lost. At pitch 0.99 the flat part is
    // about 0.016; it is raised to 0.4, and normalising then leaves about 0.37 flat and 0.93 up.
    if (fFlat < 0.4f) {
        if (fFlat < 0.0001f)
            return vcDirection;
        d.x *= 0.4f / fFlat;
        d.z *= 0.4f / fFlat;
        d = Normalize(d);
    }
    return d;
}

void BuildPolicyInputBlock(INPUT_BLOCK& block, const char* pszName, std::initializer_list<INPUT_DEFLECTION> deflections)
{
    block.m_sName = pszName;
    block.m_dwChannel = ObjectIdCounter::Next();
    for (const INPUT_DEFLECTION& deflection : deflections)
        *block.m_aDeflection.AddNew() = deflection;
    // Registered last, when name, channel and deflections are filled in.
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->AddBlock(&block);
}

void PolicyCommandKeys::SetSource(Source pfnSource) { g_pfnPolicyCommandKeys = pfnSource; }

PolicyCommandKeys::KeyPair PolicyCommandKeys::Get(uint32_t dwCommand)
{
    return g_pfnPolicyCommandKeys ? g_pfnPolicyCommandKeys(dwCommand) : KeyPair{INPUT_NONE, INPUT_NONE};
}
