// Bytes from outside opened in the mesh editor: as a mesh of their own
// (which is then shown in the tree, selected, saved and reloaded), and as the
// file whose levels and animations are imported into a sound mesh. Whatever
// the bytes, the editor fails cleanly: nothing crashes, every tree item
// points at a record of an opened mesh, and what it saves reads back.
#include "editors/CMEMainDlg.h"
#include "editors/CMEMesh.h"

#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

FuzzUserFolder& Folder()
{
    static FuzzUserFolder folder("mesh_editor_file");
    return folder;
}

std::string WriteFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = (Folder().Path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// A small sound mesh to import into: one level of one subset, a node and
// its "Default" pose.
std::string WriteBaseMesh()
{
    XMesh mesh;
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    XSubset& subset = *level.m_aSubsets.AddNew();
    subset.m_sName = "box";
    subset.m_nVertexCount = 3;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.m_aData.SetSize(36);
    for (uint32_t i = 0; i < 36; ++i)
        stream.m_aData[i] = 0;
    for (uint32_t i = 0; i < 3; ++i)
        subset.m_aIndices.Add(i);
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_sName = "body";
    XAnimation& pose = *mesh.m_aAnimations.AddNew();
    pose.m_sName = "Default";
    pose.m_aKeys.AddNew()->m_aTransforms.AddNew()->m_sName = "body";
    const std::string path = (Folder().Path() / "base.vq").string();
    Check(mesh.SaveToFile(path.c_str()));
    return path;
}

void CheckTree(CMEMainDlg& dlg)
{
    for (CMETreeCtrl::Item* pItem : dlg.Tree().AllItems()) {
        auto* pRecord = static_cast<VQStruct*>(pItem->pData);
        if (!pRecord || dynamic_cast<XHierarchy*>(pRecord))
            continue;
        bool bFound = false;
        for (uint32_t i = 0; i < dlg.GetMeshCount(); ++i) {
            const XMesh& mesh = *dlg.Mesh(i).pMesh;
            for (const XLevel& level : mesh.m_aLevels) {
                bFound = bFound || pRecord == &level;
                for (const XSubset& subset : level.m_aSubsets)
                    bFound = bFound || pRecord == &subset;
            }
            for (const XAnimation& animation : mesh.m_aAnimations)
                bFound = bFound || pRecord == &animation;
        }
        Check(bFound);
    }
}

// Selects every item in turn, as a person clicking down the tree.
void SelectAll(CMEMainDlg& dlg)
{
    for (CMETreeCtrl::Item* pItem : dlg.Tree().AllItems())
        dlg.Tree().SelectItem(pItem);
}

void OpenAsMesh(const std::string& path)
{
    CMEMainDlg dlg;
    dlg.Create(nullptr);
    dlg.AddMesh(path.c_str());
    Check(dlg.GetMeshCount() <= 1);
    if (dlg.GetMeshCount() == 0)
        return;
    CheckTree(dlg);
    SelectAll(dlg);
    dlg.OnReloadMesh();
    CheckTree(dlg);
    XMesh reread;
    Check(reread.LoadFromFile(path.c_str()));
    dlg.RemoveMesh(0);
}

void ImportInto(const std::string& base, const std::string& path)
{
    CMEMainDlg dlg;
    dlg.Create(nullptr);
    dlg.AddMesh(base.c_str());
    Check(dlg.GetMeshCount() == 1);
    dlg.AddLevelsFromFile(path.c_str());
    dlg.AddAnimationsFromFile(path.c_str());
    CheckTree(dlg);
    SelectAll(dlg);
    dlg.OnSaveMesh();
    XMesh reread;
    Check(reread.LoadFromFile(base.c_str()));
    dlg.RemoveMesh(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFile("input.vq", data, size);
    OpenAsMesh(path);
    ImportInto(WriteBaseMesh(), WriteFile("input.vq", data, size));
    ClearSceneObjectRegistry();
    return 0;
}
