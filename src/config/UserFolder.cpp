#include "config/UserFolder.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/os/Files.h"

std::string PrepareUserFolder() {
    const StringA sFolder = GetUserFolderPath();
    os::CreateFolders(sFolder.View());
    const int nRemoved = os::RemoveInterruptedSaves(sFolder.View());
    if (nRemoved > 0)
        Logger::Instance().Log(Logger::Notice, "GAMERELEASE\\UserFolder", __LINE__,
                               "Removed %d temporary files of interrupted saves from '%s'", nRemoved, sFolder.c_str());
    return os::FolderWriteError(sFolder.View());
}
