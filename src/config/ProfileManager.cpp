/*
 * Keeps the single profile manager, which remembers the active profile's name in an options file
 * and holds that profile open. Instance creates the manager, loads the options and then opens the
 * named profile, which GetCurrentProfile hands out from then on. When the options cannot be read,
 * the most recently written profile folder decides instead. Listing and deleting work directly on
 * the folders on disk and leave the current profile as it is.
 */
#include "config/ProfileManager.h"

#include "config/DamagedFile.h"
#include "edax/RecordField.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "core/XmlDocument.h"
#include "platform/os/Files.h"
#include "platform/os/PathResolver.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kProfileManagerLog = "GAMERELEASE\\Profiles";
// Removed in this order; the folder itself stays.
constexpr const char* kProfileFiles[] = {"startup_settings.xml", "settings_input.xml", CProfile::kFileName};

// A plain pointer: the manager saves when destroyed, which must happen
// while the logger and the folders still exist, never at static exit.
CProfileManager* s_pProfileManager = nullptr;

StringA OptionsPath()
{
    return GetUserFolderPath() + CProfileManager::kFileName;
}

// Drops Instance's result, as the startup hook only needs the manager to exist.
void CreateAtStartup()
{
    CProfileManager::Instance();
}

} // namespace

void CProfileManager::sProfileManagerOptions::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, ActiveProfile, "ActiveProfile");
}

CProfileManager* CProfileManager::Instance()
{
    if (!s_pProfileManager) {
        // Published before loading: loading asks for the current profile.
        s_pProfileManager = new CProfileManager();
        s_pProfileManager->Load();
        // On a first run Load has already opened and saved DEFAULT; this call then opens it once
        // more by name.
        s_pProfileManager->SelectProfile(s_pProfileManager->m_options.ActiveProfile);
    }
    return s_pProfileManager;
}

bool CProfileManager::HasInstance() noexcept
{
    return s_pProfileManager != nullptr;
}

void CProfileManager::DestroyInstance()
{
    // Unpublished first: nothing reached from the destructor finds a manager
    // that is going away.
    delete std::exchange(s_pProfileManager, nullptr);
}

void CProfileManager::RegisterStartupHook()
{
    SetStartupHook(&CreateAtStartup);
}

CProfileManager::CProfileManager() = default;

CProfileManager::~CProfileManager()
{
    Save();
    // Released only after Save, which writes the current profile as well as the options.
    m_pCurrentProfile.Reset();
}

void CProfileManager::Load()
{
    if (m_bLoaded)
        return;
    // Set before the work starts, so a failed read is not tried again by a later call.
    m_bLoaded = true;
    const StringA sPath = OptionsPath();
    if (!os::PathExists(sPath.View())) {
        // Without an options file GetCurrentProfile opens DEFAULT and saves it, and its name
        // becomes the active one.
        m_options.ActiveProfile = GetCurrentProfile()->GetName();
        return;
    }
    if (!ReadOptions(sPath)) {
        // The player's folders still tell which profile was in use.
        m_options.ActiveProfile = LatestProfileOnDisk();
        Logger::Instance().Log(Logger::Error, kProfileManagerLog, __LINE__, "Profile '%s' is used",
                               m_options.ActiveProfile.IsEmpty() ? CProfile::kDefaultName
                                                                 : m_options.ActiveProfile.c_str());
    }
    // Whatever the file held, one profile is current after loading.
    if (m_options.ActiveProfile.IsEmpty())
        m_options.ActiveProfile = CProfile::kDefaultName;
}

bool CProfileManager::ReadOptions(const StringA& sPath)
{
    Logger& log = Logger::Instance();
    StringA sReason;
    // A file that cannot be opened is left where it is, and the block keeps the destructor's save
    // from replacing it.
    if (DamagedFile::IsUnreadable(sPath, sReason)) {
        m_bSaveBlocked = true;
        log.Log(Logger::Error, kProfileManagerLog, __LINE__, "'%s' cannot be read (%s); it will not be saved", sPath.c_str(),
                sReason.c_str());
        return false;
    }
    std::unique_ptr<char[]> pText(ReadTextFile(sPath.c_str()));
    XmlDocument doc;
    if (pText && doc.ParseText(pText.get())) {
        m_options.LoadXml(doc);
        return true;
    }
    // Once the file has moved, its path is free and saving stays allowed; only a failed move
    // blocks it.
    const StringA sAside = DamagedFile::KeepAside(sPath);
    if (sAside.IsEmpty()) {
        m_bSaveBlocked = true;
        log.Log(Logger::Error, kProfileManagerLog, __LINE__, "Could not read '%s' nor move it aside; it will not be saved",
                sPath.c_str());
    } else {
        log.Log(Logger::Error, kProfileManagerLog, __LINE__, "Could not read '%s'; it was kept as '%s'", sPath.c_str(),
                sAside.c_str());
    }
    return false;
}

StringA CProfileManager::LatestProfileOnDisk()
{
    const StringA sUserFolder = GetUserFolderPath();
    const std::string_view prefix = CProfile::kFolderPrefix;
    StringA sLatest;
    uint64_t latestTime = 0;
    for (const std::string& sSubFolder : CFileSystem::Instance().GetSubDirs(sUserFolder, CFileSystem::Directory, "")) {
        // The folder name must be longer than the prefix, since a folder called just "PROFILE_"
        // would give an empty profile name.
        if (sSubFolder.size() <= prefix.size() || std::string_view(sSubFolder).substr(0, prefix.size()) != prefix)
            continue;
        const StringA sName(sSubFolder.c_str() + prefix.size());
        if (!CProfile::IsUsableName(sName))
            continue;
        const StringA sFolder = sUserFolder + sSubFolder.c_str() + "\\";
        // Rewriting a file in place need not change its folder's time, so the later of the two
        // counts: folder 100 and file 250 give 250.
        const uint64_t writeTime = std::max(os::FileWriteTime(sFolder.View()),
                                       os::FileWriteTime((sFolder + CProfile::kFileName).View()));
        // The empty test accepts the first usable folder even when its time is 0. On equal times
        // the one listed first stays.
        if (sLatest.IsEmpty() || writeTime > latestTime) {
            sLatest = sName;
            latestTime = writeTime;
        }
    }
    return sLatest;
}

void CProfileManager::Save()
{
    // Done before the block is checked, so an options file that may not be replaced does not stop
    // the profile from being saved.
    if (m_pCurrentProfile)
        m_pCurrentProfile->Save();
    const StringA sPath = OptionsPath();
    if (m_bSaveBlocked) {
        Logger::Instance().Log(Logger::Error, kProfileManagerLog, __LINE__, "'%s' was not replaced", sPath.c_str());
        return;
    }
    XmlDocument doc(sPath, true);
    m_options.TransferXml(doc, EDAX_MODE_FILES, 0);
    // No byte-order mark: the file's texts are 8-bit engine text, and a
    // UTF-8 mark would have them decoded as UTF-8 on reading.
    if (!SaveDocumentToFile(*doc.GetDocument(), sPath, pugi::format_indent))
        Logger::Instance().Log(Logger::Error, kProfileManagerLog, __LINE__, "Could not write '%s'", sPath.c_str());
}

RefPtr<CProfile> CProfileManager::GetCurrentProfile()
{
    // Reached on a first run and after SelectProfile was given an empty name. The default name is
    // not empty, so the pointer is set when the next line uses it.
    if (!m_pCurrentProfile) {
        SelectProfile(CProfile::kDefaultName);
        m_pCurrentProfile->Save();
    }
    return m_pCurrentProfile;
}

void CProfileManager::SelectProfile(const StringA& sName)
{
    // Releasing a profile does not save it; a caller that wants its changes on disk has to save
    // before switching.
    m_pCurrentProfile.Reset();
    // Leaves no current profile; the next GetCurrentProfile opens DEFAULT.
    if (sName.IsEmpty())
        return;
    RefPtr<CProfile> pProfile(new CProfile());
    // sName may refer to m_options.ActiveProfile itself, as it does when Instance calls, so that
    // member must not change before Open has used the name.
    pProfile->Open(sName, false);
    m_pCurrentProfile = pProfile;
    // An unusable name opens DEFAULT; remember what was really opened.
    m_options.ActiveProfile = pProfile->GetName();
}

void CProfileManager::EnumerateProfiles(std::vector<RefPtr<CProfile>>& profiles) const
{
    const StringA sUserFolder = GetUserFolderPath();
    for (const std::string& sSubFolder : CFileSystem::Instance().GetSubDirs(sUserFolder, CFileSystem::Directory, "")) {
        const StringA sPath = sUserFolder + sSubFolder.c_str() + "\\" + CProfile::kFileName;
        // Unlike LatestProfileOnDisk, this goes by the presence of the profile file and not by the
        // folder's prefix.
        if (!os::PathExists(sPath.View()))
            continue;
        RefPtr<CProfile> pProfile(new CProfile());
        // Opened read-only as a separate object, so Save on a listed copy does nothing. The active
        // profile is listed as such a copy too.
        pProfile->OpenFromPath(sPath, true);
        profiles.push_back(pProfile);
    }
}

bool CProfileManager::DeleteProfileFiles(const StringA& sName)
{
    if (!CProfile::IsUsableName(sName)) {
        Logger::Instance().Log(Logger::Error, kProfileManagerLog, __LINE__,
                               "Profile name '%s' cannot name a folder; nothing deleted", sName.c_str());
        return false;
    }
    const StringA sFolder = CProfile::FolderOfProfile(sName);
    for (const char* pszFile : kProfileFiles) {
        const StringA sPath = sFolder + pszFile;
        // A file that is not there counts as removed. The first failure ends the loop; if it is
        // one of the settings files, "userinfo.xml" stays and EnumerateProfiles still finds the
        // profile.
        if (os::PathExists(sPath.View()) && !os::RemoveFile(sPath.View()))
            return false;
    }
    return true;
}

const CGameOptions& CurrentGameOptions()
{
    static const CGameOptions s_defaults;
    // Asking for options must not create the manager, which would load files and open a profile.
    if (!CProfileManager::HasInstance())
        return s_defaults;
    // The returned reference lies inside the current profile, which the manager keeps alive after
    // this local pointer is gone. It should not be held across a SelectProfile call, which may
    // destroy that profile.
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    return pProfile ? pProfile->GetData().userOptions : s_defaults;
}
