#include "script/FileSystemModule.h"

#include "core/FileSystem.h"

#include <boost/python.hpp>

#include <string>

namespace bp = boost::python;

namespace {

// Both methods act on the process-wide service, whatever object they are
// called on: the script object is only a handle to it.
struct FileSystemFunctions {
    static CFileSystem& GetFileSystem() { return CFileSystem::Instance(); }

    static bool IsFilePathExist(CFileSystem&, const StringA& sPath, bool bSearchUp)
    {
        return CFileSystem::Instance().IsFilePathExist(sPath, bSearchUp);
    }
    static bool IsFilePathExist1(CFileSystem& fs, const StringA& sPath) { return IsFilePathExist(fs, sPath, true); }

    // Names in the order the folder is read; files without a dot are not
    // files to scripts asking for File.
    static bp::list GetSubDirs(CFileSystem&, const StringA& sPath, CFileSystem::FS_ELEMENT_TYPE eType)
    {
        bp::list result;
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
