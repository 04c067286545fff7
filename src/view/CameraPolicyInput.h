#pragma once
#include "config/InputBlock.h"
#include "core/Vector.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

// Input shared by the camera policies: the tactical map's capture flags,
// the turning of a view direction by the mouse, and the binding blocks the
// kinds build in code.

// The tactical map (a screen above this library) says here whether it holds
// the mouse or the keyboard; while it does, the policies leave that input alone.
namespace TacticalMapCapture {
bool IsMouseHeld();
void SetMouseHeld(bool bHeld);
bool IsKeyboardHeld();
void SetKeyboardHeld(bool bHeld);
} // namespace TacticalMapCapture

// The direction turned by this frame's mouse movement, scaled per axis by
// the deflection and by the profile's sensitivity (9 ^ value) and invert
// flag. The heading wraps; the view never tilts more than about 66 degrees
// from the horizon. Unchanged while the tactical map holds the mouse.
float3 TurnByDeflection(const float3& vcDirection, const float2& vcDeflection);

// A block named after its policy kind, on a fresh channel, registered with
// the input system when there is one (the block unregisters itself).
void BuildPolicyInputBlock(INPUT_BLOCK& block, const char* pszName, std::initializer_list<INPUT_DEFLECTION> deflections);

// DirectInput key codes the policies read directly.
namespace PolicyKeys {
constexpr int32_t kLeftShift = 42;
constexpr int32_t kRightShift = 54;
constexpr int32_t kLeftCtrl = 29;
constexpr int32_t kRightCtrl = 157;
// Either key of the pair is down (false without an input system).
bool IsDown(int32_t nFirst, int32_t nSecond);
} // namespace PolicyKeys

// The keys bound to a command (the player's key settings, which the program
// owns); {-1, -1} until it registers its source.
namespace PolicyCommandKeys {
using KeyPair = std::pair<int32_t, int32_t>;
using Source = KeyPair (*)(uint32_t dwCommand);
void SetSource(Source pfnSource);
KeyPair Get(uint32_t dwCommand);
} // namespace PolicyCommandKeys
