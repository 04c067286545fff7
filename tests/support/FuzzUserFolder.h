#pragma once
// A user folder of the fuzz process's own in the temporary folder: made on
// first use, removed with everything in it when the process exits. Held in a
// static made before anything that writes there, so it goes after them.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class FuzzUserFolder {
public:
    explicit FuzzUserFolder(const std::string& sTag)
        : m_dir(std::filesystem::temp_directory_path() / ("korvane_fuzz_" + sTag + "_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_dir);
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    }
    ~FuzzUserFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }
    const std::filesystem::path& Path() const { return m_dir; }
    FuzzUserFolder(const FuzzUserFolder&) = delete;
    FuzzUserFolder& operator=(const FuzzUserFolder&) = delete;

private:
    std::filesystem::path m_dir;
};
