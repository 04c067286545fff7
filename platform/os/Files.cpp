/*
 * Turns engine paths into host paths and carries out file and folder operations on them with POSIX
 * calls, telling the caller of failure through the return value. Whole-file writes and the folder
 * probe both create temporary files under one shared name prefix, and the clean-up finds leftovers
 * of either by that prefix. No state is kept between calls: each public function resolves its path
 * anew, and the internal helpers take host paths that are already resolved.
 */
#include "platform/os/Files.h"

#include "platform/os/PathResolver.h"
#include "platform/os/SafeFormat.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

// "/a/b" gives "/a", "/b" gives "/" and "b" gives ".". The root needs its own case because cutting
// at position 0 would leave an empty name.
std::string FolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Temporary files of whole-file writes in a host folder (ending in '/') and
// in every folder below it. Links are not followed, so nothing outside the
// folder is touched.
int RemoveSaveTempsBelow(const std::string& hostFolder, time_t latest) {
    int removed = 0;
    std::vector<std::string> subfolders;
    DIR* dir = ::opendir(hostFolder.c_str());
    if (!dir)
        return 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..")
            continue;
        // Plain joining works because the folder name ends in '/'; the recursive call keeps that
        // up by adding one to each subfolder.
        const std::string path = hostFolder + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        // A folder that happens to carry the prefix is not removed; it falls through to the test
        // below and is searched like any other.
        if (name.starts_with(kSaveTempPrefix) && !S_ISDIR(st.st_mode)) {
            if (st.st_mtime <= latest && ::unlink(path.c_str()) == 0)
                ++removed;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            subfolders.push_back(path + '/');
    }
    // Closed before descending: a deep tree holds one folder open at a time.
    ::closedir(dir);
    for (const std::string& sub : subfolders)
        removed += RemoveSaveTempsBelow(sub, latest);
    return removed;
}

// A rename is recorded in the folder, not in the file, so the folder must be flushed too before
// the new name is sure to survive a power cut. Failure is ignored: the file is already in place by
// then.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FILE* OpenFile(std::string_view enginePath, const char* mode) {
    FILE* f = std::fopen(ResolvePath(enginePath).c_str(), mode);
    // Folders open for reading here but are not files (and report absurd sizes).
    struct stat st;
    if (f && ::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        // Set after fclose, which may change errno itself, so the caller finds the real reason.
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

bool RemoveFile(std::string_view enginePath) {
    return ::unlink(ResolvePath(enginePath).c_str()) == 0;
}

bool CreateFolder(std::string_view enginePath) {
    const std::string host = ResolvePath(enginePath);
    if (::mkdir(host.c_str(), 0777) == 0)
        return true;
    // Any mkdir failure ends up here, so a folder that already exists counts as success while a
    // plain file of that name does not.
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolders(std::string_view enginePath) {
    const std::string host = ResolvePath(enginePath);
    // Starts at 1 so that a leading '/' never yields an empty part, and runs to size() so that the
    // last part needs no closing separator. "/a/b" makes "/a" at position 2 and "/a/b" at position
    // 4.
    for (size_t pos = 1; pos <= host.size(); ++pos) {
        if (pos < host.size() && host[pos] != '/')
            continue;
        const std::string part = host.substr(0, pos);
        // EEXIST also comes back for a plain file in the way; the next level down or the final
        // stat then fails.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileWhole(std::string_view enginePath, const void* data, size_t size) {
    const std::string target = ResolvePath(enginePath);
    if (target.empty() || target.back() == '/')
        return false;
    const std::string folder = FolderOf(target);
    // The temporary file must lie in the target's folder, since rename cannot cross file systems.
    std::string temp = folder + "/" + std::string(kSaveTempPrefix) + "XXXXXX";
    // mkstemp writes the chosen name over the X's, so from here on temp holds the real path for
    // the rename or unlink.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;

    // Keep the old file's permissions; a new file gets the usual 0644.
    struct stat old;
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // The data is flushed before the rename; otherwise a crash could leave the target's name on a
    // file whose bytes never reached the disk.
    bool ok = ::fchmod(fd, mode) == 0 && WriteWhole(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    // Closing comes first in the expression so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

// The cut-off is a modification time: at time 10000 a minimum age of 600 takes files last changed
// at 9400 or before. Without a minimum age the cut-off is the largest value, so age rules out no
// file.
int RemoveInterruptedSaves(std::string_view enginePath, int64_t nMinAgeSeconds) {
    const std::string host = ResolvePath(enginePath);
    // Files of the future (a clock set back) count as old.
    const time_t latest = nMinAgeSeconds > 0 ? ::time(nullptr) - time_t(nMinAgeSeconds) : time_t(INT64_MAX);
    return RemoveSaveTempsBelow(host.empty() || host.back() == '/' ? host : host + '/', latest);
}

std::string FolderWriteError(std::string_view enginePath) {
    const std::string host = ResolvePath(enginePath);
    std::string probe =
        (host.empty() || host.back() == '/' ? host : host + '/') + std::string(kSaveTempPrefix) + "XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return std::strerror(errno);
    // One block of data: a full disk often still has room for a name.
    const std::string block(4096, ' ');
    // Holds the first failure, because the close and unlink that follow may overwrite errno.
    int error = 0;
    if (!WriteWhole(fd, block.data(), block.size()) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    ::unlink(probe.c_str());
    return error ? std::strerror(error) : std::string();
}

int ReadAccessError(std::string_view enginePath) {
    const int fd = ::open(ResolvePath(enginePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

uint64_t FileWriteTime(std::string_view enginePath) {
    struct stat st;
    if (::stat(ResolvePath(enginePath).c_str(), &st) != 0)
        return 0;
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    const int64_t seconds = int64_t(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
    // A time before 1601 would wrap to a huge value in the unsigned result.
    if (seconds < 0)
        return 0;
    // Seconds become 100-nanosecond units: Unix time 1 s and 200 ns gives 116444736010000002.
    return uint64_t(seconds) * 10000000ULL + uint64_t(st.st_mtim.tv_nsec / 100);
}

bool IsHostAbsolutePath(std::string_view enginePath) {
    if (enginePath.empty() || (enginePath[0] != '/' && enginePath[0] != '\\'))
        return false;
    const size_t end = enginePath.find_first_of("/\\", 1);
    // For "/tmp/a" the first component is "tmp" and "/tmp" is looked up. A lone separator or a
    // doubled one at the start gives an empty component and the answer false.
    const std::string_view first = enginePath.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    if (first.empty())
        return false;
    std::string root = "/";
    root.append(first);
    struct stat st;
    return ::lstat(root.c_str(), &st) == 0;
}

std::vector<FolderEntry> ListFolder(std::string_view enginePath) {
    std::vector<FolderEntry> entries;
    const std::string host = ResolvePath(enginePath);
    DIR* dir = ::opendir(host.empty() ? "." : host.c_str());
    if (!dir)
        return entries;
    const std::string prefix = host.empty() || host.back() == '/' ? host : host + '/';
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..")
            continue;
        bool folder = e->d_type == DT_DIR;
        // Some file systems do not report a type, and a link must be followed to learn what it
        // leads to. A link whose target is missing is still listed, as a non-folder.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            folder = ::stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::string(name), folder});
    }
    ::closedir(dir);
    return entries;
}

} // namespace os
