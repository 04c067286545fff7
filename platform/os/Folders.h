#pragma once
#include <string>

// Fixed folders and the identity of the user. Folder paths are host paths
// (UTF-8) ending in '/'.
namespace os {

// The folder of the running executable, from /proc/self/exe, in its real case.
std::string ProgramFolder();

// $HOME, else the home folder of the password database; "/" as a last resort.
std::string HomeFolder();

// $XDG_DATA_HOME/Korvane/ (default ~/.local/share/Korvane/), created when
// missing. Read anew on every call: the caller decides what to keep.
std::string UserDataFolder();

// The XDG documents folder ($XDG_DOCUMENTS_DIR, else the user-dirs file of
// $XDG_CONFIG_HOME, else ~/Documents). Not created here.
std::string DocumentsFolder();

// The login name of the effective user from the password database; empty
// when the database has no entry for it.
std::string UserName();

} // namespace os
