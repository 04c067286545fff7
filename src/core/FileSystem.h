#pragma once
#include "core/List.h"
#include "core/StringA.h"

#include <string>
#include <vector>

// The folder of the executable with a trailing separator, in its real case;
// set from the running executable and replaceable at start-up.
extern StringA ProgramFolder;

// The game-data path service: a stack of search folders (the game-data root
// at the bottom, the folder of each open document above it) through which
// relative names are found, newest folder first, then its ancestors.
//
// Paths are engine text with '\' or '/' separators. A path beginning with a
// separator means the game-data root, unless its first component is a folder
// of the host's root ("/tmp/...", "/home/..."), which makes it a host path.
class CFileSystem {
public:
    enum FS_ELEMENT_TYPE { File = 0, Directory = 1, All = 2 };

    static CFileSystem& Instance();
    // Frees the singleton; the next Instance() builds it anew.
    static void DestroyInstance();

    explicit CFileSystem(const StringA& sBasePath);

    // Resolves a name: absolute paths come back unchanged; with bSearch the
    // first of up to 8 candidates (start folder, then its ancestors) that
    // exists is returned as the host has it; a name found nowhere comes back
    // exactly as given. Without bSearch: start folder + name.
    StringA FindFile(const StringA& sPath, bool bSearch) const;
    bool IsFilePathExist(const StringA& sPath, bool bSearch) const;
    StringA GetTopSearchPath() const;
    // Names (without folder) in a folder, relative to the newest search
    // folder unless absolute; hidden entries are skipped. A non-empty
    // extension filter keeps files whose name contains "." + filter.
    std::vector<std::string> GetSubDirs(const StringA& sFolder, FS_ELEMENT_TYPE eType, const StringA& sExtFilter) const;

    void PushSearchPath(const StringA& sFolder);
    // Removes the newest folder; the game-data root is never removed.
    void PopSearchPath();
    uint32_t GetSearchPathCount() const noexcept { return m_lstSearchPaths.GetSize(); }

private:
    const StringA& Bottom() const { return m_lstSearchPaths.GetHead()->value; }
    const StringA& Top() const { return m_lstSearchPaths.GetTail()->value; }

    LIST<StringA> m_lstSearchPaths;
};

// Pushes the folder of a file for its lifetime; the destructor removes the
// newest folder, whichever it is.
class ScopedSearchPath {
public:
    explicit ScopedSearchPath(const StringA& sFilePath);
    ~ScopedSearchPath();
    ScopedSearchPath(const ScopedSearchPath&) = delete;
    ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;
};

// ProgramFolder + "gamedata\" (the program folder keeps its case).
StringA GetGameDataPath();
// Game-data path + "locale\<locale>\", the part after the program folder in
// lower case; "locale\en\" when no locale is known.
StringA GetLocalePath();
// The per-user folder and the user's documents folder for the game, both
// decided on first request and created when missing.
StringA GetUserFolderPath();
StringA GetDocumentsFolderPath();
// Forgets the decided user and documents folders (tests, restarts).
void ResetFixedFolders();

// Where the current locale name comes from (the start parameters); until one
// is registered the locale is "en".
using LocaleSource = StringA (*)();
void SetLocaleSource(LocaleSource pfnSource);

// The folder part of a path with '\' separators, ending in '\'; with bTrim
// trailing separators go first, giving the parent of a folder path.
StringA GetFolderOfPath(const StringA& sPath, bool bTrim);
StringA MakeGameDataPath(const StringA& sPath);
StringA MakeRelativeDataPath(const StringA& sPath);
// True for drive-qualified paths, host paths and paths under ProgramFolder.
bool IsFileSystemAbsolute(const StringA& sPath);
