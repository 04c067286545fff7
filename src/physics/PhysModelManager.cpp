#include "physics/PhysModelManager.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "physics/PVQRecords.h"
#include "platform/os/Files.h"

StringA PhysModelManager::KeyOf(const StringA& sResolved) { return PVQ::Container::SiblingPath(sResolved, ""); }

namespace {

// The resolved path of a description: the name itself when it is found,
// else whichever of its two files is found, else the name as given.
StringA ResolveModelPath(const StringA& sName)
{
    const CFileSystem& fs = CFileSystem::Instance();
    if (fs.IsFilePathExist(sName, true))
        return fs.FindFile(sName, true);
    const StringA sStem = PhysModelManager::KeyOf(sName);
    for (const char* pszExtension : {".pvq", ".xml"}) {
        const StringA sFile = sStem + pszExtension;
        if (fs.IsFilePathExist(sFile, true))
            return fs.FindFile(sFile, true);
    }
    return sName;
}

} // namespace

std::shared_ptr<PVQ::Container> PhysModelManager::GetContainer(const StringA& sName)
{
    const StringA sKey = KeyOf(ResolveModelPath(sName));
    if (const auto it = m_containers.find(sKey); it != m_containers.end())
        return it->second;
    const StringA sBinary = sKey + ".pvq";
    const StringA sXml = sKey + ".xml";
    const uint64_t binaryTime = os::FileWriteTime(sBinary.c_str());
    const uint64_t xmlTime = os::FileWriteTime(sXml.c_str());
    // The binary form wins ties and stands in when neither exists.
    const bool bUseXml = xmlTime != 0 && (binaryTime == 0 || binaryTime < xmlTime);
    auto pContainer = std::make_shared<PVQ::Container>();
    if (!pContainer->Load(bUseXml ? sXml.c_str() : sBinary.c_str())) {
        Logger::Instance().Log(Logger::Error, "PHYSICS/PhysModelManager", __LINE__,
                               "Failed to load physics container, check file %s", sKey.c_str());
        return nullptr;
    }
    m_containers.emplace(sKey, pContainer);
    return pContainer;
}
