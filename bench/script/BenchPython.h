#pragma once
// One interpreter and one program folder for every script benchmark of the
// program: the folder is process-wide, so benchmarks that each set their own
// would break whichever ran before them (a mission script no longer found
// under the folder it was started in).
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "script/PythonInterpreter.h"

#include <filesystem>
#include <fstream>

// The engine's modules, and a mission folder holding an empty think().
inline void StartBenchPython()
{
    static const bool s_bStarted = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        const auto folder = std::filesystem::temp_directory_path() / "korvane_script_bench";
        std::filesystem::create_directories(folder / "gamedata" / "Missions");
        std::ofstream(folder / "gamedata" / "Missions" / "benchthink.py") << "def think():\n    pass\n";
        ProgramFolder = (folder.string() + "/").c_str();
        CFileSystem::DestroyInstance();
        InitPythonInterpreter();
        RegisterPythonModules();
        RunStartupScript();
        return true;
    }();
    (void)s_bStarted;
}
