/*
 * Mirrors the particle system's effects in a tree whose items hold pointers to the descriptions
 * and curves themselves. A selection picks a page by the item's depth and, for a curve, by its
 * row's kind; a change on the page comes back through OnMessage to ApplyPage, which writes into
 * the data behind the selected item. The library can be emptied while the tree still points into
 * it, so selection, editing and menu handlers call CheckLive before they follow an item's pointer.
 */
#include "editors/CPEMainDlg.h"

#include "editors/CParticleGround.h"
#include "editors/EditorColors.h"
#include "editors/ParticleEditorLayout.h"
#include "editors/ParticleParameters.h"

#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleSystem.h"

#include "platform/dialogs/DrawList.h"

using pelayout::MainRect;

CPEMainDlg::CPEMainDlg() = default;

CPEMainDlg::~CPEMainDlg() { m_tree.DeleteAllItems(); }

bool CPEMainDlg::Create(ParticleSystem* pSystem)
{
    m_pSystem = pSystem;
    // The null parent makes this the top window, where the effect page's play messages end up.
    if (!CreateWnd(nullptr, MainRect(0, 0, 308, 532), kTemplateId))
        return false;
    const dialogs::Rect tree = MainRect(7, 7, 295, 258);
    m_tree.CreateWnd(this, tree, kTreeId);
    const dialogs::Rect save = MainRect(238, 494, 64, 14);
    m_save.CreateWnd(this, save, kSaveId);
    m_save.SetWindowText("Save changes");
    m_reload.CreateWnd(this, MainRect(238, 511, 64, 14), kReloadId);
    m_reload.SetWindowText("Reload files");
    // The panel fills the space between the tree and the save button, with a gap of 5 to each, and
    // takes the tree's left and right edges.
    m_host.Create(this, {tree.left, tree.bottom + 5, tree.right, save.top - 5});
    // ColorPage() dereferences this pointer, so it may be called only once Create has got this
    // far.
    m_pColorPage = std::make_unique<CPEColorDlg>();
    m_particlePage.Create(&m_host);
    m_effectPage.Create(&m_host);
    m_curvePage.Create(&m_host);
    m_curve3Page.Create(&m_host);
    m_pColorPage->Create(&m_host);
    m_host.CreateScrollBar();
    FillTree();
    return true;
}

void CPEMainDlg::OnPaint(dialogs::DrawList& list) { list.FillRect(GetClientRect(), editorcolors::kFace); }

// ---- the tree ----------------------------------------------------------------

void CPEMainDlg::FillTree()
{
    // Old items go first, so without a particle system the tree ends up empty.
    m_tree.DeleteAllItems();
    if (!m_pSystem)
        return;
    for (ParticleEffectDesc& effect : m_pSystem->GetEffects()) {
        CMETreeCtrl::Item* pEffect = m_tree.InsertItem(effect.name.c_str(), nullptr, &effect);
        for (ParticleDesc& particle : effect.particles) {
            CMETreeCtrl::Item* pParticle = m_tree.InsertItem(particle.name.c_str(), pEffect, &particle);
            // Text and curve come from the same row i. The text is also the way back:
            // OnTreeSelChanged and ApplyCurve look up the row, and with it the type behind pData,
            // by the item's text.
            for (int i = 0; i < particleparams::kCount; ++i)
                m_tree.InsertItem(particleparams::RowAt(i).text, pParticle, particleparams::CurveOf(particle, i));
        }
    }
}

// Takes the address of a description, not an item, because the refill replaces the items. Item
// pointers held by a caller are dead afterwards. Null leaves the panel without a page.
void CPEMainDlg::RefillAndSelect(const void* pData)
{
    FillTree();
    m_host.SetPage(nullptr);
    if (CMETreeCtrl::Item* pItem = pData ? m_tree.FindItem(pData) : nullptr)
        m_tree.SelectItem(pItem);
}

int CPEMainDlg::LevelOf(const CMETreeCtrl::Item* pItem) noexcept
{
    if (!pItem)
        return kNoLevel;
    // Counts the item and its ancestors: a curve under a layer under an effect gives 3, which is
    // kCurveLevel.
    int nLevel = 1;
    for (const CMETreeCtrl::Item* p = pItem->pParent; p; p = p->pParent)
        ++nLevel;
    return nLevel;
}

int CPEMainDlg::SelectedLevel() const noexcept { return LevelOf(m_tree.GetSelectedItem()); }

ParticleEffectDesc* CPEMainDlg::EffectOf(const CMETreeCtrl::Item* pItem) const
{
    // Climbs to the root item; FillTree gives root items an effect as data, which is what makes
    // the cast below right.
    while (pItem && pItem->pParent)
        pItem = pItem->pParent;
    return pItem ? static_cast<ParticleEffectDesc*>(pItem->pData) : nullptr;
}

// Looks for the effect's address in the library first, and reads its layers only once it is found,
// since a stale pointer must not be followed.
bool CPEMainDlg::IsLive(const CMETreeCtrl::Item* pItem) const
{
    const ParticleEffectDesc* pEffect = EffectOf(pItem);
    if (!pEffect || !m_pSystem)
        return false;
    bool bFound = false;
    for (const ParticleEffectDesc& effect : m_pSystem->GetEffects())
        bFound = bFound || &effect == pEffect;
    if (!bFound)
        return false;
    const int nLevel = LevelOf(pItem);
    if (nLevel == kEffectLevel)
        return true;
    // A curve item is judged by its parent, the layer that holds the curve.
    const CMETreeCtrl::Item* pLayerItem = nLevel == kParticleLevel ? pItem : pItem->pParent;
    for (const ParticleDesc& particle : pEffect->particles)
        if (&particle == pLayerItem->pData)
            return true;
    return false;
}

// A null item passes, so callers have to deal with no selection themselves. After false the tree
// has been rebuilt and pItem must not be used again.
bool CPEMainDlg::CheckLive(const CMETreeCtrl::Item* pItem)
{
    if (!pItem || IsLive(pItem))
        return true;
    FillTree();
    m_host.SetPage(nullptr);
    return false;
}

ParticleEffectDesc* CPEMainDlg::SelectedEffect() const { return EffectOf(m_tree.GetSelectedItem()); }

std::vector<StringA> CPEMainDlg::EffectNames() const
{
    std::vector<StringA> names;
    if (m_pSystem)
        for (const ParticleEffectDesc& effect : m_pSystem->GetEffects())
            names.push_back(effect.name);
    return names;
}

// The page is loaded with the item's data before it is put into the panel. Effects and layers are
// finished inside the first switch; curves go on to the lookup of their row.
void CPEMainDlg::OnTreeSelChanged()
{
    CMETreeCtrl::Item* pItem = m_tree.GetSelectedItem();
    if (!CheckLive(pItem))
        return;
    switch (LevelOf(pItem)) {
    case kEffectLevel:
        m_effectPage.ShowEffect(*static_cast<ParticleEffectDesc*>(pItem->pData));
        m_host.SetPage(&m_effectPage);
        return;
    case kParticleLevel:
        m_particlePage.ShowParticle(*static_cast<ParticleDesc*>(pItem->pData), EffectNames());
        m_host.SetPage(&m_particlePage);
        return;
    case kCurveLevel: break;
    default: m_host.SetPage(nullptr); return;
    }
    const int nRow = particleparams::FindByText(pItem->text);
    if (nRow < 0)
        return;
    // The kind decides which type pData is cast to, so it has to agree with what CurveOf returned
    // for that row.
    switch (particleparams::RowAt(nRow).kind) {
    case particleparams::Kind::Scalar:
        m_curvePage.SetModifier(*static_cast<const KeyCurve*>(pItem->pData));
        m_host.SetPage(&m_curvePage);
        break;
    case particleparams::Kind::Color:
        m_pColorPage->SetModifier(*static_cast<const ParticleColorModifier*>(pItem->pData));
        m_host.SetPage(m_pColorPage.get());
        break;
    case particleparams::Kind::Vector:
        m_curve3Page.SetModifier(*static_cast<const modifier3*>(pItem->pData));
        m_host.SetPage(&m_curve3Page);
        break;
    }
}

void CPEMainDlg::ApplyCurve(CMETreeCtrl::Item& item)
{
    const int nRow = particleparams::FindByText(item.text);
    if (nRow < 0)
        return;
    const particleparams::Row& row = particleparams::RowAt(nRow);
    switch (row.kind) {
    case particleparams::Kind::Scalar: {
        auto& curve = *static_cast<KeyCurve*>(item.pData);
        curve = m_curvePage.GetModifier();
        // Rows that allow no negative values have them raised to zero: keys of 2 and -0.5 become 2
        // and 0. Prepare then runs again because key values were changed directly.
        if (row.noNegative) {
            for (int i = 0; i < curve.GetCount(); ++i)
                if (curve.m_keys[i].value < 0.0f)
                    curve.m_keys[i].value = 0.0f;
            curve.Prepare();
        }
        break;
    }
    case particleparams::Kind::Color: m_pColorPage->GetModifier(*static_cast<ParticleColorModifier*>(item.pData)); break;
    case particleparams::Kind::Vector: m_curve3Page.GetModifier(*static_cast<modifier3*>(item.pData)); break;
    }
    // The layer's curve bits follow its curves, so a curve that comes into
    // use shows at once.
    if (item.pParent)
        static_cast<ParticleDesc*>(item.pParent->pData)->UpdateBehaviourFlags();
}

// Writes the whole page back, whichever field changed. Descriptions stay at their addresses here,
// so the tree needs only the new name and a repaint, not a refill.
void CPEMainDlg::ApplyPage()
{
    CMETreeCtrl::Item* pItem = m_tree.GetSelectedItem();
    if (!CheckLive(pItem))
        return;
    switch (LevelOf(pItem)) {
    case kEffectLevel: {
        auto& effect = *static_cast<ParticleEffectDesc*>(pItem->pData);
        m_effectPage.ReadEffect(effect);
        pItem->text = effect.name.c_str();
        m_tree.Invalidate();
        break;
    }
    case kParticleLevel: {
        auto& particle = *static_cast<ParticleDesc*>(pItem->pData);
        ParticleEffectDesc* pEffect = EffectOf(pItem);
        // New textures and a new mesh replace what live particles draw with.
        if (pEffect)
            BeforeLayersMove(*pEffect);
        // The order matters: the names are read first, then the mesh is loaded by its new name,
        // and its radius is computed after that. The preview restarts last, so that it plays the
        // finished layer.
        m_particlePage.ReadParticle(particle);
        pItem->text = particle.name.c_str();
        particle.LoadMesh();
        particle.UpdateBehaviourFlags();
        particle.ComputeMeshRadius();
        if (pEffect)
            AfterLayersMove(*pEffect);
        m_tree.Invalidate();
        break;
    }
    case kCurveLevel: ApplyCurve(*pItem); break;
    default: break;
    }
}

void CPEMainDlg::OnTreeRightClick(CMETreeCtrl::Item* pItem)
{
    if (!pItem || !CheckLive(pItem))
        return;
    // RunMenuCommand works on the selection, not on the clicked item, so the item is selected
    // before the menu opens.
    m_tree.SelectItem(pItem);
    const std::vector<dialogs::MenuItem> items = MenuFor(LevelOf(pItem));
    if (items.empty())
        return;
    // The menu answers later, perhaps after this window is gone. The weak pointer then fails to
    // lock and the command is dropped.
    std::weak_ptr<CPEMainDlg*> self = m_self;
    const dialogs::Point at = m_tree.ClientToScreen({0, m_tree.RowOf(pItem) + CMETreeCtrl::kRowHeight});
    dialogs::Desktop::Instance().TrackPopupMenu(items, at, [self](int nCommand) {
        if (const std::shared_ptr<CPEMainDlg*> alive = self.lock())
            (*alive)->RunMenuCommand(nCommand);
    });
}

// Both levels use the same three commands; RunMenuCommand tells them apart by the level of the
// selected item. Curves and an empty selection get no entries, and so no menu.
std::vector<dialogs::MenuItem> CPEMainDlg::MenuFor(int nLevel) const
{
    if (nLevel == kEffectLevel)
        return {{"Append emitter", kCmdAppend, true},
                {"Duplicate emitter", kCmdDuplicate, true},
                {"Delete emitter", kCmdDelete, true}};
    if (nLevel == kParticleLevel)
        return {{"Append particle", kCmdAppend, true},
                {"Duplicate particle", kCmdDuplicate, true},
                {"Delete particle", kCmdDelete, true}};
    return {};
}

void CPEMainDlg::RunMenuCommand(int nCommand)
{
    // The selection is read and checked anew, since the library may have changed while the menu
    // was open. With nothing selected, EffectOf gives null and the command ends there.
    CMETreeCtrl::Item* pItem = m_tree.GetSelectedItem();
    if (!CheckLive(pItem))
        return;
    ParticleEffectDesc* pEffect = EffectOf(pItem);
    if (!pEffect)
        return;
    if (LevelOf(pItem) == kEffectLevel) {
        if (nCommand == kCmdAppend)
            AppendEffect();
        else if (nCommand == kCmdDuplicate)
            DuplicateEffect(*pEffect);
        else if (nCommand == kCmdDelete)
            DeleteEffect(*pEffect);
    } else if (LevelOf(pItem) == kParticleLevel) {
        // The append, duplicate and delete methods refill the tree, so neither pItem nor this
        // reference may be used after them.
        const auto& particle = *static_cast<const ParticleDesc*>(pItem->pData);
        if (nCommand == kCmdAppend)
            AppendParticle(*pEffect);
        else if (nCommand == kCmdDuplicate)
            DuplicateParticle(*pEffect, particle);
        else if (nCommand == kCmdDelete)
            DeleteParticle(*pEffect, particle);
    }
}

intptr_t CPEMainDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    // Tree messages are handled here completely; for a right click lParam carries the item's
    // pointer.
    if (pSender == &m_tree) {
        if (uMsg == CMETreeCtrl::s_msgSelChanged)
            OnTreeSelChanged();
        else if (uMsg == CMETreeCtrl::s_msgRightClick)
            OnTreeRightClick(reinterpret_cast<CMETreeCtrl::Item*>(lParam));
        return 0;
    }
    // Page edits arrive under either of these messages, and both write back the page of the
    // selected item.
    if (uMsg == CPEBaseDlg::s_msgDataChanged || uMsg == CPEEmitterDlg::s_msgDataChanged)
        ApplyPage();
    else if (uMsg == CPEEmitterDlg::s_msgPlayLoop)
        PlaySelected(CParticleGround::kLoop);
    else if (uMsg == CPEEmitterDlg::s_msgPlayEmit)
        PlaySelected(CParticleGround::kPeriodic);
    else if (uMsg == CPEEmitterDlg::s_msgPlayEmitOnce)
        PlaySelected(CParticleGround::kOnce);
    else if (uMsg == CPEEmitterDlg::s_msgStopPlay)
        CParticleGround::StopPlaying();
    else if (uMsg == CMEButton::s_msgClicked && pSender == &m_save)
        SaveAll();
    else if (uMsg == CMEButton::s_msgClicked && pSender == &m_reload)
        ReloadAll();
    return 0;
}
