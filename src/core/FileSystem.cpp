/*
 * Turns engine paths into locations under the game data, the program folder and the user's own
 * folders. FindFile does the central work: it takes a start folder from the stack of search
 * folders and climbs from there, while ScopedSearchPath puts an open document's folder on that
 * stack so that names inside the document resolve next to it. DataRoot reads ProgramFolder at each
 * call, but the bottom of the stack is fixed when the instance is built, so ProgramFolder has to
 * be replaced before the first Instance().
 */
#include "core/FileSystem.h"

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/PathResolver.h"
#include "platform/os/TextCodec.h"

#include <memory>

namespace {

// Counts the start folder too, so a search tries at most seven ancestors.
constexpr int kMaxCandidates = 8;

StringA FromHost(const std::string& hostPath) {
    return StringA(os::TextCodec::Utf8ToCp1251(hostPath).c_str());
}

// Only A to Z are folded, so Cyrillic letters still have to match in case.
char Fold(char c) {
    if (c == '/')
        return '\\';
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Prefix test that ignores letter case and the kind of separator.
bool StartsWithPathNoCase(const StringA& sPath, const StringA& sPrefix) {
    // An empty prefix matches nothing; otherwise an empty ProgramFolder would make every path
    // count as absolute.
    if (sPrefix.IsEmpty() || sPath.GetLength() < sPrefix.GetLength())
        return false;
    for (uint32_t i = 0; i < sPrefix.GetLength(); ++i)
        if (Fold(sPath[i]) != Fold(sPrefix[i]))
            return false;
    return true;
}

bool BeginsWithSeparator(const StringA& s) {
    return !s.IsEmpty() && (s[0] == '\\' || s[0] == '/');
}

StringA DataRoot() {
    return ProgramFolder + "gamedata\\";
}

std::unique_ptr<CFileSystem>& InstanceSlot() {
    static std::unique_ptr<CFileSystem> s_pInstance;
    return s_pInstance;
}

struct FixedFolders {
    StringA sUser;
    StringA sDocuments;
};

FixedFolders& Fixed() {
    static FixedFolders s_folders;
    return s_folders;
}

LocaleSource s_pfnLocaleSource = nullptr;

} // namespace

// Filled during static initialisation, whose order across source files is not fixed, so other
// static initialisers must not read it.
StringA ProgramFolder = FromHost(os::ProgramFolder()).c_str();

// ---- CFileSystem -----------------------------------------------------------

CFileSystem& CFileSystem::Instance() {
    auto& slot = InstanceSlot();
    if (!slot)
        slot = std::make_unique<CFileSystem>(StringA("\\"));
    return *slot;
}

void CFileSystem::DestroyInstance() {
    // Pushed folders go with the instance, and references taken from Instance() are dead
    // afterwards.
    InstanceSlot().reset();
}

CFileSystem::CFileSystem(const StringA& sBasePath) {
    m_lstSearchPaths.AddTail(MakeGameDataPath(sBasePath));
}

StringA CFileSystem::FindFile(const StringA& sPath, bool bSearch) const {
    if (IsFileSystemAbsolute(sPath))
        return sPath;
    StringA sName = sPath;
    sName.ReplaceChar('/', '\\');
    StringA sFolder;
    // A leading separator starts the search at the root, whatever document is open.
    if (BeginsWithSeparator(sName)) {
        sFolder = Bottom();
        sName = sName.Substr(1);
    } else {
        sFolder = Top();
    }
    if (!bSearch)
        return sFolder + sName;

    std::string sHost;
    // From "gamedata\maps\act1\" the name "a.xml" is tried in act1, then maps, then gamedata, then
    // further up.
    for (int i = 0; i < kMaxCandidates; ++i) {
        const StringA sCandidate = sFolder + sName;
        if (os::PathResolver::Instance().Exists(sCandidate.View(), &sHost))
            return FromHost(sHost);
        sFolder = GetFolderOfPath(sFolder, true);
    }
    return sPath;
}

bool CFileSystem::IsFilePathExist(const StringA& sPath, bool bSearch) const {
    // A failed search hands the name back unresolved, so the result still needs its own test.
    return os::PathExists(FindFile(sPath, bSearch).View());
}

StringA CFileSystem::GetTopSearchPath() const {
    return Top();
}

std::vector<std::string> CFileSystem::GetSubDirs(const StringA& sFolder, FS_ELEMENT_TYPE eType,
                                                 const StringA& sExtFilter) const {
    std::vector<std::string> names;
    // An extension filter goes only with File; with Directory or All the list is empty.
    if (!sExtFilter.IsEmpty() && eType != File)
        return names;
    StringA sListed;
    if (sFolder.IsEmpty())
        sListed = Top();
    else if (sFolder.Find(StringA(":\\")) >= 0 || sFolder.Find(StringA(":/")) >= 0 || IsFileSystemAbsolute(sFolder))
        sListed = sFolder;
    else
        sListed = Top() + "/" + sFolder;

    const std::string sDotFilter = std::string(".") + sExtFilter.c_str();
    for (const os::FolderEntry& e : os::ListFolder(sListed.View())) {
        if (e.name.empty() || e.name[0] == '.') // hidden
            continue;
        const std::string sName = os::TextCodec::Utf8ToCp1251(e.name);
        const bool keep = eType == All || (eType == Directory && e.folder) ||
                          (eType == File && !e.folder && (sExtFilter.IsEmpty() || sName.find(sDotFilter) != std::string::npos));
        if (keep)
            names.push_back(sName);
    }
    return names;
}

void CFileSystem::PushSearchPath(const StringA& sFolder) {
    m_lstSearchPaths.AddTail(sFolder);
}

void CFileSystem::PopSearchPath() {
    // Unbalanced pops must not take the game-data root: every lookup needs it.
    if (m_lstSearchPaths.GetSize() > 1)
        m_lstSearchPaths.Erase(m_lstSearchPaths.GetTail());
}

// ---- ScopedSearchPath ------------------------------------------------------

ScopedSearchPath::ScopedSearchPath(const StringA& sFilePath) {
    CFileSystem& fs = CFileSystem::Instance();
    // Rooted paths do not depend on the stack; other names are looked up from the document now on
    // top, so nested documents chain. Either branch pushes exactly one folder, which the
    // destructor's pop relies on.
    if (IsAbsolutePath(sFilePath) || BeginsWithSeparator(sFilePath))
        fs.PushSearchPath(GetFolderOfPath(MakeGameDataPath(sFilePath), false));
    else
        fs.PushSearchPath(GetFolderOfPath(fs.FindFile(sFilePath, true), false));
}

ScopedSearchPath::~ScopedSearchPath() {
    CFileSystem::Instance().PopSearchPath();
}

// ---- Paths -----------------------------------------------------------------

bool IsFileSystemAbsolute(const StringA& sPath) {
    return IsAbsolutePath(sPath) || StartsWithPathNoCase(sPath, ProgramFolder) || os::IsHostAbsolutePath(sPath.View());
}

StringA GetFolderOfPath(const StringA& sPath, bool bTrim) {
    StringA s = sPath;
    s.ReplaceChar('/', '\\');
    s.TrimRight(" \t");
    if (bTrim)
        s.TrimRight("\\");
    // For "a\b\c.txt" the last separator is at 3 and the result is "a\b\"; the folder "a\b\" with
    // bTrim gives "a\". Without a separator the result is empty.
    int last = -1;
    for (int i = s.Find('\\'); i >= 0; i = s.Find('\\', i + 1))
        last = i;
    return last < 0 ? StringA() : s.Left(uint32_t(last + 1));
}

StringA MakeGameDataPath(const StringA& sPath) {
    // Paths that already name a host location (including drive-qualified
    // ones, which have no meaning under the data root) pass through.
    if (IsFileSystemAbsolute(sPath))
        return sPath;
    if (BeginsWithSeparator(sPath))
        return DataRoot() + sPath.Substr(1);
    return DataRoot() + sPath;
}

StringA MakeRelativeDataPath(const StringA& sPath) {
    // No trailing separator here, so the rest keeps its own: "maps\a.xml" under the root comes
    // back as "\maps\a.xml", which MakeGameDataPath can map back.
    const StringA sRoot = ProgramFolder + "gamedata";
    if (!StartsWithPathNoCase(sPath, sRoot))
        return sPath;
    StringA sRest = sPath.Substr(sRoot.GetLength());
    sRest.ReplaceChar('/', '\\');
    return sRest;
}

StringA GetGameDataPath() {
    return DataRoot();
}

void SetLocaleSource(LocaleSource pfnSource) {
    s_pfnLocaleSource = pfnSource;
}

StringA GetLocalePath() {
    StringA sLocale = s_pfnLocaleSource ? s_pfnLocaleSource() : StringA();
    if (sLocale.IsEmpty())
        sLocale = "en";
    StringA sTail = "locale\\" + sLocale + "\\";
    sTail.MakeLower();
    return GetGameDataPath() + sTail;
}

StringA GetUserFolderPath() {
    FixedFolders& f = Fixed();
    // Empty means not decided yet.
    if (f.sUser.IsEmpty()) {
        StringA sFolder = FromHost(os::UserDataFolder());
        if (!os::PathExists(sFolder.View())) {
            // No usable home: keep user files with the game data.
            sFolder = ProgramFolder + "GAMEDATA\\PROFILES\\";
            os::CreateFolders(sFolder.View());
        }
        f.sUser = sFolder;
    }
    // Repeated at each call, so a folder deleted while the game runs is made again.
    os::CreateFolders(f.sUser.View());
    return f.sUser;
}

StringA GetDocumentsFolderPath() {
    FixedFolders& f = Fixed();
    if (f.sDocuments.IsEmpty()) {
        const StringA sFolder = FromHost(os::DocumentsFolder()) + "Korvane/";
        // When the folder cannot be made, the user folder takes its place, and that choice is kept
        // too.
        f.sDocuments = os::CreateFolders(sFolder.View()) ? sFolder : GetUserFolderPath();
    }
    os::CreateFolders(f.sDocuments.View());
    return f.sDocuments;
}

void ResetFixedFolders() {
    Fixed() = FixedFolders();
}
