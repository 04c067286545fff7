#pragma once
#include "core/StringA.h"

#include <string>

// Start-up care of the user folder, run once this copy holds the folder and
// before anything is saved there: the temporary files of saves a crash or a
// kill interrupted are removed (from the user folder and every folder below
// it, its caches included, and from the game data, where editors save, once
// they have lain there an hour: the users of a machine may share it), and
// the folder is tried for writing. Returns why nothing can be saved there,
// or an empty text when files can be written.
std::string PrepareUserFolder();

// The game data is read-only to the game: what it computes from the data and
// keeps for later starts (the land data of land pieces, the item and surf
// caches) lives in the user folder's cache. The cache file that stands for a
// path is "Cache" in the user folder followed by the path's whole host path,
// so that two copies of the game sharing a user folder keep apart.
StringA GetCacheFilePath(const StringA& sDataPath);
// A cache file computed from a source file stands for it while it exists and
// was written no earlier than the source.
bool IsCacheFileCurrent(const StringA& sCachePath, const StringA& sSourcePath);
