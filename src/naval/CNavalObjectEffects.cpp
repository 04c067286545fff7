/*
 * Binds a vessel's emitters, springs and foam sounds to its hull parts and then drives exhaust,
 * foam, wake and sounds from its motion and engines. The Bind methods resolve names from the
 * loaded records into pointers and indices, and the Update methods work from those. Foam locators
 * come first in both phases: emitters and sounds attach to the objects they found, and each foam
 * update reads the points and stress they computed. Camera distance and visibility thin out or
 * stop particle effects. Engine sounds follow load and damage averaged over the machine sections.
 */
#include "naval/CNavalObject.h"
#include "springs/CSpringObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "naval/CNavalMachineSection.h"
#include "naval/NavalFoam.h"
#include "naval/NavalServices.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "soundscene/CNavalSoundsPresetManager.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "water/WaterObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace navaleffects {

constexpr const char* kEffectsLog = "OBJECTS/NAVAL/NavalObject";

CGameObject* AsGameObject(CAbstract3DObject* pObject)
{
    return dynamic_cast<CGameObject*>(pObject);
}

// World x and z become x and y, so height drops out and later code can work in the water plane.
float2 Horizontal(const float3& v)
{
    return float2{v.x, v.z};
}

float2 NormalizedOrZero(const float2& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y);
    // A vector too short to give a direction becomes zero, which avoids dividing by nearly nothing
    // when the vessel stands still or points straight up.
    return fLength > 1e-6f ? float2{v.x / fLength, v.y / fLength} : float2{};
}

float CameraDistance(const float3& vcGamePoint)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    // Without a camera the distance is 0, so effects are treated as if they were right beside the
    // viewer.
    if (!pCamera)
        return 0.0f;
    return std::sqrt(LengthSq(pCamera->GetEyePosition() - vcGamePoint));
}

// Whether the current camera sees a sphere at a game point (no camera: yes).
bool CameraSeesSphere(const float3& vcGamePoint, float fRadius)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    // The camera wants a point relative to the frame's origin, and a result of 0 means that the
    // sphere is visible.
    return !pCamera || pCamera->IsSphereVisibleRelative(vcGamePoint - CurrentFrame().vcOrigin, fRadius) == 0;
}

void StartEmitter(CParticleEmitter* pEmitter)
{
    if (pEmitter)
        pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
}

void StopEmitter(CParticleEmitter* pEmitter)
{
    if (pEmitter && pEmitter->IsActive())
        pEmitter->Stop();
}

} // namespace navaleffects

// --- Loading -------------------------------------------------------------

CParticleEmitter* CNavalObject::MakeEmitter(const StringA& sEffect)
{
    if (sEffect.IsEmpty())
        return nullptr;
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(sEffect);
    auto* pRoot = dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
    return pEffect ? particles.CreateEmitter(pRoot, pEffect, 0) : nullptr;
}

// Returns false only when there is no part, and then the child stays unattached and remains the
// caller's concern.
bool CNavalObject::AttachToHullPartObject(CAbstract3DObject* pPart, CAbstract3DObject& child,
                                          const StringA& sLocator) const
{
    if (!pPart)
        return false;
    if (CGameObject* pGame = navaleffects::AsGameObject(pPart)) {
        pGame->AttachChildToLocator(&child, sLocator);
        return true;
    }
    // A part built of plain objects names its locators by child objects.
    CAbstract3DObject* pLocator = sLocator.IsEmpty() ? nullptr : pPart->FindChild(sLocator);
    (pLocator ? pLocator : pPart)->AttachChild(&child);
    return true;
}

// Hangs each part on the vessel and its locations object on the part, leaving alone what already
// has the right parent. Pump emitters have no such test: each call makes a new set, so this should
// run once for a set of parts.
void CNavalObject::AttachHullParts()
{
    for (HullPart& part : hull_part) {
        if (!part.m_pObject)
            continue;
        if (part.m_pObject->GetParent() != this)
            AttachChild(part.m_pObject);
        if (!part.m_pLocations)
            continue;
        if (part.m_pLocations->GetParent() != part.m_pObject)
            part.m_pObject->AttachChild(part.m_pLocations);
        for (const StringA& sLocator : part.pomp_locator) {
            CParticleEmitter* pPump = MakeEmitter(part.pomp_particle_effect);
            if (!pPump)
                continue;
            AttachToHullPartObject(part.m_pLocations, *pPump, sLocator);
            pPump->Start(CurrentFrame().fGameTime, CParticleEmitter::kEndless, false);
            part.m_pompEmitters.Add(pPump);
        }
    }
}

void CNavalObject::BindExhaustEmitters()
{
    for (ExhaustEmitter& e : exhaust_emitter) {
        // Looked up even for a record that already has its emitter, because after a division the
        // record must point to a section of its new vessel.
        e.m_pMachineSection = FindMachineSection(e.machine_section);
        CAbstract3DObject* pPart = GetHullPartObject(e.hull_part);
        // An emitter already present came with the record and keeps its attachment, so no second
        // one is made.
        if (!pPart || e.m_pEmitter)
            continue;
        e.m_pEmitter = MakeEmitter(e.particle_emitter);
        e.m_pNeutralEmitter = MakeEmitter(e.neutral_emitter);
        for (CParticleEmitter* pEmitter : {e.m_pEmitter, e.m_pNeutralEmitter}) {
            if (!pEmitter)
                continue;
            pEmitter->m_fNumberMultiplier = e.m_afQuality[0];
            pEmitter->m_fSizeMultiplier = e.m_afQuality[1];
            pEmitter->m_fLifetimeMultiplier = e.m_afQuality[2];
            AttachToHullPartObject(pPart, *pEmitter, e.locator);
        }
        // Neutral without a current emitter means not started yet. SetExhaustNeutral then does not
        // return early, and SetExhaustRunning sees a change too, so whichever is called first
        // starts an emitter.
        e.m_bNeutral = true;
        e.m_pCurrent = nullptr;
    }
}

void CNavalObject::BindFoamLocators()
{
    const bool bLong = GetNavalType() == NAVAL_TYPE_SUBMARINE;
    for (FoamLocator& loc : foam_locator) {
        loc.m_pObject = GetHullPartObject(loc.hull_part);
        // These are reset before the look-up because -1 is what UpdateFoamLocator tests: without
        // an animation it follows a fixed point, and without a node it does no water line search.
        loc.m_nAnimation = -1;
        loc.m_nNode = -1;
        loc.m_fLastT = -1.0f;
        loc.m_bLongSearch = bLong;
        const CGameObject* pGame = navaleffects::AsGameObject(loc.m_pObject);
        if (!pGame || !pGame->GetMesh())
            continue;
        if (!loc.ani.IsEmpty())
            loc.m_nAnimation = pGame->GetMesh()->FindAnimation(loc.ani);
        if (!loc.mesh_locator.IsEmpty())
            loc.m_nNode = pGame->GetMesh()->FindNode(loc.mesh_locator);
    }
}

void CNavalObject::BindFoamSounds()
{
    for (CFoamSound& sound : foam_sound) {
        const FoamLocator* pFound = nullptr;
        for (const FoamLocator& loc : foam_locator)
            if (!pFound && loc.name == sound.locator)
                pFound = &loc;
        if (!pFound) {
            Logger::Instance().Log(Logger::Info, navaleffects::kEffectsLog, __LINE__,
                                   "Locator '%s' for foam sound not found in '%s' naval", sound.locator.c_str(),
                                   m_sName.c_str());
            continue;
        }
        AttachToHullPartObject(pFound->m_pObject, sound.Sound(), pFound->mesh_locator);
    }
}

void CNavalObject::BindFoamEmitters()
{
    for (FoamEmitter& e : foam_emitter) {
        e.m_fAccumulator = 0.0f;
        e.m_pLocator = nullptr;
        // The emitter keeps a pointer into the foam_locator list, so a locator may not be removed
        // while an emitter still uses it. Locators without an object are passed over, which is why
        // they have to be bound first.
        for (FoamLocator& loc : foam_locator)
            if (!e.m_pLocator && loc.name == e.foam_locator && loc.m_pObject)
                e.m_pLocator = &loc;
        if (!e.m_pLocator || e.m_pEmitter)
            continue;
        e.m_pEmitter = MakeEmitter(e.particle_emitter);
        if (e.m_pEmitter)
            AttachToHullPartObject(e.m_pLocator->m_pObject, *e.m_pEmitter, e.m_pLocator->mesh_locator);
    }
}

// Rebuilds the scaled emitters from scratch, so it can be called again, for example after the
// quality settings change. Old emitters are released before the arrays are emptied, since these
// hold the pointers needed for that.
void CNavalObject::BindScaledFoamEmitters()
{
    float fFactor = 1.0f;
    const bool bQuality = NavalFoam::ScaledFoamQuality(NavalQuality::Water(), fFactor);
    for (uint32_t r = scaled_foam_emitter.GetSize(); r-- > 0;) {
        ScaledFoamEmitter& record = scaled_foam_emitter[r];
        for (CParticleEmitter* pOld : record.m_emitters)
            if (pOld)
                pOld->Release();
        record.m_emitters.SetSize(0);
        record.m_locators.SetSize(0);
        if (bQuality) {
            // Quality changes the number and lifetime factors, in slots 0 and 2. The size factor
            // in slot 1 stays as loaded.
            record.m_afQuality[0] = fFactor;
            record.m_afQuality[2] = fFactor;
        }
        for (uint32_t n = record.m_vecFoamLocator.GetSize(); n-- > 0;) {
            const StringA& sName = record.m_vecFoamLocator[n];
            // A name can match several locators on the same hull part, and each match gets its own
            // emitter.
            for (auto* pNode = foam_locator.GetTail(); pNode; pNode = pNode->pPrev) {
                FoamLocator& loc = pNode->value;
                if (!(loc.name == sName) || loc.hull_part != record.m_dwHullPart || !loc.m_pObject)
                    continue;
                CParticleEmitter* pEmitter = MakeEmitter(record.m_sParticleEmitter);
                if (!pEmitter)
                    continue;
                pEmitter->m_fNumberMultiplier = record.m_afQuality[0];
                pEmitter->m_fSizeMultiplier = record.m_afQuality[1];
                pEmitter->m_fLifetimeMultiplier = record.m_afQuality[2];
                AttachToHullPartObject(loc.m_pObject, *pEmitter, loc.mesh_locator);
                // The two arrays grow together, so entry i of one belongs to entry i of the other.
                // UpdateScaledFoamEmitter relies on this.
                record.m_emitters.Add(pEmitter);
                record.m_locators.Add(&loc);
            }
        }
    }
}

void CNavalObject::AttachSprings()
{
    for (Spring& s : spring) {
        // A spring that already has a parent keeps it, so repeated calls do not move it.
        if (s.spring && !s.spring->GetParent())
            AttachToHullPartObject(GetHullPartObject(s.hull_part), *s.spring, s.locator);
        // The spring swings with the vessel's motion.
        if (auto* pSpring = dynamic_cast<CSpringObject*>(s.spring))
            pSpring->m_owner.Reset(this);
    }
}

void CNavalObject::ComputeHullBox()
{
    // The box starts inside out, with its minimum above its maximum, so that the first part's
    // bounds replace both ends.
    AABB box{float3{20000.0f, 20000.0f, 20000.0f}, float3{-20000.0f, -20000.0f, -20000.0f}};
    bool bAny = false;
    for (const HullPart& part : hull_part) {
        if (!part.m_pObject)
            continue;
        AABB partBox = AABB::Empty();
        part.m_pObject->GetLocalBounds(partBox);
        if (!partBox.IsValid())
            continue;
        box.Union(partBox);
        bAny = true;
    }
    // If no part has valid bounds the inside-out start values must not escape, so the hull box
    // becomes empty and the vessel's own box stays as it was.
    m_hullBox = bAny ? box : AABB::Empty();
    if (bAny)
        SetOwnBox(box);
    // The box's diagonal serves as the visibility radius: a box of 3 by 4 by 12 gives 13. Without
    // a box the radius is 0.
    const float d = bAny ? std::sqrt(LengthSq(box.m_vcMax - box.m_vcMin)) : 0.0f;
    for (FoamEmitter& e : foam_emitter)
        if (e.m_pEmitter)
            e.m_pEmitter->m_fVisibilityRadius = d;
    for (ScaledFoamEmitter& record : scaled_foam_emitter) {
        record.m_fObserveRadius = d;
        for (CParticleEmitter* pEmitter : record.m_emitters)
            pEmitter->m_fVisibilityRadius = d;
    }
}

const NAVAL_SOUNDS* CNavalObject::GetOtherSoundsPreset()
{
    if (m_bOtherSoundsResolved)
        return m_pOtherSoundsPreset;
    if (other_sounds_preset.IsEmpty())
        other_sounds_preset = "DEFAULT";
    m_pOtherSoundsPreset = CNavalSoundsPresetManager::Load().FindPreset(other_sounds_preset);
    // Only a preset that was found is remembered, so a failed look-up is tried again on the next
    // call.
    m_bOtherSoundsResolved = m_pOtherSoundsPreset != nullptr;
    return m_pOtherSoundsPreset;
}

// --- Exhaust -------------------------------------------------------------

void CNavalObject::SetExhaustRunning(ExhaustEmitter& e)
{
    // The flag makes the switch happen once per change, so an emitter already running is not
    // restarted on each update.
    if (!e.m_bNeutral)
        return;
    e.m_bNeutral = false;
    navaleffects::StopEmitter(e.m_pCurrent);
    navaleffects::StartEmitter(e.m_pEmitter);
    e.m_fCurrentDensity = e.density;
    e.m_pCurrent = e.m_pEmitter;
}

void CNavalObject::SetExhaustNeutral(ExhaustEmitter& e)
{
    if (e.m_bNeutral && e.m_pCurrent)
        return;
    e.m_bNeutral = true;
    if (e.m_pNeutralEmitter) {
        navaleffects::StopEmitter(e.m_pEmitter);
        navaleffects::StartEmitter(e.m_pNeutralEmitter);
        e.m_pCurrent = e.m_pNeutralEmitter;
    } else {
        // Without a neutral effect the running emitter serves both states, and only the density
        // set below tells them apart.
        navaleffects::StopEmitter(e.m_pEmitter);
        navaleffects::StartEmitter(e.m_pEmitter);
        e.m_pCurrent = e.m_pEmitter;
    }
    e.m_fCurrentDensity = e.GetNeutralDensity();
}

// Works the multiplier out afresh from density, quality and camera distance, so earlier values do
// not build up.
void CNavalObject::UpdateExhaustDensity(ExhaustEmitter& e)
{
    if (!e.m_pCurrent)
        return;
    const float d = navaleffects::CameraDistance(e.m_pCurrent->GetPosition());
    e.m_pCurrent->m_fNumberMultiplier = e.m_fCurrentDensity * e.m_afQuality[0] *
                                        NavalFoam::ExhaustDistanceFactor(d, e.m_fFarFactor, e.m_fFadeRange);
}

void CNavalObject::UpdateExhaust()
{
    const float fNow = CurrentFrame().fGameTime;
    for (ExhaustEmitter& e : exhaust_emitter) {
        if (IsDead()) {
            // The smoke outlives the vessel by 2 seconds plus 15 times the delay: with a delay of
            // 0.4 it stops 8 seconds after death.
            if (e.m_pCurrent && e.m_pCurrent->IsActive() && fNow > m_fDeathTime + 2.0f + 15.0f * e.m_fDelay)
                e.m_pCurrent->Stop();
            continue;
        }
        if (!e.m_pMachineSection)
            continue;
        // An engine setting equal to the neutral speed still counts as neutral; exhaust switches
        // to running only above it.
        if (e.m_pMachineSection->GetEngineSetting() <= e.m_pMachineSection->GetNeutralSpeed())
            SetExhaustNeutral(e);
        else
            SetExhaustRunning(e);
        UpdateExhaustDensity(e);
    }
}

// --- Foam ----------------------------------------------------------------

void CNavalObject::UpdateFoamLocator(FoamLocator& loc)
{
    CGameObject* pGame = navaleffects::AsGameObject(loc.m_pObject);
    if (loc.m_nAnimation < 0) {
        // A locator without an animation is a fixed point: the mesh node if there is one, else the
        // part, else the vessel itself. It is valid at once and carries no stress.
        loc.m_vcPoint = !pGame ? GetPosition()
                        : loc.m_nNode >= 0 ? pGame->GetNodeMatrixShifted(loc.m_nNode).Translation()
                                           : pGame->GetPosition();
        loc.m_bValid = true;
        loc.m_fStress = 0.0f;
        loc.m_fLastHeight = 0.0f;
        return;
    }
    // Nothing is written here, so the locator keeps its earlier point and validity.
    if (!pGame || loc.m_nNode < 0)
        return;
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    const int nAnimation = loc.m_nAnimation;
    const int nNode = loc.m_nNode;
    // The first function poses the animation at t and returns where the node then lies, and the
    // second gives its depth. With water at 0.5 and the node at -1.5 the depth is 2, and a node
    // above the surface gives a negative value. Each try really moves the part's animation, so the
    // search has a visible side effect.
    NavalFoam::SearchWaterLine(
        loc,
        [pGame, nAnimation, nNode](float t) {
            // Posing the animation moves the node only once the node
            // matrices are derived again.
            pGame->SetAnimationPosition(t, nullptr, nAnimation);
            pGame->UpdateNodeObjects();
            return pGame->GetNodeMatrixShifted(nNode).Translation();
        },
        [pWater](const float3& p) { return (pWater ? pWater->GetWaterHeight(p.x, p.z) : 0.0f) - p.y; },
        CurrentFrame().fStep);
}

void CNavalObject::UpdateFoamEmitter(FoamEmitter& e)
{
    if (!e.m_pLocator || !e.m_pLocator->m_bValid || !e.m_pEmitter)
        return;
    const float3 vcPos = e.m_pEmitter->GetPosition();
    if (!navaleffects::CameraSeesSphere(vcPos, e.observe_radius)) {
        // Cleared while out of view, so that coming back into sight does not release a pile of
        // saved bursts.
        e.m_fAccumulator = 0.0f;
        return;
    }
    const float fFade = NavalFoam::DistanceFade(navaleffects::CameraDistance(vcPos), e.start_fade_dist,
                                                e.end_fade_dist);
    const auto* pRoot = dynamic_cast<const CRootObject*>(CurrentFrame().pRoot);
    const float fScale = pRoot ? pRoot->GetTimeScale() : 1.0f;
    // Speed, locator stress, fading and the root's time scale together decide how many bursts fall
    // due in this step.
    const int m = NavalFoam::TakeFoamBursts(e, std::sqrt(LengthSq(GetVelocity())), e.m_pLocator->m_fStress, fFade,
                                            fScale);
    const float fNow = CurrentFrame().fGameTime;
    const float fStep = CurrentFrame().fStep;
    // The bursts are spread over the step instead of falling together. With 4 bursts in a step of
    // 0.04 they are dated 0.03, 0.02 and 0.01 before now, and now. With none due the loop does not
    // run, so m is never a zero divisor.
    for (int k = m - 1; k >= 0; --k)
        e.m_pEmitter->EmitBurst(fNow - static_cast<float>(k) * (fStep / static_cast<float>(m)),
                                float3{ParticleSpawn::kAtEmitter, 0.0f, 0.0f});
}

void CNavalObject::UpdateFoamSounds()
{
    const float3 v = GetAvgVelocity();
    // Only horizontal speed counts, so a vessel bobbing on the waves makes no foam sound. At 0.1
    // or below the sound stops.
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    for (CFoamSound& record : foam_sound) {
        C3DSound& sound = record.Sound();
        if (s > 0.1f) {
            if (!sound.IsPlaying())
                sound.Play(true);
            sound.SetPitch(NavalFoam::FoamSoundPitch(s));
            sound.SetVolume(NavalFoam::FoamSoundVolume(s, GetMaxPhysicalSpeed(), record.m_lFileVolume));
            sound.MarkParametersDirty();
        } else if (sound.IsPlaying()) {
            sound.Stop();
        }
    }
}

// Here h is the vessel's horizontal heading and v its horizontal velocity. An emitter is stopped
// when hidden, out of view, below the lower threshold or on an invalid locator; otherwise its
// multipliers are set between their lower and upper values.
void CNavalObject::UpdateScaledFoamEmitter(ScaledFoamEmitter& record, const float2& h, const float2& v)
{
    const float fSpan = record.GetThresholdSpan();
    for (uint32_t i = record.m_emitters.GetSize(); i-- > 0;) {
        CParticleEmitter* pEmitter = record.m_emitters[i];
        const FoamLocator* pLoc = record.m_locators[i];
        const float3 vcPos = pEmitter->GetPosition();
        float fFade = 1.0f;
        if (!record.m_bShown || !navaleffects::CameraSeesSphere(vcPos, record.m_fObserveRadius)) {
            navaleffects::StopEmitter(pEmitter);
            continue;
        }
        fFade = NavalFoam::DistanceFade(navaleffects::CameraDistance(vcPos), record.m_fBeginFadeDist,
                                        record.m_fEndFadeDist);
        const float g = NavalFoam::ScaledFoamDrive(record, *pLoc, h, v);
        if (g < record.m_fBottomThreshold || !pLoc->m_bValid) {
            navaleffects::StopEmitter(pEmitter);
            continue;
        }
        if (!pEmitter->IsActive())
            navaleffects::StartEmitter(pEmitter);
        // The drive becomes a share of the threshold span. With a lower threshold of 2, an upper
        // one of 10 and a span of 8, a drive of 4 gives 0.25. A span near zero counts as full
        // drive instead of being divided by.
        const float u = std::fabs(fSpan) > 1e-6f ? (std::min(g, record.m_fUpperThreshold) - record.m_fBottomThreshold) / fSpan
                                                 : 1.0f;
        const float t = std::clamp(u, 0.0f, 1.0f);
        auto lerp = [](float a, float b, float x) { return a + (b - a) * x; };
        pEmitter->m_fVelocityMultiplier =
            lerp(record.m_fBottomVelocityCoefficient, record.m_fUpperVelocityCoefficient, u);
        pEmitter->m_fResistanceMultiplier =
            lerp(record.m_fBottomResistanceCoefficient, record.m_fUpperResistanceCoefficient, u);
        pEmitter->m_fSizeMultiplier =
            lerp(record.m_fBottomSizeCoefficient, record.m_fUpperSizeCoefficient, t) * record.m_afQuality[1];
        pEmitter->m_fLifetimeMultiplier =
            lerp(record.m_fBottomLifeTimeCoefficient, record.m_fUpperLifeTimeCoefficient, u) * record.m_afQuality[2];
        // Records marked as affected by the engine take the vessel's speed ratio here in place of
        // the drive. Fading by distance reduces only the number of particles.
        pEmitter->m_fNumberMultiplier =
            lerp(record.m_fBottomNumberCoefficient, record.m_fUpperNumberCoefficient,
                 record.affectedby_engine != 0 ? record.m_fSpeedRatio : u) *
            fFade * record.m_afQuality[0];
    }
}

// Locators are updated first because both kinds of emitter read their validity, and the drive and
// bursts are worked out from them.
void CNavalObject::UpdateFoam()
{
    for (FoamLocator& loc : foam_locator)
        UpdateFoamLocator(loc);
    const FrameValues& frame = CurrentFrame();
    // Bursts are held back while the clock is paused. A frame without a root counts as running.
    if (!(frame.pRoot && frame.pRoot->Clock().bPaused))
        for (FoamEmitter& e : foam_emitter)
            UpdateFoamEmitter(e);
    UpdateFoamSounds();
    const float3 vcAvg = GetAvgVelocity();
    const float2 vcVelocity = navaleffects::Horizontal(GetVelocity());
    const float2 vcHeading = navaleffects::NormalizedOrZero(navaleffects::Horizontal(GetWorldMatrix().Row(2)));
    const float fLimit = GetMaxPhysicalSpeed();
    // A vessel with practically no top speed gets a ratio of 0, which avoids a division by zero.
    const float fRatio = fLimit >= 0.001f ? std::sqrt(vcAvg.x * vcAvg.x + vcAvg.z * vcAvg.z) / fLimit : 0.0f;
    const bool bShown = IsShown();
    for (uint32_t r = scaled_foam_emitter.GetSize(); r-- > 0;) {
        ScaledFoamEmitter& record = scaled_foam_emitter[r];
        // Both values are stored before the call because UpdateScaledFoamEmitter reads them from
        // the record.
        record.m_fSpeedRatio = fRatio;
        record.m_bShown = bShown;
        UpdateScaledFoamEmitter(record, vcHeading, vcVelocity);
    }
}

void CNavalObject::UpdateWake()
{
    CWaterObject* pWater = CWaterObject::GetCurrent();
    if (!pWater)
        return;
    const float3 vcPos = GetPosition();
    // The negated test also catches a height that is not a number, since comparing it gives false.
    // Beyond 2 units above or below height zero the trails are cut loose.
    if (!(std::fabs(vcPos.y) <= 2.0f)) {
        m_wake.DetachTrails(*pWater, true);
        return;
    }
    const float2 vcHeading = navaleffects::NormalizedOrZero(navaleffects::Horizontal(GetWorldMatrix().Row(2)));
    m_wake.Update(*pWater, vcHeading, navaleffects::Horizontal(vcPos), navaleffects::Horizontal(GetAvgVelocity()),
                       IsShown());
}

// --- Sounds --------------------------------------------------------------

void CNavalObject::UpdateHullCreak()
{
    if (!sound_hull_creak.UpdatePause())
        return;
    sound_hull_creak.TakeNextPath();
    const AABB box = GetPhysicsBounds();
    const float fHalfWidth = (box.m_vcMax.x - box.m_vcMin.x) * 0.5f;
    const float fHalfHeight = (box.m_vcMax.y - box.m_vcMin.y) * 0.5f;
    auto spread = [](float fHalf) {
        // The random value becomes -1..1 and is then scaled, so a width of 10 moves the creak by
        // up to 5 to either side. Bounds that are not finite give no offset.
        return std::isfinite(fHalf) ? (2.0f * static_cast<float>(os::Random::Next()) / 32767.0f - 1.0f) * fHalf
                                    : 0.0f;
    };
    const float3 vcOffset{spread(fHalfWidth), spread(fHalfHeight), 0.0f};
    sound_hull_creak.PlayEffect(GetPosition() + vcOffset, 4105, this, 0);
}

void CNavalObject::UpdateCrashSound()
{
    const float4 pending = m_vcCrashWorldPositionAndVolume;
    // An all-zero vector means that no crash is waiting. It is cleared at the end, so one crash
    // plays one sound.
    if (pending.x != 0.0f || pending.y != 0.0f || pending.z != 0.0f || pending.w != 0.0f) {
        sound_crash.SetLocalMatrix(
            float4x3(float3x3::Identity(), PointToLocal(float3{pending.x, pending.y, pending.z})));
        // A strength of 1 gives volume 0, 0.5 gives -1500, and anything above 1 is held at 0. A
        // value that is not finite becomes silence, because converting it to an integer is
        // undefined.
        const float fVolume = (pending.w - 1.0f) * 3000.0f;
        sound_crash.SetVolume(std::isfinite(fVolume) ? static_cast<int32_t>(std::clamp(fVolume, -10000.0f, 0.0f))
                                                     : C3DSound::kSilence);
        sound_crash.Play(false);
    }
    m_vcCrashWorldPositionAndVolume = float4{};
}

// Averages load and condition over the machine sections, sets pitch and volume from the load, and
// then switches between normal, idle and damaged samples. A dead vessel only has its engine sounds
// stopped.
void CNavalObject::UpdateEngineSounds()
{
    if (IsDead()) {
        for (CEngineSound* pSound : {&sound_engine, &sound_engine_underwater, &sound_engine_damaged})
            if (pSound->IsPlaying())
                pSound->Stop();
        return;
    }
    float L = 0.0f;
    float H = 0.0f;
    uint32_t n = 0;
    const TypeId machineKind = NavalKind::FromCode(NavalKind::kMachineSection);
    for (CNavalComponent* p : m_vecComponent) {
        auto* pSection = dynamic_cast<CNavalMachineSection*>(p);
        if (!pSection || p->GetTypeId() != machineKind)
            continue;
        float fPower = std::fabs(pSection->GetSpeedSlider());
        const float fInitial = pSection->GetInitialHP();
        // Above three quarters of its initial hit points a section loses no power here. With 60 of
        // 100 left, a slider at 0.5 counts as 0.3.
        if (fInitial > 1e-6f && pSection->GetHP() < 0.75f * fInitial)
            fPower *= pSection->GetHP() / fInitial;
        // The tiny addition keeps the power above zero even with the slider at rest.
        fPower += 0.000001f;
        const float fMax = pSection->GetMode() == 2 ? pSection->GetMaxSpeed() * pSection->GetReverseGear()
                                                    : pSection->GetMaxSpeed() * pSection->GetDriveGear();
        L += NavalFoam::EngineLoad(fPower, pSection->GetEngineSetting(), fMax);
        H += pSection->GetDamage();
        ++n;
    }
    if (n > 0) {
        L /= static_cast<float>(n);
        H /= static_cast<float>(n);
    } else {
        // Without machine sections the condition counts as perfect, so the damaged sounds below
        // are not set off. H falls as the engines get worse.
        H = 1.0f;
    }
    if (!std::isfinite(L))
        L = 0.0f;
    const bool bIdle = L < 0.15f && !sound_engine.m_sIdleName.IsEmpty();
    const bool bAIRule = m_pNavalAI && m_pNavalAI->KeepsEnginesRunning();
    const int32_t V = sound_engine.GetNominalVolume();
    if (bAIRule && sound_engine.IsIdle())
        sound_engine.SetIdle(false);
    // On the way into idling the running sound first slides to kLoadedVolume. The sample is
    // switched further down, and the next update then slides the idle sound to its nominal volume.
    if (bIdle && !bAIRule) {
        sound_engine.SlideVolumeTo(sound_engine.IsIdle() ? V : CEngineSound::kLoadedVolume);
        sound_engine_underwater.SetVolume(CEngineSound::kLoadedVolume);
    } else {
        // The load moves the pitch between its two limits: with 0.3 and 0.7 a load of 0.5 gives
        // 0.5 before jitter. Jitter can overshoot, hence the clamp.
        const float fPitch = std::clamp(sound_engine.m_fMinPitch + L * (sound_engine.m_fMaxPitch - sound_engine.m_fMinPitch) +
                                            sound_engine.GetPitchJitter(),
                                        0.0f, 1.0f);
        sound_engine.SetPitch(fPitch);
        sound_engine_underwater.SetPitch(fPitch);
        // For a nominal volume of -1000, r is -1400, so half load gives -1200 and full load the
        // nominal -1000.
        const int32_t r = static_cast<int32_t>(static_cast<float>(V) * 1.4f);
        const int32_t lTarget = sound_engine.IsIdle() ? CEngineSound::kLoadedVolume
                                                      : static_cast<int32_t>(static_cast<float>(r) + L * static_cast<float>(V - r));
        sound_engine.SlideVolumeTo(lTarget);
        // Takes the main sound's present volume and not its target, so the underwater sound
        // follows the slide.
        sound_engine_underwater.SetVolume(sound_engine.GetVolume());
    }
    bool bSkipIdle = false;
    // Below an average of 0.4 both engine sounds change to their damaged form, if a damaged sample
    // is named. Nothing in this method changes them back, and in that state idle switching stays
    // off.
    if (H < 0.4f) {
        if (!sound_engine.IsDamaged() && !sound_engine.m_sDamagedName.IsEmpty()) {
            sound_engine.SetDamaged();
            sound_engine_underwater.SetDamaged();
        }
        bSkipIdle = true;
    } else if (sound_engine.IsDamaged()) {
        bSkipIdle = true;
    }
    if (!bSkipIdle && !bAIRule && bIdle != sound_engine.IsIdle()) {
        const bool bWasPlaying = sound_engine.IsPlaying();
        // The transition plays only if the switch took effect and the engine was already heard, so
        // a vessel starting up silently makes no such sound.
        if (sound_engine.SetIdle(bIdle) && bWasPlaying) {
            C3DSound transition;
            // A temporary copy takes over the engine's settings, so the engine sound itself keeps
            // its sample. Its near distance is cut to 60 percent: 50 becomes 30.
            transition.Assign(sound_engine);
            transition.SetSampleName(bIdle ? sound_engine.m_sIdleOnName : sound_engine.m_sIdleOffName);
            transition.SetNearDistance(0.6f * sound_engine.GetNearDistance());
            transition.PlayEffect(GetPosition(), 4105, this, 0);
        }
    }
    // Started only after sample, pitch and volume are set, so a sound does not begin with stale
    // values. This also starts again a sound that has stopped.
    for (CEngineSound* pSound : {&sound_engine, &sound_engine_underwater})
        if (!pSound->IsPlaying() && pSound->IsReady())
            pSound->Play(true);
    // Sets in early, at an average below 0.95, and so plays on top of the normal engine sound long
    // before that one changes its sample at 0.4.
    if (H < 0.95f && !sound_engine_damaged.IsPlaying() && sound_engine_damaged.IsReady())
        sound_engine_damaged.Play(true);
}

void CNavalObject::StopSounds()
{
    // The casts give the list one common pointer type, which a braced list needs in order to be
    // looped over.
    for (C3DSound* pSound : {static_cast<C3DSound*>(&sound_engine), static_cast<C3DSound*>(&sound_engine_damaged),
                             static_cast<C3DSound*>(&sound_engine_underwater), static_cast<C3DSound*>(&sound_crash),
                             static_cast<C3DSound*>(&sound_hull_creak)})
        if (pSound->IsPlaying())
            pSound->Stop();
    for (CFoamSound& record : foam_sound)
        if (record.Sound().IsPlaying())
            record.Sound().Stop();
}
