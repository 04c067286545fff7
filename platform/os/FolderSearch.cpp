/*
 * Lists the entries of one folder whose names match a wildcard pattern. The search text is split
 * at its last separator: the front part is resolved to a host folder, the rest is the pattern.
 * Names from the disk are converted to engine text before they are matched and returned.
 */
#include "platform/os/FolderSearch.h"

#include "platform/os/PathResolver.h"
#include "platform/os/TextCodec.h"

#include <dirent.h>
#include <sys/stat.h>

namespace os {
namespace {

// Bytes outside A to Z pass unchanged, so Cyrillic letters match only in the same case, whatever
// the locale.
char LowerAscii(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool NameMatchesPattern(std::string_view name, std::string_view pattern)
{
    // Greedy matching with one back-track point: the last '*' seen.
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            // The last star takes one more character and matching resumes behind it. For "aab" and
            // "*ab" the first try fails at the second 'a'; the retry from there matches "ab".
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    // A closing ".*" stands for "with any extension or none".
    if (pattern.substr(p) == ".*")
        return true;
    return p == pattern.size();
}

std::vector<FoundEntry> FindEntries(std::string_view search)
{
    std::vector<FoundEntry> entries;
    const size_t cut = search.find_last_of("/\\");
    // The separator stays with the folder, so a search in the root keeps its "/" instead of
    // becoming empty.
    const std::string_view folder = cut == std::string_view::npos ? std::string_view() : search.substr(0, cut + 1);
    const std::string_view pattern = cut == std::string_view::npos ? search : search.substr(cut + 1);
    std::string host = folder.empty() ? std::string() : ResolvePath(folder);
    if (host.empty())
        host = ".";
    DIR* dir = ::opendir(host.c_str());
    if (!dir)
        return entries;
    // The root has no parent to go up to; anywhere else the two links come first.
    if (host != "/")
        for (const char* link : {".", ".."})
            if (NameMatchesPattern(link, pattern))
                entries.push_back({link, true});
    const std::string prefix = host.back() == '/' ? host : host + '/';
    std::string name;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view raw(e->d_name);
        if (raw == "." || raw == "..")
            continue;
        // In Windows-1251 each letter is one byte, so '?' takes a whole Cyrillic letter rather
        // than half of its UTF-8 form.
        name = TextCodec::HasHighBytes(raw) ? TextCodec::Utf8ToCp1251(raw) : std::string(raw);
        if (!NameMatchesPattern(name, pattern))
            continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            // Uses the name as the disk has it; the converted one may not name a file there.
            isFolder = ::stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    ::closedir(dir);
    return entries;
}

} // namespace os
