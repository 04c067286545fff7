// The mesh editor's files and live scene objects: adding, removing, saving
// and reloading meshes, and the edits the pages push into the scene object.
#include "editors/CMEMainDlg.h"

#include "editors/CMEMesh.h"
#include "editors/MeshEditorPaths.h"

#include "config/FrameValues.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy.h"
#include "world/CRootObject.h"

#include "core/FileSystem.h"
#include "core/Logger.h"

#include "platform/dialogs/Desktop.h"

#include <algorithm>

namespace {

constexpr const char* kMeshFilesLog = "EDITORS/MeshEditor";
// The camera distance is this many times the diagonal of the view's box, but at least
// kMinFitDistance. A diagonal of 5 gives 10, while a diagonal of 1 would give 2 and is raised to
// 5.
constexpr float kFitFactor = 2.0f;
constexpr float kMinFitDistance = 5.0f;

using Desktop = dialogs::Desktop;

dialogs::FileRequest OpenMeshRequest(const char* title, const char* filter, const StringA& sFolder)
{
    dialogs::FileRequest request;
    request.title = title;
    request.filter = filter;
    // The folder is kept with a trailing slash, which is cut off here for the dialog. An empty
    // folder is passed on as it is, because pop_back needs at least one character.
    std::string folder = sFolder.c_str();
    if (!folder.empty())
        folder.pop_back();
    request.initialFolder = meshpaths::WithBackslashes(folder);
    return request;
}

} // namespace

StringA CMEMainDlg::MeshFilePath(uint32_t nMesh) const
{
    // An unknown index or an entry without a record tree gives an empty path. Otherwise the two
    // parts are joined without a separator, as m_sFolder already ends in a slash.
    if (nMesh >= m_meshes.size() || !m_meshes[nMesh].pMesh)
        return StringA();
    // Each mesh is saved where it was read from, whichever was added last.
    return m_meshes[nMesh].pMesh->m_sFolder + m_meshes[nMesh].sFileName;
}

void CMEMainDlg::BuildView(OpenMesh& open)
{
    CSceneObject* pSceneObject = CSceneObject::Create(*open.pMesh, nullptr, true);
    auto* pView = new CMEMesh(pSceneObject);
    open.view = ObjectPtr(pView);
    // Without a current root the view object still exists but has no parent. ReleaseView handles
    // that case too.
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(pView);
}

void CMEMainDlg::ReleaseView(OpenMesh& open)
{
    // The raw pointer is fetched before the handle is cleared, as it can't be reached through the
    // entry afterwards. It is null if the scene has already destroyed the view, and then there is
    // nothing left to release.
    CMEMesh* pView = open.View();
    open.view = ObjectPtr();
    if (!pView)
        return;
    CAbstract3DObject* pParent = pView->GetParent();
    // A view without a parent is released directly. One with a parent is released only when the
    // parent confirms that it has let go of it, so that the parent never keeps a pointer to a
    // released child.
    if (!pParent || pParent->DetachChild(pView))
        pView->Release();
}

void CMEMainDlg::FitCamera(const CMEMesh& view)
{
    // Each link may be absent: no camera, no policy on it, or a policy that tracks no distance.
    // The camera then stays as it is. Otherwise the distance is written straight into the policy
    // through the returned pointer.
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    CCameraPolicy* pPolicy = pCamera ? pCamera->GetTopPolicy() : nullptr;
    float* pDistance = pPolicy ? pPolicy->GetTrackedViewDistance() : nullptr;
    if (!pDistance)
        return;
    AABB box;
    // GetBounds isn't a const method, hence the cast.
    const_cast<CMEMesh&>(view).GetBounds(box);
    *pDistance = std::max(kFitFactor * Length(box.m_vcMax - box.m_vcMin), kMinFitDistance);
}

void CMEMainDlg::AddMesh(const StringA& sPath)
{
    if (sPath.GetLength() < 2)
        return;
    const std::string path = meshpaths::WithSlashes(sPath.c_str());
    // Both folders are set before the read, so the file dialogs start in this folder next time
    // even if the mesh can't be opened. The added slash is what MeshFilePath and OpenMeshRequest
    // count on.
    m_sCurrentFolder = (meshpaths::FolderOf(path) + "/").c_str();
    m_sGameDataRoot = meshpaths::GameDataRootOf(m_sCurrentFolder.c_str()).c_str();
    // The entry stays local until the mesh has been read and its view built. A failed read simply
    // drops it, and the list of opened meshes is unchanged.
    OpenMesh open;
    open.pMesh = std::make_unique<XMesh>();
    // The mesh's own folder is searched while it is read and built, so its
    // textures are found beside it.
    ScopedSearchPath search(path.c_str());
    if (!open.pMesh->LoadFromFile(path.c_str())) {
        Logger::Instance().Log(Logger::Error, kMeshFilesLog, __LINE__, "Mesh %s not opened", path.c_str());
        return;
    }
    open.sFileName = meshpaths::FileNameOf(path).c_str();
    open.pMesh->m_sFolder = m_sCurrentFolder;
    // The comparison ignores letter case and uses forward slashes on both sides. SetSubsetTexture
    // later passes the result on to choose the texture's path.
    open.pMesh->m_bInGameData =
        meshpaths::StartsWithNoCase(path, meshpaths::WithSlashes(GetGameDataPath().c_str()));
    BuildView(open);
    // The list may move its entries when it grows, but each XMesh is held by pointer and keeps its
    // address, so record pointers into other meshes stay valid. The local entry is empty after the
    // move, hence back() below.
    m_meshes.push_back(std::move(open));
    // Must come before BindMaterials, which looks subsets up in the current mesh's view and not in
    // the view of the mesh it is given.
    m_nCurrent = static_cast<int>(m_meshes.size()) - 1;
    RebuildTree();
    BindMaterials(*m_meshes.back().pMesh);
    if (const CMEMesh* pView = m_meshes.back().View())
        FitCamera(*pView);
    Logger::Instance().Log(Logger::Notice, kMeshFilesLog, __LINE__, "Mesh %s opened", path.c_str());
}

void CMEMainDlg::OnAddMesh()
{
    Desktop::Instance().ChooseFile(OpenMeshRequest("load sw file", "\\MSH Files(*.vq)|*.vq|", m_sCurrentFolder),
                                   [this](const std::string& path) {
                                       if (!path.empty())
                                           AddMesh(path.c_str());
                                   });
}

void CMEMainDlg::SaveMesh(uint32_t nMesh)
{
    if (nMesh >= m_meshes.size() || !m_meshes[nMesh].pMesh)
        return;
    XMesh& mesh = *m_meshes[nMesh].pMesh;
    // The order matters: pages and items drop their pointers, the purge moves or destroys records,
    // and the rebuild makes items for those that remain. All this happens before the write, so a
    // failed save has still purged the tree, and m_bModified keeps its value.
    ForgetRecords();
    PurgeDeleted(mesh);
    RebuildTree();
    const StringA sPath = MeshFilePath(nMesh);
    if (!mesh.SaveToFile(sPath)) {
        Logger::Instance().Log(Logger::Error, kMeshFilesLog, __LINE__, "Mesh %s not saved", sPath.c_str());
        return;
    }
    mesh.m_bModified = 0;
    Logger::Instance().Log(Logger::Notice, kMeshFilesLog, __LINE__, "Mesh %s saved", sPath.c_str());
}

void CMEMainDlg::OnSaveMesh()
{
    if (m_nCurrent >= 0)
        SaveMesh(static_cast<uint32_t>(m_nCurrent));
}

void CMEMainDlg::OnSaveAll()
{
    // A mesh that can't be written is logged, and the loop goes on with the next one.
    for (uint32_t i = 0; i < m_meshes.size(); ++i)
        SaveMesh(i);
}

void CMEMainDlg::SaveMeshAs(const StringA& sPath)
{
    if (m_nCurrent < 0 || !m_meshes[static_cast<size_t>(m_nCurrent)].pMesh)
        return;
    XMesh& mesh = *m_meshes[static_cast<size_t>(m_nCurrent)].pMesh;
    ForgetRecords();
    PurgeDeleted(mesh);
    RebuildTree();
    // Writes to the given path only. The mesh keeps its own folder, file name and m_bModified, so
    // a later SaveMesh still goes to the file it was opened from.
    if (!mesh.SaveToFile(sPath))
        Logger::Instance().Log(Logger::Error, kMeshFilesLog, __LINE__, "Mesh %s not saved", sPath.c_str());
}

void CMEMainDlg::OnSaveMeshAs()
{
    if (m_nCurrent < 0)
        return;
    Desktop::Instance().ChooseFile(OpenMeshRequest("", "\\Mesh Files(*.vq*)|*.vq|", m_sCurrentFolder),
                                   [this](const std::string& path) {
                                       if (!path.empty())
                                           SaveMeshAs(path.c_str());
                                   });
}

void CMEMainDlg::OnReloadMesh()
{
    if (m_nCurrent < 0 || !m_meshes[static_cast<size_t>(m_nCurrent)].pMesh)
        return;
    const uint32_t n = static_cast<uint32_t>(m_nCurrent);
    // Saving first puts the structural edits into the file, from which the scene object is then
    // built anew.
    SaveMesh(n);
    OpenMesh& open = m_meshes[n];
    // These values are copied because the XMesh that holds them is destroyed below. The newly read
    // one gets the folder and the flag back, as they are set by the editor when a mesh is added.
    const StringA sPath = MeshFilePath(n);
    const StringA sFolder = open.pMesh->m_sFolder;
    const bool bInGameData = open.pMesh->m_bInGameData;
    ForgetRecords();
    // Items point into the record tree, so they have to go before it is destroyed.
    m_tree.DeleteAllItems();
    open.pMesh.reset();
    ReleaseView(open);
    open.pMesh = std::make_unique<XMesh>();
    // Lives until the method ends, so the folder is also searched while the view is built and the
    // materials are bound.
    ScopedSearchPath search(sPath);
    open.pMesh->LoadFromFile(sPath);
    open.pMesh->m_sFolder = sFolder;
    open.pMesh->m_bInGameData = bInGameData;
    BuildView(open);
    RebuildTree();
    BindMaterials(*open.pMesh);
}

void CMEMainDlg::RemoveMesh(uint32_t nMesh)
{
    if (nMesh >= m_meshes.size())
        return;
    ForgetRecords();
    // Clears the items of all meshes, not just this one: later meshes move down by one index after
    // the erase, and RebuildTree makes all items again with the new positions.
    m_tree.DeleteAllItems();
    OpenMesh& open = m_meshes[nMesh];
    open.pMesh.reset();
    ReleaseView(open);
    m_meshes.erase(m_meshes.begin() + nMesh);
    // Keeps the index inside the shortened list. With three meshes and the last one current, index
    // 2 becomes 1; after the only mesh is removed it becomes -1, which the other methods read as
    // no mesh.
    if (m_nCurrent >= static_cast<int>(m_meshes.size()))
        m_nCurrent = static_cast<int>(m_meshes.size()) - 1;
    RebuildTree();
}

void CMEMainDlg::OnRemoveMesh()
{
    if (m_nCurrent >= 0)
        RemoveMesh(static_cast<uint32_t>(m_nCurrent));
}

// ---- the live scene object --------------------------------------------------------------

void CMEMainDlg::BindMaterials(XMesh& mesh)
{
    // The mesh has to be the current one, since each subset is looked up in the current view.
    for (XLevel& level : mesh.m_aLevels)
        for (XSubset& subset : level.m_aSubsets)
            BindSubsetMaterial(subset);
}

void CMEMainDlg::BindSubsetMaterial(XSubset& subset)
{
    if (m_nCurrent < 0 || !g_pAPI3D)
        return;
    CMEMesh* pView = m_meshes[static_cast<size_t>(m_nCurrent)].View();
    // The scene object's subset is found by name and vertex count together. A record that differs
    // from it in either has no match and changes nothing on screen until a reload.
    const int nSubset = pView ? pView->FindSubset(subset.m_sName, subset.m_nVertexCount) : -1;
    if (nSubset < 0)
        return;
    pView->SetSubsetMaterial(static_cast<uint32_t>(nSubset), g_pAPI3D->GetMaterial(subset.m_sMaterial, nullptr));
}

void CMEMainDlg::SetSubsetTexture(XSubset& subset, uint32_t nSlot)
{
    if (m_nCurrent < 0 || !g_pAPI3D || nSlot >= subset.m_aTextures.GetSize())
        return;
    const OpenMesh& open = m_meshes[static_cast<size_t>(m_nCurrent)];
    CMEMesh* pView = open.View();
    const int nSubset = pView ? pView->FindSubset(subset.m_sName, subset.m_nVertexCount) : -1;
    if (nSubset < 0 || !open.pMesh)
        return;
    // The texture name is turned into a path that depends on whether the mesh lies in the game
    // data, using either kind of root folder the editor keeps.
    const std::string path = meshpaths::TexturePathFor(subset.m_aTextures[nSlot].c_str(), open.pMesh->m_bInGameData,
                                                       m_sGameDataRoot.c_str(), open.pMesh->m_sFolder.c_str());
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->GetTexture(pTexture, path.c_str(), TextureLoadParams());
    pView->SetSubsetTexture(static_cast<uint32_t>(nSubset), nSlot, pTexture);
}

void CMEMainDlg::UpdateLevel(XLevel& level, const StringA& sOldName)
{
    // The tree item is updated first, so the new name shows there even when no scene object can
    // take it.
    SetSelectedItemText(level.m_sName);
    if (m_nCurrent < 0)
        return;
    CMEMesh* pView = m_meshes[static_cast<size_t>(m_nCurrent)].View();
    CSceneObject* pObject = pView ? pView->GetMesh() : nullptr;
    // The record already has its new name while the scene object still has the old one, so the
    // search needs sOldName.
    const int nLevel = pObject ? pObject->FindLevel(sOldName) : -1;
    if (nLevel < 0)
        return;
    SceneObjectLevel& target = pObject->m_aLevels[static_cast<uint32_t>(nLevel)];
    target.m_sName = level.m_sName;
    // The loop below writes one entry for each of the record's LODs, so the target list must be at
    // least that long.
    if (target.m_aLods.GetSize() < level.m_aLods.GetSize())
        target.m_aLods.SetSize(level.m_aLods.GetSize());
    for (uint32_t i = 0; i < level.m_aLods.GetSize(); ++i) {
        target.m_aLods[i].sGroup = level.m_aLods[i].m_sName;
        target.m_aLods[i].sKind = level.m_aLods[i].m_sTarget;
        target.m_aLods[i].fThreshold = level.m_aLods[i].m_fDistance;
    }
}

void CMEMainDlg::UpdateAnimationName(XAnimation& animation, const StringA& sOldName)
{
    SetSelectedItemText(animation.m_sName);
    if (m_nCurrent < 0)
        return;
    CMEMesh* pView = m_meshes[static_cast<size_t>(m_nCurrent)].View();
    CSceneObject* pObject = pView ? pView->GetMesh() : nullptr;
    // As with levels, the scene object is searched by the name it had before the edit.
    const int nAnimation = pObject ? pObject->FindAnimation(sOldName) : -1;
    if (nAnimation >= 0)
        pObject->m_aAnimations[static_cast<uint32_t>(nAnimation)].sName = animation.m_sName;
}
