#include "platform/os/PathResolver.h"

#include "platform/os/TextCodec.h"

#include <dirent.h>
#include <sys/stat.h>

namespace os {
namespace {

void LowerAscii(std::string_view in, std::string& out) {
    out.assign(in);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}

bool StatExists(const std::string& path, uint64_t& calls) {
    ++calls;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Engine text to host bytes: separators become '/', 8-bit text becomes UTF-8.
std::string ToHost(std::string_view enginePath) {
    std::string host = TextCodec::HasHighBytes(enginePath) ? TextCodec::Cp1251ToUtf8(enginePath)
                                                           : std::string(enginePath);
    for (char& c : host)
        if (c == '\\')
            c = '/';
    return host;
}

} // namespace

PathResolver& PathResolver::Instance() {
    static PathResolver resolver;
    return resolver;
}

int64_t PathResolver::ChangeTime(const std::string& folder) {
    ++m_systemCalls;
    struct stat st;
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool PathResolver::Read(const std::string& folder, Listing& listing) {
    listing.byLower.clear();
    listing.modified = ChangeTime(folder);
    ++m_systemCalls;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    listing.readable = dir != nullptr;
    if (!dir)
        return false;
    std::string lower;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..")
            continue;
        LowerAscii(name, lower);
        listing.byLower[lower].emplace_back(name);
    }
    ::closedir(dir);
    return true;
}

const std::string* PathResolver::Find(const Listing& listing, const std::string& name, const std::string& lower) const {
    const auto it = listing.byLower.find(lower);
    if (it == listing.byLower.end())
        return nullptr;
    for (const std::string& real : it->second)
        if (real == name)
            return &real;
    return &it->second.front();
}

// The real name of `name` inside `folder`, or null when there is none;
// `listed` tells whether the folder could be read at all. A folder is read
// once; a miss in a listing read before costs one look at the folder's
// change time, and a changed folder is read again.
const std::string* PathResolver::Match(const std::string& folder, const std::string& name, bool& listed) {
    LowerAscii(name, m_lower);
    auto [it, fresh] = m_listings.try_emplace(folder);
    Listing& listing = it->second;
    if (fresh)
        Read(folder, listing);
    listed = listing.readable;
    if (const std::string* real = Find(listing, name, m_lower))
        return real;
    if (!fresh && ChangeTime(folder) != listing.modified) {
        Read(folder, listing);
        listed = listing.readable;
        if (const std::string* real = Find(listing, name, m_lower))
            return real;
    }
    return nullptr;
}

std::string PathResolver::Resolve(std::string_view enginePath) {
    return Resolve(enginePath, nullptr);
}

// Walks the components through the cached listings: a path whose folders are
// all listed already costs no system call to resolve, one to prove that it
// still exists, and one when a component is missing.
std::string PathResolver::Resolve(std::string_view enginePath, bool* exists) {
    std::string host = ToHost(enginePath);
    if (exists)
        *exists = false;
    if (host.empty())
        return host;

    std::lock_guard lock(m_mutex);
    std::string out;
    size_t pos = 0;
    if (host[0] == '/') {
        out = "/";
        pos = 1;
    }
    std::string folder = out;
    while (pos < host.size()) {
        size_t end = host.find('/', pos);
        if (end == std::string::npos)
            end = host.size();
        if (end == pos) { // doubled separator
            pos = end + 1;
            continue;
        }
        const std::string name = host.substr(pos, end - pos);
        const bool dots = name == "." || name == "..";
        bool listed = false;
        const std::string* real = dots ? nullptr : Match(out, name, listed);
        // Unlistable folders (search permission only) still allow exact names.
        if (!real && !dots && (listed || !StatExists(out + name, m_systemCalls))) {
            out.append(host, pos);
            return out; // *exists stays false
        }
        folder = out;
        out += real ? *real : name;
        if (end < host.size())
            out += '/';
        pos = end + 1;
    }
    if (exists) {
        // A listed name may have gone since the folder was read.
        *exists = StatExists(out, m_systemCalls);
        if (!*exists)
            m_listings.erase(folder);
    }
    return out;
}

bool PathResolver::Exists(std::string_view enginePath, std::string* resolved) {
    bool exists = false;
    std::string host = Resolve(enginePath, &exists);
    if (resolved)
        *resolved = std::move(host);
    return exists;
}

void PathResolver::Forget() {
    std::lock_guard lock(m_mutex);
    m_listings.clear();
}

uint64_t PathResolver::SystemCalls() {
    std::lock_guard lock(m_mutex);
    return m_systemCalls;
}

} // namespace os
