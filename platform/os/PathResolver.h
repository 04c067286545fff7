#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace os {

// Maps the engine's paths onto the host file system. Engine paths are
// Windows-1251 text, use '\' or '/' as separators and name folders in any
// letter case; each component is matched case-insensitively (an exact match
// wins), through cached directory listings that are read again when a lookup
// misses and the folder has changed since. Once its folders are listed a
// lookup makes at most one system call.
class PathResolver {
public:
    static PathResolver& Instance();

    // The host path (UTF-8, '/' separators) of an engine path. Components that
    // exist come back in their real case; from the first one that does not,
    // the rest is kept as written (separators converted).
    std::string Resolve(std::string_view enginePath);
    // True when the path names an existing file or folder; its host path
    // goes to `resolved` when given.
    bool Exists(std::string_view enginePath, std::string* resolved = nullptr);
    // Drops every cached listing.
    void Forget();
    // The file-system calls made so far (stat and folder reads).
    uint64_t SystemCalls();

private:
    struct Listing {
        int64_t modified = -1; // folder's change time, nanoseconds
        bool readable = false;
        // lower-cased name -> real names with that spelling
        std::unordered_map<std::string, std::vector<std::string>> byLower;
    };

    std::string Resolve(std::string_view enginePath, bool* exists);
    const std::string* Match(const std::string& folder, const std::string& name, bool& listed);
    const std::string* Find(const Listing& listing, const std::string& name, const std::string& lower) const;
    bool Read(const std::string& folder, Listing& listing);
    int64_t ChangeTime(const std::string& folder);

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
    std::string m_lower; // scratch for lookups
    uint64_t m_systemCalls = 0;
};

inline std::string ResolvePath(std::string_view enginePath) { return PathResolver::Instance().Resolve(enginePath); }
inline bool PathExists(std::string_view enginePath) { return PathResolver::Instance().Exists(enginePath); }

} // namespace os
