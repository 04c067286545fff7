/*
 * Readies the user folder at start-up and places cache files for game data inside it.
 * PrepareUserFolder creates the folder first, so that the sweep and the write test that follow
 * have one to work on. The cache functions work on paths and write times alone.
 */
#include "config/UserFolder.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/os/Files.h"
#include "platform/os/PathResolver.h"
#include "platform/os/TextCodec.h"

namespace {

constexpr const char* kLogSource = "GAMERELEASE\\UserFolder";

// The game data may be shared by the users of one machine, whose editors
// save there: a temporary file is taken once it has lain untouched this long.
constexpr int64_t kSharedTempAge = 3600;

void RemoveInterruptedSaves(const StringA& sFolder, int64_t nMinAgeSeconds) {
    const int nRemoved = os::RemoveInterruptedSaves(sFolder.View(), nMinAgeSeconds);
    if (nRemoved > 0)
        Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__,
                               "Removed %d temporary files of interrupted saves from '%s'", nRemoved, sFolder.c_str());
}

} // namespace

std::string PrepareUserFolder() {
    const StringA sFolder = GetUserFolderPath();
    os::CreateFolders(sFolder.View());
    // Age 0 sets no waiting time here, unlike the shared game data below.
    RemoveInterruptedSaves(sFolder, 0);
    RemoveInterruptedSaves(GetGameDataPath(), kSharedTempAge);
    return os::FolderWriteError(sFolder.View());
}

StringA GetCacheFilePath(const StringA& sDataPath) {
    std::string sHost = os::ResolvePath(MakeGameDataPath(sDataPath).View());
    // The added slash keeps "Cache" a folder name of its own: "C:/x" becomes "Cache/C:/x".
    if (sHost.empty() || sHost[0] != '/')
        sHost.insert(0, 1, '/');
    return GetUserFolderPath() + "Cache" + StringA(os::TextCodec::Utf8ToCp1251(sHost).c_str());
}

bool IsCacheFileCurrent(const StringA& sCachePath, const StringA& sSourcePath) {
    const uint64_t nCache = os::FileWriteTime(sCachePath.View());
    // Time 0 counts as no cache file; equal times count as current.
    return nCache != 0 && nCache >= os::FileWriteTime(sSourcePath.View());
}
