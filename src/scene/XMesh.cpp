/*
 * Loads a mesh from a file or from memory and transfers its root record. LoadFromFile maps the
 * file and passes the bytes to LoadFromMemory, which picks a reader by the first word:
 * Version1MeshReader for version 1, the chunk reader for the rest. When the bytes are refused, the
 * mesh goes back to its defaults but keeps its path and folder.
 */
#include "scene/XMesh.h"

#include "scene/VQArchive.h"
#include "scene/VQChunk.h"
#include "scene/Version1MeshReader.h"

#include "core/FileSystem.h"
#include "core/Logger.h"

#include "platform/os/MappedFile.h"

XMesh::XMesh()
{
    m_Hierarchy.m_sName = "root";
}

void XMesh::Transfer(VQArchive& ar)
{
    VQChunk::TransferBox(m_Bounds, ar);
    VQChunk::TransferRecordArray(2, m_aLevels, ar);
    VQChunk::TransferStruct(3, m_Hierarchy, ar);
    VQChunk::TransferRecordArray(4, m_aAnimations, ar);
    VQChunk::TransferStruct(5, m_PhysicsLevel, ar);
    VQChunk::TransferStruct(6, m_LandData, ar);
    VQChunk::TransferRecordArray(7, m_aWaypoints, ar);
}

bool XMesh::LoadFromFile(const StringA& sName)
{
    m_sPath = CFileSystem::Instance().FindFile(sName, true);
    os::MappedFile file;
    const os::MappedFile::Result result = file.Open(m_sPath.View());
    if (result == os::MappedFile::Result::NotFound) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "Mesh: %s is not found!", m_sPath.c_str());
        return false;
    }
    if (result != os::MappedFile::Result::Opened) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "Mesh: %s cannot be read", m_sPath.c_str());
        return false;
    }
    // The bytes are parsed straight from the mapping, so file has to stay open until this call
    // returns.
    return LoadFromMemory(file.Data(), file.Size(), m_sPath);
}

bool XMesh::LoadFromMemory(const uint8_t* pData, size_t nSize, const StringA& sName)
{
    Logger& log = Logger::Instance();
    // Guards both the read of the format word and nSize - 4 below, which would wrap for a shorter
    // image.
    if (nSize < 4) {
        ResetKeepingPath();
        log.Log(Logger::Warning, kLogSource, __LINE__, "Mesh: %s is cut short: %zu bytes hold no format word",
                sName.c_str(), nSize);
        return false;
    }
    StringA sFault;
    const uint32_t dwFormat = VQChunkCursor::ReadDword(pData);
    if (dwFormat == VQArchive::kFormatVersion1) {
        log.Log(Logger::Warning, kLogSource, __LINE__, "File %s has old version, trying to import in new format",
                sName.c_str());
        // This reader starts after the format word, while ReadFromMemory gets the whole image and
        // checks the word itself.
        Version1MeshReader reader(pData + 4, nSize - 4);
        if (reader.Read(*this))
            return true;
        sFault = reader.GetFault();
    } else {
        const ReadResult result = ReadFromMemory(pData, nSize, &sFault);
        if (result == ReadResult::Ok)
            return true;
        if (result == ReadResult::BadVersion) {
            ResetKeepingPath();
            log.Log(Logger::Warning, kLogSource, __LINE__,
                    "Mesh: %s bad file version. Probably is not Korvane mesh (format word 0x%08X)", sName.c_str(),
                    dwFormat);
            return false;
        }
    }
    // A broken file must not leave half a mesh behind.
    ResetKeepingPath();
    log.Log(Logger::Warning, kLogSource, __LINE__, "Mesh: %s is damaged: %s", sName.c_str(), sFault.c_str());
    return false;
}

// Assigning a new mesh resets every other member too, including m_bInGameData and m_bModified. The
// two strings are copied first because the assignment overwrites them.
void XMesh::ResetKeepingPath()
{
    const StringA sPath = m_sPath;
    const StringA sFolder = m_sFolder;
    *this = XMesh();
    m_sPath = sPath;
    m_sFolder = sFolder;
}
