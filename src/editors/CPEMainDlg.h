#pragma once
// The particle editor's main window: a tree of the loaded effects, their
// particle layers and each layer's 21 curves over a scrolling panel that
// shows the page of the selected item. Every edit of a page goes straight
// into the live description; effects and layers are appended, duplicated and
// deleted from the tree's menu; all effects are saved to their files or read
// from them again; the selected effect plays on the particle ground.
//
// Tree items point into the descriptions; any change that moves or drops a
// description refills the tree, so no item outlives what it points at.
#include "editors/CMEButton.h"
#include "editors/CMETreeCtrl.h"
#include "editors/CPEBaseDlg.h"
#include "editors/CPEColorDlg.h"
#include "editors/CPEEmitterDlg.h"
#include "editors/CPEModifier3Dlg.h"
#include "editors/CPEModifierDlg.h"
#include "editors/CPEParticleDlg.h"

#include "core/StringA.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class ParticleSystem;
struct ParticleDesc;
struct ParticleEffectDesc;

class CPEMainDlg : public dialogs::Wnd {
public:
    static constexpr const char* kTitle = "Particle editor";
    static constexpr int kTemplateId = 101;
    static constexpr int kTreeId = 1001, kSaveId = 1025, kReloadId = 1027;
    // Tree menu commands.
    static constexpr int kCmdAppend = 1, kCmdDuplicate = 2, kCmdDelete = 3;
    // Levels of tree items; kNoLevel: nothing selected.
    static constexpr int kEffectLevel = 1, kParticleLevel = 2, kCurveLevel = 3, kNoLevel = 4;
    static constexpr const char* kNewEffectName = "Rename me!";
    static constexpr const char* kNewParticleName = "Rename Me!";

    CPEMainDlg();
    ~CPEMainDlg() override;

    // The window, its tree and pages over the particle system's library.
    bool Create(ParticleSystem* pSystem);
    void FillTree();

    // ---- tree ----
    static int LevelOf(const CMETreeCtrl::Item* pItem) noexcept;
    int SelectedLevel() const noexcept;
    void OnTreeSelChanged();
    void OnTreeRightClick(CMETreeCtrl::Item* pItem);
    std::vector<dialogs::MenuItem> MenuFor(int nLevel) const;
    // A menu command on the selected item.
    void RunMenuCommand(int nCommand);
    // The selected page back into the selected item's description.
    void ApplyPage();

    // ---- effects and layers ----
    void AppendEffect();
    void DuplicateEffect(const ParticleEffectDesc& effect);
    void DeleteEffect(const ParticleEffectDesc& effect);
    void AppendParticle(ParticleEffectDesc& effect);
    void DuplicateParticle(ParticleEffectDesc& effect, const ParticleDesc& particle);
    // The last layer moves into the deleted one's place.
    void DeleteParticle(ParticleEffectDesc& effect, const ParticleDesc& particle);
    static ParticleDesc NewParticle();

    // ---- files and playing ----
    void SaveAll();
    void ReloadAll();
    // The selected item's effect; null without a selection.
    ParticleEffectDesc* SelectedEffect() const;
    void PlaySelected(int nMode);

    CMETreeCtrl& Tree() noexcept { return m_tree; }
    CPEBaseDlg& Host() noexcept { return m_host; }
    CPEParticleDlg& ParticlePage() noexcept { return m_particlePage; }
    CPEEmitterDlg& EffectPage() noexcept { return m_effectPage; }
    CPEModifierDlg& CurvePage() noexcept { return m_curvePage; }
    CPEModifier3Dlg& Curve3Page() noexcept { return m_curve3Page; }
    CPEColorDlg& ColorPage() noexcept { return *m_pColorPage; }
    CMEButton& Button(int nId) noexcept { return nId == kReloadId ? m_reload : m_save; }
    ParticleSystem* System() const noexcept { return m_pSystem; }
    // The item whose data is that description or curve; null when none.
    CMETreeCtrl::Item* FindItem(const void* pData) const { return m_tree.FindItem(pData); }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;
    void OnPaint(dialogs::DrawList& list) override;

private:
    ParticleEffectDesc* EffectOf(const CMETreeCtrl::Item* pItem) const;
    // Whether the item still points into the library (the game clears it
    // between missions); only addresses are compared.
    bool IsLive(const CMETreeCtrl::Item* pItem) const;
    // A stale item refills the tree: false then.
    bool CheckLive(const CMETreeCtrl::Item* pItem);
    // Live instances of the effect let go before its layers move; a preview
    // of it starts again afterwards.
    void BeforeLayersMove(const ParticleEffectDesc& effect);
    void AfterLayersMove(const ParticleEffectDesc& effect);
    void RefillAndSelect(const void* pData);
    void ApplyCurve(CMETreeCtrl::Item& item);
    std::vector<StringA> EffectNames() const;

    ParticleSystem* m_pSystem = nullptr;
    CMETreeCtrl m_tree;
    CPEBaseDlg m_host;
    CPEParticleDlg m_particlePage;
    CPEEmitterDlg m_effectPage;
    CPEModifierDlg m_curvePage;
    CPEModifier3Dlg m_curve3Page;
    std::unique_ptr<CPEColorDlg> m_pColorPage;
    CMEButton m_save;
    CMEButton m_reload;
    // The preview mode to resume after the layers moved (0: none).
    int m_nResumeMode = 0;
    std::shared_ptr<CPEMainDlg*> m_self = std::make_shared<CPEMainDlg*>(this);
};
