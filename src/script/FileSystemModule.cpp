#include "script/FileSystemModule.h"

#include "core/FileSystem.h"

#include <boost/python.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace bp = boost::python;

namespace {

std::filesystem::path NormalPath(const StringA& sPath)
{
    std::string sText(sPath.c_str(), sPath.GetLength());
    std::replace(sText.begin(), sText.end(), '\\', '/');
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(sText), error);
    return path.lexically_normal();
}

bool SameNameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Scripts ask about the game data and nothing else: a path, with every ".."
// worked out first, answers only when it is the data folder or lies in it.
bool InsideGameData(const StringA& sPath)
{
    const std::filesystem::path root = NormalPath(GetGameDataPath());
    const std::filesystem::path path = NormalPath(sPath);
    auto at = path.begin();
    for (const std::filesystem::path& part : root) {
        if (part.empty())
            break;
        if (at == path.end() || !SameNameNoCase(part.string(), at->string()))
            return false;
        ++at;
    }
    return true;
}

// The folder a listing reads, as the file system resolves it.
StringA ListedFolder(const StringA& sFolder)
{
    const StringA sTop = CFileSystem::Instance().GetTopSearchPath();
    if (sFolder.IsEmpty())
        return sTop;
    if (sFolder.Find(StringA(":\\")) >= 0 || sFolder.Find(StringA(":/")) >= 0 || IsFileSystemAbsolute(sFolder))
        return sFolder;
    return sTop + "/" + sFolder;
}

// Both methods act on the process-wide service, whatever object they are
// called on: the script object is only a handle to it.
struct FileSystemFunctions {
    static CFileSystem& GetFileSystem() { return CFileSystem::Instance(); }

    static bool IsFilePathExist(CFileSystem&, const StringA& sPath, bool bSearchUp)
    {
        const StringA sFound = CFileSystem::Instance().FindFile(sPath, bSearchUp);
        return InsideGameData(sFound) && CFileSystem::Instance().IsFilePathExist(sPath, bSearchUp);
    }
    static bool IsFilePathExist1(CFileSystem& fs, const StringA& sPath) { return IsFilePathExist(fs, sPath, true); }

    // Names in the order the folder is read; files without a dot are not
    // files to scripts asking for File.
    static bp::list GetSubDirs(CFileSystem&, const StringA& sPath, CFileSystem::FS_ELEMENT_TYPE eType)
    {
        bp::list result;
        if (!InsideGameData(ListedFolder(sPath)))
            return result;
        for (const std::string& sName : CFileSystem::Instance().GetSubDirs(sPath, eType, StringA()))
            if (eType != CFileSystem::File || sName.find('.') != std::string::npos)
                result.append(StringA(sName.c_str()));
        return result;
    }
    static bp::list GetSubDirs1(CFileSystem& fs, const StringA& sPath)
    {
        return GetSubDirs(fs, sPath, CFileSystem::All);
    }
};

} // namespace

void RegisterFileSystemModule()
{
    using F = FileSystemFunctions;
    bp::class_<CFileSystem, boost::noncopyable>("FileSystem", bp::no_init)
        .def("isFilePathExist", &F::IsFilePathExist)
        .def("isFilePathExist", &F::IsFilePathExist1)
        .def("getSubDirs", &F::GetSubDirs)
        .def("getSubDirs", &F::GetSubDirs1);
    bp::def("getFileSystem", &F::GetFileSystem, bp::return_value_policy<bp::reference_existing_object>());
    bp::enum_<CFileSystem::FS_ELEMENT_TYPE>("fsElementType")
        .value("File", CFileSystem::File)
        .value("Directory", CFileSystem::Directory)
        .value("All", CFileSystem::All);
}
