#pragma once
#include <string>

// Start-up care of the user folder, run once this copy holds the folder and
// before anything is saved there: the temporary files of saves a crash or a
// kill interrupted are removed (their folder and its profile folders), and
// the folder is tried for writing. Returns why nothing can be saved there,
// or an empty text when files can be written.
std::string PrepareUserFolder();
