#pragma once
#include "core/FileSystem.h"
#include "core/StringA.h"

#include "TempDir.h"

#include <filesystem>
#include <string>

namespace testsupport {

// A program folder with an empty "gamedata" below it and a user folder, both
// in a fresh temporary folder. The file-system service and the fixed folders
// start afresh on both ends, and the program folder is put back.
class GameDataFolder {
public:
    GameDataFolder()
    {
        m_sOldProgramFolder = ::ProgramFolder;
        std::filesystem::create_directories(GameData());
        ::ProgramFolder = (m_dir.str() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
    }
    ~GameDataFolder()
    {
        CFileSystem::DestroyInstance();
        ::ProgramFolder = m_sOldProgramFolder;
        ResetFixedFolders();
    }
    GameDataFolder(const GameDataFolder&) = delete;
    GameDataFolder& operator=(const GameDataFolder&) = delete;

    const TempDir& Dir() const { return m_dir; }
    std::filesystem::path GameData() const { return m_dir.path() / "prog" / "gamedata"; }
    StringA DataPath(const std::string& sName) const { return (GameData() / sName).string().c_str(); }
    // Writes a file below the game-data folder, creating its folders.
    std::filesystem::path Write(const std::string& sRelative, const std::string& bytes) const
    {
        return m_dir.write("prog/gamedata/" + sRelative, bytes);
    }

private:
    TempDir m_dir;
    ScopedEnv m_userEnv{"XDG_DATA_HOME", m_dir.str() + "/user"};
    StringA m_sOldProgramFolder;
};

} // namespace testsupport
