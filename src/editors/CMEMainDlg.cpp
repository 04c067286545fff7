/*
 * Ties the open meshes, the record tree and the property pages together. RebuildTree lists the
 * records of the meshes, stamps each listed record with its mesh's index in m_dwUser0 and stores
 * its address in the tree item. A selection change reads that address back, finds the mesh through
 * OwnerOf and gives record, mesh and view to the matching page. Tree items and pages hold plain
 * pointers into the mesh data, so they must be cleared or rebuilt before those records go away.
 * Dragging runs through the dialog's own mouse handlers and ends in DropOn.
 */
#include "editors/CMEMainDlg.h"

#include "editors/CMEMesh.h"
#include "editors/EditorColors.h"
#include "editors/MeshEditorLayout.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

using meshlayout::Du;
using meshlayout::DuRect;

namespace {

// The tree's captions drop the file's extension (".vq").
std::string WithoutExtension(const std::string& text) { return text.size() >= 3 ? text.substr(0, text.size() - 3) : std::string(); }

// A nonzero m_dwUser1 flags a record as deleted; the record itself still exists, so code that
// walks the arrays has to skip it.
template <class Record> bool IsDeleted(const Record& record) { return record.m_dwUser1 != 0; }

} // namespace

// The cast is unchecked, so nothing but a CMEMesh may be put in the holder. The result is null
// when the holder is empty.
CMEMesh* CMEMainDlg::OpenMesh::View() const { return static_cast<CMEMesh*>(view.Get()); }

CMEMainDlg::CMEMainDlg() = default;

CMEMainDlg::~CMEMainDlg()
{
    // The items point at records inside the meshes, so they go before the views are released and
    // the members destroyed.
    m_tree.DeleteAllItems();
    for (OpenMesh& open : m_meshes)
        ReleaseView(open);
}

bool CMEMainDlg::Create(dialogs::EditorLayer* pLayer)
{
    m_pLayer = pLayer;
    if (!CreateWnd(nullptr, DuRect(0, 0, 210, 438), 1101))
        return false;
    const dialogs::Rect tree = DuRect(7, 7, 196, 153);
    m_tree.CreateWnd(this, tree, kTreeId);
    RebuildTree();
    // The host must exist before the pages, which are created as its children. It starts at the
    // tree's bottom edge and shares its left and right edges.
    m_host.CreateWnd(this, {tree.left, tree.bottom, tree.right, tree.bottom + Du(0, 220).y}, 1102);
    m_levelPage.Create(&m_host);
    m_animationPage.Create(&m_host);
    m_subsetPage.Create(&m_host);
    const struct {
        int id;
        dialogs::Rect rect;
        const char* text;
    } buttons[] = {{kAddMeshId, DuRect(16, 389, 60, 13), "Add Mesh"},
                   {kRemoveMeshId, DuRect(16, 402, 60, 13), "Remove Mesh"},
                   {kReloadMeshId, DuRect(16, 415, 60, 13), "Reload Mesh"},
                   {kSaveMeshId, DuRect(77, 389, 60, 13), "Save Mesh"},
                   {kSaveMeshAsId, DuRect(77, 401, 60, 13), "Save Mesh as"},
                   {kSaveAllId, DuRect(77, 414, 60, 13), "Save all"}};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        m_buttons[i].CreateWnd(this, buttons[i].rect, buttons[i].id);
        m_buttons[i].SetWindowText(buttons[i].text);
    }
    ShowPage(kSubsetPage);
    return true;
}

// Hides the three pages, then shows the chosen one; a kind outside the range leaves them all
// hidden. The kind less one is the array index, so the array must keep the order of the page
// constants.
void CMEMainDlg::ShowPage(int nKind)
{
    CMEPage* pages[] = {&m_subsetPage, &m_levelPage, &m_animationPage};
    for (CMEPage* pPage : pages)
        pPage->ShowWindow(false);
    if (nKind >= kSubsetPage && nKind <= kAnimationPage)
        pages[nKind - 1]->ShowWindow(true);
}

void CMEMainDlg::OnPaint(dialogs::DrawList& list) { list.FillRect(GetClientRect(), editorcolors::kFace); }

// ---- the tree ----------------------------------------------------------------

void CMEMainDlg::InsertHierarchy(const XHierarchy& node, CMETreeCtrl::Item* pParent, uint32_t nMesh)
{
    // Returning here drops the whole branch: children of a flagged node are not listed, even if
    // they are not flagged themselves.
    if (IsDeleted(node))
        return;
    // The const is cast away because the node has to carry its mesh's index for OwnerOf.
    const_cast<XHierarchy&>(node).m_dwUser0 = nMesh;
    CMETreeCtrl::Item* pItem =
        m_tree.InsertItem(node.m_sName.c_str(), pParent, const_cast<XHierarchy*>(&node));
    for (const XHierarchy& child : node.m_aChildren)
        InsertHierarchy(child, pItem, nMesh);
}

void CMEMainDlg::RebuildTree()
{
    m_tree.DeleteAllItems();
    // Both pointers refer to items that were just deleted, so a drag in progress must not keep
    // them.
    m_pDragItem = m_pDropItem = nullptr;
    for (uint32_t i = 0; i < m_meshes.size(); ++i) {
        OpenMesh& open = m_meshes[i];
        // A skipped mesh still uses up its index, so the stamped numbers remain positions in
        // m_meshes.
        if (!open.pMesh || !open.View())
            continue;
        XMesh& mesh = *open.pMesh;
        // For "ship.vq" the headings read "Levels ship", "Animations ship" and "Hierarchy ship".
        // They carry null data, which marks them as rows without a record.
        const std::string name = open.sFileName.c_str();
        // Flagged records stay in the record tree until the next save, but
        // never come back into the tree.
        CMETreeCtrl::Item* pLevels = m_tree.InsertItem(WithoutExtension("Levels " + name), nullptr, nullptr);
        for (XLevel& level : mesh.m_aLevels) {
            if (IsDeleted(level))
                continue;
            level.m_dwUser0 = i;
            // Passed as VQStruct*, the type to which OnTreeSelChanged casts the item's data back
            // before testing the record's kind.
            CMETreeCtrl::Item* pLevel = m_tree.InsertItem(level.m_sName.c_str(), pLevels, static_cast<VQStruct*>(&level));
            for (XSubset& subset : level.m_aSubsets) {
                if (IsDeleted(subset))
                    continue;
                subset.m_dwUser0 = i;
                m_tree.InsertItem(subset.m_sName.IsEmpty() ? "NoName" : subset.m_sName.c_str(), pLevel,
                                  static_cast<VQStruct*>(&subset));
            }
        }
        CMETreeCtrl::Item* pAnimations = m_tree.InsertItem(WithoutExtension("Animations " + name), nullptr, nullptr);
        for (XAnimation& animation : mesh.m_aAnimations) {
            if (IsDeleted(animation))
                continue;
            animation.m_dwUser0 = i;
            m_tree.InsertItem(animation.m_sName.c_str(), pAnimations, static_cast<VQStruct*>(&animation));
        }
        CMETreeCtrl::Item* pHierarchy = m_tree.InsertItem(WithoutExtension("Hierarchy " + name), nullptr, nullptr);
        InsertHierarchy(mesh.m_Hierarchy, pHierarchy, i);
    }
}

// Finds the mesh index stamped by RebuildTree, or -1. A null or unknown record leaves UINT32_MAX,
// which fails the range check, as does a stale index: 2 with two meshes open gives -1.
int CMEMainDlg::OwnerOf(const VQStruct* pRecord) const
{
    uint32_t nOwner = UINT32_MAX;
    if (const auto* pLevel = dynamic_cast<const XLevel*>(pRecord))
        nOwner = pLevel->m_dwUser0;
    else if (const auto* pSubset = dynamic_cast<const XSubset*>(pRecord))
        nOwner = pSubset->m_dwUser0;
    else if (const auto* pAnimation = dynamic_cast<const XAnimation*>(pRecord))
        nOwner = pAnimation->m_dwUser0;
    else if (const auto* pNode = dynamic_cast<const XHierarchy*>(pRecord))
        nOwner = pNode->m_dwUser0;
    return nOwner < m_meshes.size() ? static_cast<int>(nOwner) : -1;
}

// To be called before records are freed or moved, since the pages would otherwise keep editing
// through old pointers. The host retains its page but hides it.
void CMEMainDlg::ForgetRecords()
{
    m_levelPage.Forget();
    m_subsetPage.Forget();
    m_animationPage.Forget();
    m_host.HidePage();
}

void CMEMainDlg::OnTreeSelChanged()
{
    if (m_meshes.empty())
        return;
    CMETreeCtrl::Item* pItem = m_tree.GetSelectedItem();
    auto* pRecord = pItem ? static_cast<VQStruct*>(pItem->pData) : nullptr;
    const int nOwner = OwnerOf(pRecord);
    // Headings and an empty selection end here, with m_nCurrent still naming the mesh chosen
    // before.
    if (nOwner < 0) {
        m_host.HidePage();
        return;
    }
    m_nCurrent = nOwner;
    OpenMesh& open = m_meshes[static_cast<size_t>(nOwner)];
    CMEMesh* pView = open.View();
    if (auto* pLevel = dynamic_cast<XLevel*>(pRecord)) {
        m_levelPage.ShowLevel(pLevel, open.pMesh.get(), pView);
        m_host.SetPage(&m_levelPage);
        if (pView) {
            // Without Shift the new level replaces what the view showed; with Shift held it is
            // added to the levels and subsets already chosen.
            if (!dialogs::Desktop::Instance().IsKeyDown(dialogs::vk::kShift)) {
                pView->ClearSelectedSubsets();
                pView->ClearLevels();
            }
            pView->ShowLevel(pLevel->m_sName);
            pView->SetLevelChosen(true);
        }
        ShowPage(kLevelPage);
    } else if (auto* pAnimation = dynamic_cast<XAnimation*>(pRecord)) {
        m_animationPage.ShowAnimation(pView, pAnimation, open.pMesh.get());
        m_host.SetPage(&m_animationPage);
        ShowPage(kAnimationPage);
    } else if (auto* pSubset = dynamic_cast<XSubset*>(pRecord)) {
        m_subsetPage.ShowSubset(pSubset, open.pMesh.get(), pView);
        m_host.SetPage(&m_subsetPage);
        ShowPage(kSubsetPage);
    } else {
        // A hierarchy node has no page, yet selecting one has already made its mesh the current
        // one.
        m_host.HidePage();
    }
}

// Changes the caption in place instead of rebuilding the tree, so the selection and the item
// pointers survive. The text is written straight into the item, hence the explicit repaint.
void CMEMainDlg::SetSelectedItemText(const StringA& sText)
{
    if (CMETreeCtrl::Item* pItem = m_tree.GetSelectedItem()) {
        pItem->text = sText.c_str();
        m_tree.Invalidate();
    }
}

intptr_t CMEMainDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    // Meaningful for the tree's messages alone; a button sends its identifier in lParam, so the
    // pointer must not be used past the tree branch.
    auto* pItem = reinterpret_cast<CMETreeCtrl::Item*>(lParam);
    if (pSender == &m_tree) {
        if (uMsg == CMETreeCtrl::s_msgSelChanged)
            OnTreeSelChanged();
        else if (uMsg == CMETreeCtrl::s_msgRightClick)
            OnTreeRightClick(pItem);
        else if (uMsg == CMETreeCtrl::s_msgBeginDrag)
            OnTreeBeginDrag(pItem);
        return 0;
    }
    if (uMsg != CMEButton::s_msgClicked || !pSender)
        return 0;
    switch (pSender->GetDlgCtrlID()) {
    case kAddMeshId: OnAddMesh(); break;
    case kRemoveMeshId: OnRemoveMesh(); break;
    case kReloadMeshId: OnReloadMesh(); break;
    case kSaveMeshId: OnSaveMesh(); break;
    case kSaveMeshAsId: OnSaveMeshAs(); break;
    case kSaveAllId: OnSaveAll(); break;
    default: break;
    }
    return 0;
}

// ---- drag and drop ---------------------------------------------------------------

void CMEMainDlg::OnTreeBeginDrag(CMETreeCtrl::Item* pItem)
{
    m_pDragItem = pItem;
    m_pDropItem = nullptr;
    m_bDragging = true;
    // With the capture, the moves and the release reach this dialog even though the drag began
    // over the tree.
    dialogs::Desktop::Instance().SetCapture(this);
}

void CMEMainDlg::OnTreeMouseMove(dialogs::Point client)
{
    if (!m_bDragging)
        return;
    // The point arrives in the dialog's coordinates and is converted by way of the screen to the
    // tree's. When nothing is hit, the drop target becomes null again.
    CMETreeCtrl::Item* pHit = m_tree.HitTest(m_tree.ScreenToClient(ClientToScreen(client)));
    m_tree.SelectDropTarget(pHit);
    m_pDropItem = pHit;
}

void CMEMainDlg::OnMouseMove(dialogs::Point client, unsigned flags)
{
    (void)flags;
    OnTreeMouseMove(client);
}

// Drops on the item found by the last mouse move, not at the release point; with no move since the
// drag began, the target is null.
void CMEMainDlg::OnLButtonUp(dialogs::Point client)
{
    (void)client;
    if (!m_bDragging)
        return;
    dialogs::Desktop::Instance().ReleaseCapture();
    m_bDragging = false;
    m_tree.SelectDropTarget(nullptr);
    // Copied to locals so that the drag state is fully reset before DropOn runs; a rebuild of the
    // tree in there then finds no drag in progress.
    CMETreeCtrl::Item* pDragged = m_pDragItem;
    CMETreeCtrl::Item* pTarget = m_pDropItem;
    m_pDragItem = m_pDropItem = nullptr;
    DropOn(pDragged, pTarget);
}
