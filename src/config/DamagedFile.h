#pragma once
#include "core/StringA.h"

// A player's file that exists but cannot be used. Saving over a damaged
// file would lose what is left of it, so it is moved aside; a file the user
// may not read is not damaged and stays where it is, and is not saved over.
namespace DamagedFile {

// Moves the file to a free name beside it ("<name>.damaged", then
// ".damaged1", ...); the new name, or empty when it could not be moved.
StringA KeepAside(const StringA& sPath);

// True when the file exists but the user may not read it (the system's
// reason in sReason).
bool IsUnreadable(const StringA& sPath, StringA& sReason);

} // namespace DamagedFile
