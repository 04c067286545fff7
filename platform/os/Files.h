#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// File operations on engine paths (see PathResolver for how they are mapped).
namespace os {

// Opens a file with a C run-time mode ("rb", "ab", ...); null on failure and
// for folders.
// A file that does not exist yet is created in the resolved folder under the
// name as written.
FILE* OpenFile(std::string_view enginePath, const char* mode);

bool RemoveFile(std::string_view enginePath);

// Creates one folder; true when it exists afterwards.
bool CreateFolder(std::string_view enginePath);
// Creates a folder and any missing parents; true when it exists afterwards.
bool CreateFolders(std::string_view enginePath);

// Writes a file whole or not at all: the bytes go to a temporary file in the
// same folder, which is flushed to disk and renamed over the target. On any
// failure the temporary file is removed, the old file is left as it was and
// the result is false.
bool WriteFileWhole(std::string_view enginePath, const void* data, size_t size);

// The prefix of the temporary files WriteFileWhole makes beside its target.
inline constexpr std::string_view kSaveTempPrefix = ".korvane-save-";

// Removes the temporary files that interrupted whole-file writes left in a
// folder and in every folder below it (caches keep their own subfolders);
// the number removed. Only for a moment when no write of this copy can be
// under way (start-up, after the single-instance lock); in a folder other
// copies of the game may write to, only files untouched for nMinAgeSeconds
// are taken.
int RemoveInterruptedSaves(std::string_view enginePath, int64_t nMinAgeSeconds = 0);

// Empty when a file can be written (and its data stored) in the folder;
// otherwise the system's reason. Leaves nothing behind.
std::string FolderWriteError(std::string_view enginePath);

// 0 when the file opens for reading; otherwise the system's error number
// (ENOENT for a missing file, EACCES for one the user may not read).
int ReadAccessError(std::string_view enginePath);

// Last-write time in 100-nanosecond units since 1601-01-01 (the Windows file
// time scale); 0 when the path names nothing.
uint64_t FileWriteTime(std::string_view enginePath);

// True for a path that names a host location from the file-system root: it
// begins with a separator and its first component exists in the root folder
// exactly as written. Engine data paths that begin with a separator (meaning
// the game-data root) never name a root folder such as "tmp" or "home".
bool IsHostAbsolutePath(std::string_view enginePath);

struct FolderEntry {
    std::string name; // UTF-8, as the file system has it
    bool folder = false;
};

// The entries of a folder in the order the system gives them, without "."
// and ".."; empty when it cannot be read.
std::vector<FolderEntry> ListFolder(std::string_view enginePath);

} // namespace os
