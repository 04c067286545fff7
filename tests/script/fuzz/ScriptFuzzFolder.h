#pragma once
// A fuzz target's own program folder with a running interpreter, made once per
// process and removed at its exit.
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "script/PythonInterpreter.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Makes <temp>/korvane_fuzz_<tag>_<pid>/gamedata/<sGameDataFolder>, points the
// program and user folders at it and starts Python with the engine's modules.
inline std::filesystem::path StartScriptFuzzFolder(const std::string& sTag, const char* sGameDataFolder)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvane_fuzz_" + sTag + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "gamedata" / sGameDataFolder);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    ProgramFolder = (dir.string() + "/").c_str();
    Logger::Instance().SetThreshold(Logger::Critical);
    if (!InitPythonInterpreter())
        std::abort();
    RegisterPythonModules();
    RunStartupScript();
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(std::string(ProgramFolder.c_str()), error);
    });
    return dir;
}
