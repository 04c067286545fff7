/*
 * Saves received packets as numbered files in a folder taken from the environment. The constructor
 * decides once whether recording is on; an empty m_sFolder is the off state, which Record tests
 * first. Each recorded packet then uses up one number.
 */
#include "platform/net/TrafficRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace net {

TrafficRecorder::TrafficRecorder()
{
    if (const char* pszFolder = std::getenv("KORVANE_NET_RECORD"); pszFolder && *pszFolder) {
        std::error_code error;
        std::filesystem::create_directories(pszFolder, error);
        if (!error)
            m_sFolder = pszFolder;
    }
}

void TrafficRecorder::Record(const uint8_t* pData, size_t nBytes)
{
    if (m_sFolder.empty() || nBytes == 0 || m_nWritten >= kMaxFiles)
        return;
    // The id after a stamp names the file, as the program reads it.
    const uint8_t nId = pData[0] == 25 && nBytes > 5 ? pData[5] : pData[0];
    char szName[64];
    // The third packet of process 812, starting with 25 and holding 40 in its sixth byte, becomes
    // 812-00002-040.bin.
    std::snprintf(szName, sizeof(szName), "%d-%05u-%03u.bin", int(getpid()), unsigned(m_nWritten++), unsigned(nId));
    const std::filesystem::path path = std::filesystem::path(m_sFolder) / szName;
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, so the .bin name does not appear on
        // a file still being written.
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pData), std::streamsize(nBytes));
        if (!out)
            return;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
}

} // namespace net
