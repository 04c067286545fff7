/*
 * Shows one subset of a mesh in edit fields and writes changes back to it. ShowSubset stores raw
 * pointers to the subset, mesh and view and fills the fields; later edits work on those pointers
 * until Forget or the next ShowSubset replaces them. Button clicks and the fields' enter messages
 * arrive in OnMessage, which passes them to the handlers. Texture and material edits update the
 * field first, then the subset, then the main window; with no subset shown they stop after the
 * field.
 */
#include "editors/CMESubsetDlg.h"

#include "editors/CMEMainDlg.h"
#include "editors/CMEMesh.h"
#include "editors/MeshEditorLayout.h"
#include "editors/MeshEditorPaths.h"

#include "scene/XMesh.h"

#include "core/FileSystem.h"

#include "platform/dialogs/Desktop.h"

using meshlayout::DuRect;

namespace {

constexpr uint32_t kTextureSlots = 3;

struct TextureChooser {
    const char* title;
    const char* filter;
};
// Indexed by texture slot: 0 colour, 1 bump, 2 specular. The slots arrays in ShowSubset and
// AssignTexture and the slot numbers in OnMessage keep the same order.
constexpr TextureChooser kTextureChoosers[kTextureSlots] = {
    {"load texture file", "\\Texture Files(*.dds;*.dds)|*.dds;*.dds|"},
    {"load bump texture file", "\\Bump texture Files(*.dds;*.dds)|*.dds|"},
    {"load specular texture file", "\\Bump texture Files(*.dds;*.dds)|*.dds|"},
};

dialogs::FileRequest MeshEditorRequest(const char* title, const char* filter, const std::string& folder)
{
    dialogs::FileRequest request;
    request.title = title;
    request.filter = filter;
    request.initialFolder = folder;
    return request;
}

} // namespace

bool CMESubsetDlg::Create(dialogs::Wnd* pParent)
{
    if (!CreateWnd(pParent, DuRect(0, 0, 186, 161), 1103))
        return false;
    m_groups = {{7, 7, 172, 147, "Subset"}};
    // CMEPage paints these from their own coordinates, so a label has to be moved together with
    // its field below.
    m_labels = {{14, 21, "Name:"},    {14, 35, "Material:"}, {14, 49, "Locator:"}, {14, 63, "Color:"},
                {14, 77, "Bump:"},    {14, 91, "Specular:"}, {95, 117, "Vertices:"}, {95, 136, "Indices:"}};
    m_name.CreateWnd(this, DuRect(58, 19, 82, 14), kNameId);
    m_material.CreateWnd(this, DuRect(58, 33, 82, 14), kMaterialId);
    m_locator.CreateWnd(this, DuRect(57, 47, 82, 14), kLocatorId);
    m_color.CreateWnd(this, DuRect(57, 61, 81, 14), kColorId);
    m_bump.CreateWnd(this, DuRect(57, 75, 82, 14), kBumpId);
    m_specular.CreateWnd(this, DuRect(57, 89, 82, 14), kSpecularId);
    m_vertices.CreateWnd(this, DuRect(135, 115, 32, 14), kVerticesId);
    m_indices.CreateWnd(this, DuRect(135, 134, 32, 14), kIndicesId);
    const struct {
        int id;
        dialogs::Rect rect;
        const char* text;
    } buttons[] = {{kReloadMaterialId, DuRect(140, 33, 38, 13), "Reload"},
                   {kReloadColorId, DuRect(140, 62, 38, 13), "Reload"},
                   {kReloadBumpId, DuRect(140, 75, 38, 13), "Reload"},
                   {kReloadSpecularId, DuRect(140, 89, 38, 13), "Reload"},
                   {kDeleteMaterialId, DuRect(65, 105, 62, 13), "Delete Material"}};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        m_buttons[i].CreateWnd(this, buttons[i].rect, buttons[i].id);
        m_buttons[i].SetWindowText(buttons[i].text);
    }
    m_sMaterialsFolder = meshpaths::WithBackslashes(std::string(GetGameDataPath().c_str()) + "Materials/");
    return true;
}

CEditEx& CMESubsetDlg::Field(int nId)
{
    switch (nId) {
    case kMaterialId: return m_material;
    case kLocatorId: return m_locator;
    case kColorId: return m_color;
    case kBumpId: return m_bump;
    case kSpecularId: return m_specular;
    case kVerticesId: return m_vertices;
    case kIndicesId: return m_indices;
    default: return m_name;
    }
}

void CMESubsetDlg::ShowSubset(XSubset* pSubset, XMesh* pMesh, CMEMesh* pView)
{
    m_pSubset = pSubset;
    m_pMesh = pMesh;
    m_pView = pView;
    // The null is already stored, so later edits find no subset; the fields keep their old text.
    if (!pSubset)
        return;
    if (pView && pMesh) {
        pView->ClearSelectedSubsets();
        // Counts on across levels, as the view numbers its subsets: with levels of 3 and 2
        // subsets, the first subset of the second level is number 3.
        uint32_t nIndex = 0;
        for (const XLevel& level : pMesh->m_aLevels)
            for (const XSubset& subset : level.m_aSubsets) {
                // Matched by address, so pSubset has to point into pMesh; a copy would select
                // nothing.
                if (&subset == pSubset)
                    pView->SelectSubset(nIndex);
                ++nIndex;
            }
    }
    m_name.SetText(pSubset->m_sName.c_str());
    m_material.SetText(pSubset->m_sMaterial.c_str());
    m_locator.SetText(pSubset->m_sNodeName.c_str());
    m_vertices.SetText(std::to_string(pSubset->m_nVertexCount));
    m_indices.SetText(std::to_string(pSubset->m_aIndices.GetSize()));
    CEditEx* slots[kTextureSlots] = {&m_color, &m_bump, &m_specular};
    for (uint32_t i = 0; i < kTextureSlots; ++i) {
        const bool bHas = i < pSubset->m_aTextures.GetSize() && !pSubset->m_aTextures[i].IsEmpty();
        slots[i]->SetText(bHas ? pSubset->m_aTextures[i].c_str() : "");
    }
}

void CMESubsetDlg::AssignTexture(const std::string& path, uint32_t nSlot)
{
    if (nSlot >= kTextureSlots)
        return;
    CMEMainDlg* pMain = MainDlg();
    const std::string root = pMain ? pMain->GetGameDataRoot().c_str() : "";
    // Without a mesh the path is treated as belonging to the game data, with no mesh folder.
    const bool bInGameData = m_pMesh ? m_pMesh->m_bInGameData : true;
    const std::string folder = m_pMesh ? m_pMesh->m_sFolder.c_str() : "";
    // The root is compared with '/' and '\' taken alike.
    const std::string name = meshpaths::TextureNameFor(path, bInGameData, root, folder);
    CEditEx* slots[kTextureSlots] = {&m_color, &m_bump, &m_specular};
    slots[nSlot]->SetText(name);
    if (!m_pSubset)
        return;
    // The list grows until index nSlot exists: slot 2 on a subset with one texture adds two
    // entries before the write.
    while (m_pSubset->m_aTextures.GetSize() < nSlot + 1)
        m_pSubset->m_aTextures.AddNew();
    m_pSubset->m_aTextures[nSlot] = name.c_str();
    // The main window is handed the subset and the slot, not the name, so the subset has to hold
    // the new name first.
    if (pMain)
        pMain->SetSubsetTexture(*m_pSubset, nSlot);
}

void CMESubsetDlg::SetMaterialFromPath(const std::string& path)
{
    std::string name = meshpaths::FileNameOf(path);
    // Cuts the extension with its dot: "stone.fx" has 8 characters, so erasing from 5 leaves
    // "stone". A bare "fx" is shorter than 3 and is erased from 0, leaving nothing.
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "fx") == 0)
        name.erase(name.size() >= 3 ? name.size() - 3 : 0);
    m_material.SetText(name);
    if (!m_pSubset)
        return;
    m_pSubset->m_sMaterial = name.c_str();
    if (CMEMainDlg* pMain = MainDlg())
        pMain->BindSubsetMaterial(*m_pSubset);
}

std::string CMESubsetDlg::StartFolder(const std::string& folder) const
{
    if (folder.size() >= 3)
        return folder;
    const CMEMainDlg* pMain = MainDlg();
    std::string root = pMain ? pMain->GetGameDataRoot().c_str() : "";
    // Drops the root's last character, which is expected to be its separator; the test is needed
    // because pop_back on an empty string is undefined.
    if (!root.empty())
        root.pop_back();
    return meshpaths::WithBackslashes(root);
}

void CMESubsetDlg::OnReloadTexture(uint32_t nSlot)
{
    if (nSlot >= kTextureSlots)
        return;
    const TextureChooser& chooser = kTextureChoosers[nSlot];
    // The callback holds this page by raw pointer, so the page has to exist when it runs.
    dialogs::Desktop::Instance().ChooseFile(MeshEditorRequest(chooser.title, chooser.filter, StartFolder(m_sTextureFolder)),
                                            [this, nSlot](const std::string& path) {
                                                if (path.empty())
                                                    return;
                                                AssignTexture(path, nSlot);
                                                // The three slots share this folder, so a bump file
                                                // chosen next starts where the colour file was
                                                // found.
                                                m_sTextureFolder = meshpaths::WithBackslashes(meshpaths::FolderOf(path));
                                            });
}

void CMESubsetDlg::OnReloadMaterial()
{
    dialogs::Desktop::Instance().ChooseFile(
        MeshEditorRequest("load fx file", "\\Effects Files(*.fx)|*.fx|", StartFolder(m_sMaterialsFolder)),
        [this](const std::string& path) {
            if (path.empty())
                return;
            SetMaterialFromPath(path);
            m_sMaterialsFolder = meshpaths::WithBackslashes(meshpaths::FolderOf(path));
        });
}

void CMESubsetDlg::OnNameEnter()
{
    if (!m_pSubset)
        return;
    m_pSubset->m_sName = m_name.GetWindowText().c_str();
    // The main window changes the text of its selected item, so the shown subset is expected to be
    // the selected one.
    if (CMEMainDlg* pMain = MainDlg())
        pMain->SetSelectedItemText(m_pSubset->m_sName);
}

void CMESubsetDlg::OnColorKillFocus()
{
    const std::string text = m_color.GetWindowText();
    m_sTextureFolder = meshpaths::WithBackslashes(text);
    AssignTexture(text, 0);
}

intptr_t CMESubsetDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    (void)lParam;
    if (uMsg == CEditEx::s_msgEnter) {
        if (pSender == &m_name)
            OnNameEnter();
        else if (pSender == &m_color)
            OnColorKillFocus();
    } else if (uMsg == CMEButton::s_msgClicked && pSender) {
        switch (pSender->GetDlgCtrlID()) {
        case kReloadColorId: OnReloadTexture(0); break;
        case kReloadBumpId: OnReloadTexture(1); break;
        case kReloadSpecularId: OnReloadTexture(2); break;
        case kReloadMaterialId: OnReloadMaterial(); break;
        case kDeleteMaterialId: SetMaterialFromPath(""); break;
        default: break;
        }
    }
    return 0;
}
