// The mesh editor's structural edits: the tree's menus, deleting, renaming
// nodes, moving and merging subsets by drag and drop, levels and animations
// imported from other files, and what a save purges.
#include "editors/CMEMainDlg.h"

#include "editors/CMEMesh.h"
#include "editors/MeshEditorLayout.h"
#include "editors/MeshEditorPaths.h"

#include "core/FileSystem.h"
#include "core/Logger.h"

#include "platform/dialogs/Desktop.h"

#include <string>

namespace {

constexpr const char* kMeshEditorLog = "EDITORS/MeshEditor";

// The system's own texts (8-bit Cyrillic).
constexpr const char* kMergeQuestion = "\xD1\xEB\xE8\xE2\xE0\xE5\xEC \xF1\xE0\xE1\xF1\xE5\xF2\xFB %s \xE8 %s";
constexpr const char* kMaterialWarning = "\xD1\xE0\xE1\xF1\xE5\xF2\xFB \xE8\xEC\xE5\xFE\xF2 \xF0\xE0\xE7\xED\xFB\xE5 "
                                         "\xEC\xE0\xF2\xE5\xF0\xE8\xE0\xEB\xFB, \xEF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC?";
constexpr const char* kLocatorWarning = "\xD1\xE0\xE1\xF1\xE5\xF2\xFB \xE8\xEC\xE5\xFE\xF2 \xF0\xE0\xE7\xED\xFB\xE5 "
                                        "\xEB\xEE\xEA\xE0\xF2\xEE\xF0\xFB, \xEF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC?";
constexpr const char* kLayoutRefusal = "The subsets' vertex streams differ in layout: they cannot be merged.";

using Desktop = dialogs::Desktop;

// Whether the two subsets' vertex streams can be joined byte for byte.
bool SameVertexLayout(const XSubset& a, const XSubset& b)
{
    // Streams are paired by index, so two subsets holding the same streams in a different order
    // count as different.
    if (a.m_aStreams.GetSize() != b.m_aStreams.GetSize())
        return false;
    for (uint32_t i = 0; i < a.m_aStreams.GetSize(); ++i) {
        const XVertexStream& sa = a.m_aStreams[i];
        const XVertexStream& sb = b.m_aStreams[i];
        if (sa.m_wStride != sb.m_wStride || sa.m_aDeclaration.GetSize() != sb.m_aDeclaration.GetSize())
            return false;
        // Elements are compared place by place as well. Offsets and types have to agree because
        // the merged vertices share one declaration and one stride.
        for (uint32_t e = 0; e < sa.m_aDeclaration.GetSize(); ++e) {
            const VertexElement& ea = sa.m_aDeclaration[e];
            const VertexElement& eb = sb.m_aDeclaration[e];
            if (ea.Stream != eb.Stream || ea.Offset != eb.Offset || ea.Type != eb.Type || ea.Usage != eb.Usage ||
                ea.UsageIndex != eb.UsageIndex)
                return false;
        }
    }
    return true;
}

// Searches the node itself and then its children depth first, stopping at the first exact match.
// The root counts too, so AddAnimationsFromFile keeps a transform that names the root.
bool HasNode(const XHierarchy& node, const StringA& sName)
{
    if (node.m_sName == sName)
        return true;
    for (const XHierarchy& child : node.m_aChildren)
        if (HasNode(child, sName))
            return true;
    return false;
}

// Sets the deletion mark if the record is of this type and does nothing otherwise, so a caller
// that doesn't know the type can try each one in turn. The mark is what PurgeDeleted looks for
// when it removes levels, subsets and animations.
template <class Record> void SetDeleted(VQStruct* pRecord)
{
    if (auto* p = dynamic_cast<Record*>(pRecord))
        p->m_dwUser1 = 1;
}

// Copies of imported records start without the editor's run-time words.
template <class Record> Record Fresh(const Record& record)
{
    // Clearing m_dwUser1 matters most: a copy that kept a set mark would be taken out by the next
    // PurgeDeleted.
    Record copy = record;
    copy.m_dwUser0 = copy.m_dwUser1 = 0;
    return copy;
}

// Reads a mesh file with its folder searched for the time of the read.
bool ReadMeshFile(XMesh& mesh, const StringA& sPath)
{
    ScopedSearchPath search(sPath);
    return mesh.LoadFromFile(sPath);
}

} // namespace

// ---- menus ----------------------------------------------------------------------

std::vector<dialogs::MenuItem> CMEMainDlg::MenuFor(const CMETreeCtrl::Item& item) const
{
    // Tree items carry their record as a plain pointer to VQStruct, and the dynamic casts tell its
    // kind. An item without a record fails every cast and gets an empty menu, which
    // OnTreeRightClick then doesn't open.
    auto* pRecord = static_cast<VQStruct*>(item.pData);
    if (dynamic_cast<XLevel*>(pRecord))
        return {{"Delete", kCmdDelete}, {"New level", kCmdNewLevel}, {"Add level", kCmdAddLevel}};
    if (dynamic_cast<XAnimation*>(pRecord))
        return {{"Delete", kCmdDelete}, {"Add animation", kCmdAddAnimation}};
    if (dynamic_cast<XSubset*>(pRecord))
        return {{"Delete", kCmdDelete}};
    if (dynamic_cast<XHierarchy*>(pRecord))
        return {{"Rename", kCmdRename}, {"Delete", kCmdDelete}};
    return {};
}

void CMEMainDlg::OnTreeRightClick(CMETreeCtrl::Item* pItem)
{
    if (!pItem)
        return;
    m_tree.SelectItem(pItem);
    const std::vector<dialogs::MenuItem> menu = MenuFor(*pItem);
    if (menu.empty())
        return;
    // The answer finds the item again by its record: the tree may have
    // been rebuilt meanwhile.
    void* pData = pItem->pData;
    // The callback keeps only the address and uses it as a search key, so nothing is read through
    // it unless an item for that record is found. Otherwise the command is dropped.
    Desktop::Instance().TrackPopupMenu(menu, Desktop::Instance().GetCursorPos(), [this, pData](int nCommand) {
        if (CMETreeCtrl::Item* pNow = m_tree.FindItem(pData))
            RunMenuCommand(pNow, nCommand);
    });
}

void CMEMainDlg::DeleteRecord(CMETreeCtrl::Item* pItem)
{
    // The record is only marked and stays in its array until PurgeDeleted runs at a save. Nothing
    // moves in memory, so the other tree items keep valid record pointers and no rebuild is
    // needed. Only one of the four calls finds its type.
    auto* pRecord = static_cast<VQStruct*>(pItem->pData);
    SetDeleted<XLevel>(pRecord);
    SetDeleted<XSubset>(pRecord);
    SetDeleted<XAnimation>(pRecord);
    SetDeleted<XHierarchy>(pRecord);
    // A page that shows the deleted record has to let go of it, or it would go on editing a record
    // that the next save removes.
    if (m_levelPage.GetLevel() == pRecord || m_subsetPage.GetSubset() == pRecord ||
        m_animationPage.GetAnimation() == pRecord)
        ForgetRecords();
    m_tree.DeleteItem(pItem);
}

void CMEMainDlg::ChooseMeshFile(std::function<void(const StringA&)> onChosen)
{
    dialogs::FileRequest request;
    request.defaultExtension = ".vq";
    request.initialName = "*.vq";
    request.filter = "VQFile (*.vq)|*.vq|";
    request.overwritePrompt = true;
    // An empty path means that no file was chosen, and onChosen is then not called.
    Desktop::Instance().ChooseFile(request, [onChosen = std::move(onChosen)](const std::string& path) {
        if (!path.empty())
            onChosen(path.c_str());
    });
}

void CMEMainDlg::RunMenuCommand(CMETreeCtrl::Item* pItem, int nCommand)
{
    if (!pItem)
        return;
    auto* pRecord = static_cast<VQStruct*>(pItem->pData);
    // A record that belongs to no opened mesh has no mesh to change, so the command is ignored.
    // This also keeps the index used for a new level from being negative.
    const int nOwner = OwnerOf(pRecord);
    if (nOwner < 0)
        return;
    switch (nCommand) {
    case kCmdDelete:
        DeleteRecord(pItem);
        break;
    case kCmdNewLevel:
        if (dynamic_cast<XLevel*>(pRecord)) {
            // The level list may move: nothing may point into it after.
            ForgetRecords();
            // The new level goes to the mesh that owns the clicked level. After the rebuild pItem
            // and pRecord may be stale, so nothing below uses them.
            XLevel& level = *m_meshes[static_cast<size_t>(nOwner)].pMesh->m_aLevels.AddNew();
            level.m_sName = "NEW_LEVEL";
            RebuildTree();
        }
        break;
    case kCmdAddLevel:
        if (dynamic_cast<XLevel*>(pRecord))
            ChooseMeshFile([this](const StringA& sPath) { AddLevelsFromFile(sPath); });
        break;
    case kCmdAddAnimation:
        if (dynamic_cast<XAnimation*>(pRecord))
            ChooseMeshFile([this](const StringA& sPath) { AddAnimationsFromFile(sPath); });
        break;
    case kCmdRename:
        if (auto* pNode = dynamic_cast<XHierarchy*>(pRecord))
            Rename(pItem, *pNode);
        break;
    default:
        break;
    }
}

void CMEMainDlg::Rename(CMETreeCtrl::Item* pItem, XHierarchy& node)
{
    (void)pItem;
    // The dialog belongs to m_pInput, and the callback holds only a raw pointer to it. Opening
    // another rename destroys the previous dialog object.
    m_pInput = std::make_unique<CInputDialog>(node.m_sName);
    CInputDialog* pInput = m_pInput.get();
    XHierarchy* pNode = &node;
    const dialogs::Point place = ClientToScreen(meshlayout::Du(10, 60));
    pInput->DoModal(m_pLayer, place, [this, pInput, pNode](bool bOk) {
        // The node is looked up by address before it is read, because the tree may have been
        // rebuilt while the dialog was open. If it has no item any more, the rename is dropped.
        CMETreeCtrl::Item* pNow = m_tree.FindItem(pNode);
        if (!bOk || !pNow)
            return;
        // The old name has to be recorded before it is overwritten. Animation transforms refer to
        // nodes by name, and PurgeDeleted uses these pairs to bring them into line at the next
        // save.
        m_renames.push_back({pNode->m_sName, pInput->m_sText});
        pNode->m_sName = pInput->m_sText;
        pNow->text = pInput->m_sText.c_str();
        m_tree.Invalidate();
    });
}

// ---- moving and merging subsets ----------------------------------------------------------

void CMEMainDlg::DropOn(CMETreeCtrl::Item* pDragged, CMETreeCtrl::Item* pTarget)
{
    if (!pDragged || !pTarget)
        return;
    auto* pSubset = dynamic_cast<XSubset*>(static_cast<VQStruct*>(pDragged->pData));
    if (!pSubset)
        return;
    auto* pTargetRecord = static_cast<VQStruct*>(pTarget->pData);
    if (auto* pLevel = dynamic_cast<XLevel*>(pTargetRecord)) {
        // The subset is already in this level. Going on would only replace it with a copy of
        // itself.
        if (pDragged->pParent == pTarget)
            return;
        // Adding to the level's subset list may move the subsets in it, so pages and items must
        // drop their pointers first. The dragged subset lies in another level's list, as a drop on
        // its own level has returned above.
        ForgetRecords();
        const XSubset moved = Fresh(*pSubset);
        // The mark is set after the copy is taken, so only the original is purged. Until then both
        // records exist, the original in its old level and the copy at the end of the target
        // level's list.
        pSubset->m_dwUser1 = 1;
        pLevel->m_aSubsets.Add(moved);
        RebuildTree();
        return;
    }
    // A drop on an animation, on a node or on the dragged subset itself does nothing.
    auto* pTargetSubset = dynamic_cast<XSubset*>(pTargetRecord);
    if (!pTargetSubset || pTargetSubset == pSubset)
        return;
    const StringA sText = FormatString(kMergeQuestion, pSubset->m_sName.c_str(), pTargetSubset->m_sName.c_str());
    Desktop::Instance().MessageBox(
        sText.c_str(), "", Desktop::Buttons::OkCancel, Desktop::Icon::Question,
        [this, pSubset, pTargetSubset](Desktop::Answer answer) {
            // Both must still be in the tree: the answer comes later.
            if (answer != Desktop::Answer::Ok || !m_tree.FindItem(pSubset) || !m_tree.FindItem(pTargetSubset))
                return;
            // The argument order decides which subset survives: the target receives the data, and
            // the dragged one is marked as deleted once the merge has succeeded.
            ConfirmMergeSubsets(*pTargetSubset, *pSubset, [this, pSubset](bool bMerged) {
                if (!bMerged)
                    return;
                pSubset->m_dwUser1 = 1;
                if (m_subsetPage.GetSubset() == pSubset)
                    ForgetRecords();
                // The item is searched for again instead of using pDragged, since further
                // questions may have been answered since the drop and the tree items may have been
                // replaced.
                m_tree.DeleteItem(m_tree.FindItem(pSubset));
            });
        });
}

// Checks the layout first, then the material, then the node name, and asks only about what
// differs. With the same material but different nodes there is one question, with both different
// there are two, and with neither the merge runs at once. Each path that reaches its end calls
// onDone once, with true only after the append. That call may come before this method returns,
// when no question is needed.
void CMEMainDlg::ConfirmMergeSubsets(XSubset& target, XSubset& dragged, std::function<void(bool)> onDone)
{
    if (!SameVertexLayout(target, dragged)) {
        Logger::Instance().Log(Logger::Warning, kMeshEditorLog, __LINE__, "Subsets %s and %s not merged: %s",
                               dragged.m_sName.c_str(), target.m_sName.c_str(), kLayoutRefusal);
        Desktop::Instance().MessageBox(kLayoutRefusal, "Warning", Desktop::Buttons::Ok, Desktop::Icon::Exclamation,
                                       [](Desktop::Answer) {});
        // The refusal doesn't wait for the message box to be closed: the caller gets its answer
        // right away.
        onDone(false);
        return;
    }
    XSubset* pTarget = &target;
    XSubset* pDragged = &dragged;
    // These lambdas may run after this method has returned, so they hold pointers to the subsets
    // and copies of onDone and of each other. Both subsets must stay where they are until the last
    // question is answered.
    auto merge = [pTarget, pDragged, onDone]() {
        pTarget->Append(*pDragged);
        onDone(true);
    };
    auto askLocator = [pTarget, pDragged, merge, onDone]() {
        if (pTarget->m_sNodeName == pDragged->m_sNodeName) {
            merge();
            return;
        }
        Desktop::Instance().MessageBox(kLocatorWarning, "Warning", Desktop::Buttons::YesNo, Desktop::Icon::Exclamation,
                                       [merge, onDone](Desktop::Answer answer) {
                                           if (answer == Desktop::Answer::Yes)
                                               merge();
                                           else
                                               onDone(false);
                                       });
    };
    if (target.m_sMaterial == dragged.m_sMaterial) {
        askLocator();
        return;
    }
    Desktop::Instance().MessageBox(kMaterialWarning, "Warning", Desktop::Buttons::YesNo, Desktop::Icon::Exclamation,
                                   [askLocator, onDone](Desktop::Answer answer) {
                                       if (answer == Desktop::Answer::Yes)
                                           askLocator();
                                       else
                                           onDone(false);
                                   });
}

// ---- purging ---------------------------------------------------------------------------------

void CMEMainDlg::PurgeDeleted(XMesh& mesh)
{
    // The index advances only past a record that is kept, because RemoveAt brings the next one
    // into the freed place. With levels A (marked) and B, A goes at index 0, B takes index 0 and
    // is examined next.
    for (uint32_t l = 0; l < mesh.m_aLevels.GetSize();) {
        XLevel& level = mesh.m_aLevels[l];
        // A marked level goes with all its subsets, whatever their own marks. The reference to it
        // is stale after the removal, hence the immediate continue.
        if (level.m_dwUser1) {
            mesh.m_aLevels.RemoveAt(l);
            continue;
        }
        // Subsets follow the same index rule. For those that stay, texture names such as "",
        // "bump", "" are cut to "", "bump", so the bump name remains in slot 1.
        for (uint32_t s = 0; s < level.m_aSubsets.GetSize();) {
            XSubset& subset = level.m_aSubsets[s];
            if (subset.m_dwUser1) {
                level.m_aSubsets.RemoveAt(s);
                continue;
            }
            // Only trailing empty names go: a texture keeps its slot (an
            // empty colour name before a bump name stays).
            while (!subset.m_aTextures.IsEmpty() && subset.m_aTextures[subset.m_aTextures.GetSize() - 1].IsEmpty())
                subset.m_aTextures.SetSize(subset.m_aTextures.GetSize() - 1);
            ++s;
        }
        ++l;
    }
    for (uint32_t a = 0; a < mesh.m_aAnimations.GetSize();) {
        if (mesh.m_aAnimations[a].m_dwUser1)
            mesh.m_aAnimations.RemoveAt(a);
        else
            ++a;
    }
    // Runs after the removals, so only the surviving animations are visited. Each transform goes
    // through the whole list in the order the renames were made, without stopping at a match:
    // after A to B and then B to C, a transform named A becomes B and then C in one pass.
    for (XAnimation& animation : mesh.m_aAnimations)
        for (XKey& key : animation.m_aKeys)
            for (XTransform& transform : key.m_aTransforms)
                for (const NodeRename& rename : m_renames)
                    if (transform.m_sName == rename.sOld)
                        transform.m_sName = rename.sNew;
    // The pairs must not be applied twice. If a later node took an old name again, the next save
    // would wrongly rename its transforms.
    m_renames.clear();
}

// ---- imports -------------------------------------------------------------------------------------

bool CMEMainDlg::AddLevelsFromFile(const StringA& sPath)
{
    // The import goes into the mesh that is current when the file has been chosen.
    if (m_nCurrent < 0 || !m_meshes[static_cast<size_t>(m_nCurrent)].pMesh)
        return false;
    // The file is read into a separate mesh, so a failed read leaves the opened mesh, the pages
    // and the tree as they were.
    XMesh source;
    if (!ReadMeshFile(source, sPath))
        return false;
    ForgetRecords();
    XMesh& mesh = *m_meshes[static_cast<size_t>(m_nCurrent)].pMesh;
    // Imported levels go after the existing ones. Names aren't compared here, so a level with a
    // name already in use is added as well.
    for (const XLevel& level : source.m_aLevels)
        mesh.m_aLevels.Add(Fresh(level));
    RebuildTree();
    return true;
}

bool CMEMainDlg::AddAnimationsFromFile(const StringA& sPath)
{
    if (m_nCurrent < 0 || !m_meshes[static_cast<size_t>(m_nCurrent)].pMesh)
        return false;
    XMesh source;
    if (!ReadMeshFile(source, sPath))
        return false;
    // The animation list may move while it grows, so records are forgotten before the first Add,
    // and only once the read has succeeded.
    ForgetRecords();
    XMesh& mesh = *m_meshes[static_cast<size_t>(m_nCurrent)].pMesh;
    const std::string base = meshpaths::BaseNameOf(sPath.c_str());
    for (const XAnimation& animation : source.m_aAnimations) {
        XAnimation copy = Fresh(animation);
        // An animation named "Default" in any letter case gets the file's base name in front, so
        // that it can be told from the mesh's own: with the base "walk" it becomes "walk_Default".
        // Others keep their names.
        if (animation.m_sName.CompareNoCase("Default") == 0) {
            copy.m_sName = (base + "_Default").c_str();
            if (!copy.m_aKeys.IsEmpty()) {
                XKey& first = copy.m_aKeys[0];
                // Only the first key is filtered: it keeps the transforms whose node exists in
                // this mesh's hierarchy. The list is emptied and refilled from the source
                // animation, since the copy no longer has them. Later keys are taken over whole.
                first.m_aTransforms.SetSize(0);
                for (const XTransform& transform : animation.m_aKeys[0].m_aTransforms)
                    if (HasNode(mesh.m_Hierarchy, transform.m_sName))
                        first.m_aTransforms.Add(transform);
            }
        }
        mesh.m_aAnimations.Add(std::move(copy));
    }
    RebuildTree();
    return true;
}
