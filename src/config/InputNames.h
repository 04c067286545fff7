#pragma once
// The symbolic names of the bindings file: commands (IUK_..., IUD_...),
// behaviours (IB_...), axis sources (IMOUSE_..., IJOYSTICK_...) and keys
// (IK_...), and the display names of keys shown by the option screens.

#include "core/StringA.h"

#include <cstdint>
#include <string_view>

// Value to name for writing: the first name of the value in its table, or
// the empty text when it has none; unset values (-1, and IB_NOTIFY for
// behaviours) are written as the empty text too, so they are left out.
const char* InputCommandName(uint32_t dwCommand);
const char* InputBehaviourName(uint32_t dwBehaviour);
const char* InputSourceName(int32_t nSource);
const char* InputKeyName(int32_t nKey);

// Name to value for reading: the empty text gives the unset value (-1, or
// IB_NOTIFY for behaviours), a known name its value; an unknown name leaves
// the value as it is and returns false.
bool ReadInputCommandName(std::string_view name, uint32_t& dwCommand);
bool ReadInputBehaviourName(std::string_view name, uint32_t& dwBehaviour);
bool ReadInputSourceName(std::string_view name, int32_t& nSource);
bool ReadInputKeyName(std::string_view name, int32_t& nKey);

// The code of a key name for rebinding: -1 for the empty text, 0 when unknown.
int32_t InputKeyCode(std::string_view name);

// Looks a display name up: the translated text, or null when there is none.
// The localisation dictionary serves unless another translator is set; null
// restores it.
using KeyNameTranslator = const StringA* (*)(const StringA& sKey);
void SetKeyNameTranslator(KeyNameTranslator pfnTranslator);

// The display name of a key given by its key name (IK_...); the empty text
// when the key has no display record.
const StringA& GetKeyDisplayName(std::string_view keyName);
