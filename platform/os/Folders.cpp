/*
 * Works out the user's folders and login name from the environment, the password database and the
 * XDG user-dirs file, falling back from one source to the next. Nothing is cached, so a changed
 * environment shows at the next call. Each folder is returned with a closing '/', which lets
 * callers and the functions here append names directly.
 */
#include "platform/os/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {
namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// A variable set to nothing counts as unset. The pointer belongs to the environment and must be
// used before that changes.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// mkdir -p on a host path (the engine-path helpers would re-encode it).
void MakeHostFolders(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos)
        if (pos == path.size() || path[pos] == '/')
            if (::mkdir(path.substr(0, pos).c_str(), 0777) != 0 && errno != EEXIST)
                return;
}

// The password-database entry of the effective user, or nothing.
bool PasswordEntry(std::string* home, std::string* name) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null, so
    // both are tested. The strings found points to lie in buf and have to be copied out before it
    // goes.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found)
        return false;
    if (home && found->pw_dir)
        *home = found->pw_dir;
    if (name && found->pw_name)
        *name = found->pw_name;
    return true;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from the user-dirs file, or empty.
std::string DocumentsFromUserDirs(const std::string& home) {
    const char* config = NonEmptyEnv("XDG_CONFIG_HOME");
    const std::string file = (config ? WithSlash(config) : home + ".config/") + "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // home already ends in '/', so the slash after $HOME is skipped: with home "/h/",
        // "$HOME/Docs" becomes "/h/Docs".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
        // An empty or relative value is passed over and the search goes on with the next line.
        if (!value.empty() && value[0] == '/')
            return WithSlash(value);
    }
    return {};
}

} // namespace

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return "./";
    // readlink does not terminate the text, so the length comes from its result.
    std::string exe(buf.data(), size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

std::string HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME"))
        return WithSlash(home);
    std::string home;
    if (PasswordEntry(&home, nullptr) && !home.empty())
        return WithSlash(home);
    return "/";
}

std::string UserDataFolder() {
    const char* data = NonEmptyEnv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    const std::string base = data && data[0] == '/' ? WithSlash(data) : HomeFolder() + ".local/share/";
    const std::string folder = base + "Korvane/";
    // A failure to create the folder is not reported; the path is returned all the same and the
    // caller's first write shows it.
    MakeHostFolders(folder);
    return folder;
}

std::string DocumentsFolder() {
    if (const char* docs = NonEmptyEnv("XDG_DOCUMENTS_DIR"); docs && docs[0] == '/')
        return WithSlash(docs);
    const std::string home = HomeFolder();
    std::string docs = DocumentsFromUserDirs(home);
    return docs.empty() ? home + "Documents/" : docs;
}

std::string UserName() {
    std::string name;
    // The result is not needed: without an entry the name simply stays empty.
    PasswordEntry(nullptr, &name);
    return name;
}

} // namespace os
