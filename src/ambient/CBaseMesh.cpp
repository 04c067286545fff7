/*
 * Records a mesh file name and, on loading, turns it into a child game object. Loading ends
 * quietly when the name is empty, the file is absent or no scene object comes back, so
 * m_pMeshObject may stay null and users of GetMeshObject must expect that.
 */
#include "ambient/CBaseMesh.h"

#include "core/FileSystem.h"
#include "edax/RecordField.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CGameObject.h"

const char CBaseMesh::TYPEID[] = "CBaseMesh::TYPEID";

CBaseMesh::CBaseMesh(CCompositeInteractiveObject* pOwner) : CInteractiveObjectComponent(pOwner) {}

void CBaseMesh::Transfer(EdaxArchive& ar)
{
    CInteractiveObjectComponent::Transfer(ar);
    RecordField(ar, m_nHostIndex, "location_idx");
    RecordField(ar, m_sMeshFileName, "mesh_file_name");
}

void CBaseMesh::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    if (m_sMeshFileName.IsEmpty())
        return;
    const CFileSystem& files = CFileSystem::Instance();
    if (!files.IsFilePathExist(m_sMeshFileName, true))
        return;
    CSceneObject* pMesh = GetSceneObject(files.FindFile(m_sMeshFileName, true).c_str());
    if (!pMesh)
        return;
    m_pMeshObject = new CGameObject(pMesh);
    AttachChild(m_pMeshObject);
}
