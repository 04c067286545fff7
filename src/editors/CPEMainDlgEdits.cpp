/*
 * Changes the library's structure and runs its files and the preview. Work on an effect's layers
 * stands between BeforeLayersMove and AfterLayersMove, which share m_nResumeMode: the first
 * releases the live instances and notes a running preview, the second starts it again. Structural
 * changes end by refilling the tree, because its items hold addresses that may have moved or gone.
 */
#include "editors/CPEMainDlg.h"

#include "editors/CParticleGround.h"

#include "view/CParticleEmitter.h"
#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleSystem.h"

#include "core/Logger.h"

#include <cstring>

namespace {

constexpr const char* kParticleEditorLog = "editors\\CPEMainDlg";

// A name the effect can be written under: not empty, and no folder in it.
bool IsFileName(const StringA& sName)
{
    // Refuses "fire/big" and "..", while "fire.big" passes.
    return !sName.IsEmpty() && std::strpbrk(sName.c_str(), "/\\:") == nullptr && sName != "." && sName != "..";
}

} // namespace

// The prompts are ordinary strings in the description and stay there until the particle page
// overwrites them.
ParticleDesc CPEMainDlg::NewParticle()
{
    ParticleDesc particle;
    particle.name = kNewParticleName;
    particle.type = ParticleDesc::BILLBOARD;
    particle.area = ParticleDesc::POINT;
    particle.behaviour = 0xFFFFFFFFu;
    particle.mesh = "Enter mesh here";
    particle.AddTexture("Enter texture here");
    particle.trail_effect = "Enter PartEmi2 here";
    particle.death_effect = "Enter PartEmi3 here";
    return particle;
}

void CPEMainDlg::BeforeLayersMove(const ParticleEffectDesc& effect)
{
    m_nResumeMode = 0;
    const CParticleGround* pGround = CParticleGround::Get();
    const CParticleEmitter* pEmitter = pGround ? pGround->GetEmitter() : nullptr;
    // Only a preview of this very effect, compared by address, is noted. The emitter is asked
    // before the release below, while it still refers to the effect.
    if (pEmitter && pEmitter->GetEffect() == &effect)
        m_nResumeMode = pGround->GetMode();
    if (m_pSystem)
        m_pSystem->ReleaseEffectInstances(&effect);
}

void CPEMainDlg::AfterLayersMove(const ParticleEffectDesc& effect)
{
    // The preview restarts from the effect's name, in the noted mode; 0 means there was none.
    if (m_nResumeMode != 0)
        CParticleGround::Play(effect.name, static_cast<CParticleGround::Mode>(m_nResumeMode));
    m_nResumeMode = 0;
}

void CPEMainDlg::AppendEffect()
{
    if (!m_pSystem)
        return;
    // The effects are in a std::list, so adding one moves no other and live instances need not be
    // released.
    ParticleEffectDesc& effect = m_pSystem->GetEffects().emplace_back();
    effect.name = kNewEffectName;
    effect.period_time = 1.0f;
    effect.periods = -1;
    effect.particles.Add(NewParticle());
    RefillAndSelect(&effect);
}

void CPEMainDlg::DuplicateEffect(const ParticleEffectDesc& effect)
{
    if (!m_pSystem)
        return;
    ParticleEffectDesc& copy = m_pSystem->GetEffects().emplace_back(effect);
    copy.name += " copy";
    // The copy's layers have no particles of their own yet.
    for (ParticleDesc& particle : copy.particles) {
        particle.live_count.Set(0);
        particle.live_batches.Set(0);
    }
    RefillAndSelect(&copy);
}

void CPEMainDlg::DeleteEffect(const ParticleEffectDesc& effect)
{
    if (!m_pSystem)
        return;
    std::list<ParticleEffectDesc>& effects = m_pSystem->GetEffects();
    for (auto it = effects.begin(); it != effects.end(); ++it) {
        if (&*it != &effect)
            continue;
        BeforeLayersMove(effect);
        // A preview of this effect is stopped, not resumed, since its description is about to go.
        if (m_nResumeMode != 0)
            CParticleGround::StopPlaying();
        m_nResumeMode = 0;
        // The parameter refers to the erased element, so it must not be read from here on.
        effects.erase(it);
        RefillAndSelect(nullptr);
        return;
    }
}

void CPEMainDlg::AppendParticle(ParticleEffectDesc& effect)
{
    BeforeLayersMove(effect);
    // Adding may move the existing layers in memory, hence the release before it.
    ParticleDesc* pParticle = effect.particles.Add(NewParticle());
    AfterLayersMove(effect);
    RefillAndSelect(pParticle);
}

void CPEMainDlg::DuplicateParticle(ParticleEffectDesc& effect, const ParticleDesc& particle)
{
    // The copy is taken before the array can grow under the original.
    ParticleDesc copy = particle;
    copy.name += " copy";
    // The counters were copied along with the layer and count the original's particles.
    copy.live_count.Set(0);
    copy.live_batches.Set(0);
    BeforeLayersMove(effect);
    ParticleDesc* pCopy = effect.particles.Add(std::move(copy));
    AfterLayersMove(effect);
    RefillAndSelect(pCopy);
}

void CPEMainDlg::DeleteParticle(ParticleEffectDesc& effect, const ParticleDesc& particle)
{
    ARRAY<ParticleDesc>& particles = effect.particles;
    // The layer is found by address; one that is not in this effect changes nothing.
    for (uint32_t i = 0; i < particles.GetSize(); ++i) {
        if (&particles[i] != &particle)
            continue;
        BeforeLayersMove(effect);
        const uint32_t nLast = particles.GetSize() - 1;
        // Of layers A, B, C, D, deleting B copies D into slot 1 and removes slot 3, leaving A, D,
        // C. Deleting D needs no copy.
        if (i != nLast)
            particles[i] = particles[nLast];
        particles.RemoveAt(nLast);
        AfterLayersMove(effect);
        RefillAndSelect(&effect);
        return;
    }
}

void CPEMainDlg::SaveAll()
{
    if (!m_pSystem)
        return;
    for (const ParticleEffectDesc& effect : m_pSystem->GetEffects()) {
        // A refused or failed effect is logged and the others are still saved.
        if (!IsFileName(effect.name)) {
            Logger::Instance().Log(Logger::Error, kParticleEditorLog, __LINE__,
                                   "Particle effect \"%s\" not saved: its name is no file name", effect.name.c_str());
            continue;
        }
        if (!m_pSystem->SaveEffect(effect.name))
            Logger::Instance().Log(Logger::Error, kParticleEditorLog, __LINE__, "Particle effect \"%s\" not saved",
                                   effect.name.c_str());
    }
}

void CPEMainDlg::ReloadAll()
{
    // The items go before the descriptions they point to, and the page closes with them.
    m_tree.DeleteAllItems();
    m_host.SetPage(nullptr);
    if (!m_pSystem)
        return;
    // Every live instance points into the library that is read anew.
    CParticleGround::StopPlaying();
    // Instances are released before the list is cleared, as they refer to its elements.
    m_pSystem->ReleaseAll();
    m_pSystem->GetEffects().clear();
    m_pSystem->Load();
    FillTree();
}

void CPEMainDlg::PlaySelected(int nMode)
{
    if (!CheckLive(m_tree.GetSelectedItem()))
        return;
    // A selected layer or curve plays its whole effect; without a selection nothing happens.
    if (const ParticleEffectDesc* pEffect = SelectedEffect())
        CParticleGround::Play(pEffect->name, static_cast<CParticleGround::Mode>(nMode));
}
