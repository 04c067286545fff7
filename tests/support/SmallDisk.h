#pragma once
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

// A small memory file system mounted on a folder for the life of the object,
// to meet a full disk or a read-only one as a player's machine would. Only
// where this process may mount (root, or a mount name space); otherwise
// Active() is false and the test says why it skips.
class ScopedSmallDisk {
public:
    ScopedSmallDisk(const std::filesystem::path& folder, const std::string& options) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        m_bMounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~ScopedSmallDisk() {
        if (m_bMounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

    bool Active() const { return m_bMounted; }

    // From now on nothing can be written on it, not even by root.
    bool MakeReadOnly() const {
        return m_bMounted && ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Writes a file until the disk is full.
    void Fill() const {
        if (FILE* f = std::fopen((m_folder / "filler").c_str(), "wb")) {
            const std::string block(4096, 'x');
            while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
            }
            std::fclose(f);
        }
    }

private:
    std::filesystem::path m_folder;
    bool m_bMounted = false;
};

} // namespace testsupport
