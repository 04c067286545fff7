#pragma once
// The mesh editor's main window: a tree of the opened meshes' levels (with
// their subsets), animations and node hierarchies over a scrolling panel
// that shows the page of the selected record, and the buttons that add,
// remove, reload and save meshes. Structural edits (delete, move, merge, new
// and imported levels and animations, node renames) change the record tree
// only and show after a save and reload; names, materials, textures and
// level details reach the live scene object at once.
#include "editors/CMEAnimationDlg.h"
#include "editors/CMEBaseDlg.h"
#include "editors/CMEButton.h"
#include "editors/CMELevelDlg.h"
#include "editors/CMESubsetDlg.h"
#include "editors/CMETreeCtrl.h"
#include "editors/CInputDialog.h"

#include "scene/XMesh.h"
#include "world/ObjectPtr.h"

#include "core/StringA.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMEMesh;
class CSceneObject;
class VQStruct;

namespace dialogs {
class EditorLayer;
}

class CMEMainDlg : public dialogs::Wnd {
public:
    static constexpr const char* kTitle = "Mesh editor";
    static constexpr int kTreeId = 1001;
    static constexpr int kAddMeshId = 1028, kRemoveMeshId = 1030, kReloadMeshId = 1031;
    static constexpr int kSaveMeshId = 1024, kSaveMeshAsId = 1023, kSaveAllId = 1025;
    // Tree menu commands.
    static constexpr int kCmdDelete = 1, kCmdNewLevel = 2, kCmdAddLevel = 3, kCmdAddAnimation = 4, kCmdRename = 5;
    // Page kinds.
    static constexpr int kSubsetPage = 1, kLevelPage = 2, kAnimationPage = 3;

    struct NodeRename {
        StringA sOld;
        StringA sNew;
    };
    // One opened mesh: its record tree, the view object in the scene and
    // the file's own name and folder.
    struct OpenMesh {
        std::unique_ptr<XMesh> pMesh;
        // Null once the scene that held it has gone.
        ObjectPtr view;
        StringA sFileName;
        CMEMesh* View() const;
    };

    CMEMainDlg();
    ~CMEMainDlg() override;

    // The window and its controls (the dialog's initialisation); the layer
    // (null in tests) shows the input dialog.
    bool Create(dialogs::EditorLayer* pLayer);

    void RebuildTree();
    void ShowPage(int nKind);

    // ---- tree ----
    void OnTreeSelChanged();
    void OnTreeRightClick(CMETreeCtrl::Item* pItem);
    // The pop-up menu's entries for the item's kind.
    std::vector<dialogs::MenuItem> MenuFor(const CMETreeCtrl::Item& item) const;
    void RunMenuCommand(CMETreeCtrl::Item* pItem, int nCommand);
    void OnTreeBeginDrag(CMETreeCtrl::Item* pItem);
    void OnTreeMouseMove(dialogs::Point client);
    // The drop of the dragged subset on the item (the end of a drag).
    void DropOn(CMETreeCtrl::Item* pDragged, CMETreeCtrl::Item* pTarget);
    // Asks the two warnings; the answer comes through onDone.
    void ConfirmMergeSubsets(XSubset& target, XSubset& dragged, std::function<void(bool)> onDone);
    void PurgeDeleted(XMesh& mesh);
    bool AddLevelsFromFile(const StringA& sPath);
    bool AddAnimationsFromFile(const StringA& sPath);

    // ---- files ----
    void AddMesh(const StringA& sPath);
    void SaveMesh(uint32_t nMesh);
    void OnSaveMesh();
    void OnSaveAll();
    void OnSaveMeshAs();
    void SaveMeshAs(const StringA& sPath);
    void OnReloadMesh();
    void OnAddMesh();
    void RemoveMesh(uint32_t nMesh);
    void OnRemoveMesh();
    // The mesh's file: its own folder and name.
    StringA MeshFilePath(uint32_t nMesh) const;

    // ---- the live scene object ----
    void BindMaterials(XMesh& mesh);
    void BindSubsetMaterial(XSubset& subset);
    void SetSubsetTexture(XSubset& subset, uint32_t nSlot);
    void UpdateLevel(XLevel& level, const StringA& sOldName);
    void UpdateAnimationName(XAnimation& animation, const StringA& sOldName);
    void SetSelectedItemText(const StringA& sText);

    const StringA& GetGameDataRoot() const noexcept { return m_sGameDataRoot; }
    const StringA& GetCurrentFolder() const noexcept { return m_sCurrentFolder; }
    uint32_t GetMeshCount() const noexcept { return static_cast<uint32_t>(m_meshes.size()); }
    int GetCurrentMesh() const noexcept { return m_nCurrent; }
    OpenMesh& Mesh(uint32_t n) { return m_meshes[n]; }
    CMETreeCtrl& Tree() noexcept { return m_tree; }
    CMEBaseDlg& Host() noexcept { return m_host; }
    CMESubsetDlg& SubsetPage() noexcept { return m_subsetPage; }
    CMELevelDlg& LevelPage() noexcept { return m_levelPage; }
    CMEAnimationDlg& AnimationPage() noexcept { return m_animationPage; }
    const std::vector<NodeRename>& Renames() const noexcept { return m_renames; }
    CInputDialog* InputDialog() noexcept { return m_pInput.get(); }
    bool IsDragging() const noexcept { return m_bDragging; }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnPaint(dialogs::DrawList& list) override;

private:
    // The opened mesh a record belongs to (its owner index); -1 when none.
    int OwnerOf(const VQStruct* pRecord) const;
    void InsertHierarchy(const XHierarchy& node, CMETreeCtrl::Item* pParent, uint32_t nMesh);
    void Rename(CMETreeCtrl::Item* pItem, XHierarchy& node);
    void DeleteRecord(CMETreeCtrl::Item* pItem);
    void ChooseMeshFile(std::function<void(const StringA&)> onChosen);
    // A new scene object and view object over the mesh, attached to the
    // current scene root.
    void BuildView(OpenMesh& open);
    void ReleaseView(OpenMesh& open);
    void FitCamera(const CMEMesh& view);
    // Pages and tree items forget records that an append may have moved.
    void ForgetRecords();

    CMETreeCtrl m_tree;
    CMEBaseDlg m_host;
    CMELevelDlg m_levelPage;
    CMESubsetDlg m_subsetPage;
    CMEAnimationDlg m_animationPage;
    CMEButton m_buttons[6];
    std::vector<OpenMesh> m_meshes;
    int m_nCurrent = -1;
    StringA m_sGameDataRoot;
    StringA m_sCurrentFolder;
    bool m_bDragging = false;
    CMETreeCtrl::Item* m_pDragItem = nullptr;
    CMETreeCtrl::Item* m_pDropItem = nullptr;
    std::vector<NodeRename> m_renames;
    dialogs::EditorLayer* m_pLayer = nullptr;
    std::unique_ptr<CInputDialog> m_pInput;
};
