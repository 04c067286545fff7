/*
 * Breaks a vessel in two at one of its welds and runs the final explosion of a vessel that blows
 * up. FindDivisionWeld turns a hit point into a weld index, and DivideAtWeld takes such an index,
 * checks it, and moves hull parts, components, emitters and crew into two new CNavalObject halves.
 * The checks come before any change, so a false return leaves the vessel whole. Part indices are
 * renumbered on the way, because each half counts its own hull parts from zero. The explosion code
 * is separate: ExplodeNow sounds the blast, creates the explosion, throws the stubs and releases
 * the swarms.
 */
#include "naval/CNavalObject.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "naval/CNavalComponent.h"
#include "naval/NavalServices.h"
#include "physics/BuoyancyMesh.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "world/CStubObject.h"
#include "world/ScriptObjectSignals.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "soundscene/C3DSoundRnd.h"
#include "soundscene/CNavalSoundsPresetManager.h"
#include "view/CParticleEmitter.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace navaldivision {

constexpr const char* kDivisionLog = "OBJECTS\\NAVAL\\NavalObject";
constexpr uint32_t kMaxBubbleParts = 31;
// How far from a hit a weld may lie and still break.
constexpr float kWeldSearchRadius = 15.0f;
// The final explosion's object sides with nobody.
constexpr int32_t kNeutral = 2;

// The hull parts a union spans: its first and last listed index.
struct PartRange {
    // Borrowed from the vessel's hull_union list, so that list has to stay unchanged for as long
    // as the range is in use.
    const NavalHullUnion* pUnion = nullptr;
    uint32_t dwFirst = 0;
    uint32_t dwLast = 0;
    // Only the two ends are compared, so a union listing parts 0 and 3 also holds 1 and 2.
    bool Holds(uint32_t dwPart) const noexcept { return dwPart >= dwFirst && dwPart <= dwLast; }
    bool HoldsAll(const NavalHullUnion& u) const noexcept
    {
        for (uint32_t dwPart : u.part)
            if (!Holds(dwPart))
                return false;
        return true;
    }
};

// The union must list at least one part, since the head and tail are read unchecked; ChooseUnion
// returns no union without parts. The list must also run in ascending order for the range to cover
// it.
PartRange RangeOf(const NavalHullUnion& u)
{
    PartRange range;
    range.pUnion = &u;
    range.dwFirst = u.part.GetHead()->value;
    range.dwLast = u.part.GetTail()->value;
    return range;
}

// A half's union: the first starting at the part with that many parts,
// failing that the last starting there, failing that the first union.
const NavalHullUnion* ChooseUnion(const LIST<NavalHullUnion>& unions, uint32_t dwStart, uint32_t dwCount)
{
    const NavalHullUnion* pLastStarting = nullptr;
    for (const NavalHullUnion& u : unions) {
        if (u.part.IsEmpty() || u.part.GetHead()->value != dwStart)
            continue;
        // With unions {0}, {0,1,2} and {0,1}, a start of 0 and a count of 3 picks the second one.
        // A count of 5 matches none, so the last one starting at 0, {0,1}, is taken.
        if (u.part.GetSize() == dwCount)
            return &u;
        pLastStarting = &u;
    }
    if (pLastStarting)
        return pLastStarting;
    return unions.IsEmpty() || unions.GetHead()->value.part.IsEmpty() ? nullptr : &unions.GetHead()->value;
}

// Dividing by 32767 maps a raw value of 0 to 0.0 and one of 32767 to 1.0, so both ends can occur.
float Random01()
{
    return static_cast<float>(os::Random::Next()) / 32767.0f;
}

} // namespace navaldivision

// One table shared by all vessels, built on first use. The key is a bare pointer used for look-up,
// so an entry does not tell whether that vessel still exists.
std::map<const CAbstract3DObject*, CNavalObject::DividedPair>& CNavalObject::DividedVessels()
{
    static std::map<const CAbstract3DObject*, DividedPair> s_table;
    return s_table;
}

int32_t CNavalObject::FindDivisionWeld(const float3& vcPoint) const
{
    // The value -1 stands for no break: dividing is off, there are no welds, a union has no
    // physics model, or no weld is near enough.
    if (!m_bDividingEnabled || weld.IsEmpty())
        return -1;
    // Each half floats on a body of its own: without every union's model
    // the vessel cannot break.
    for (const HullUnion& u : hull_union)
        if (u.phys_model.IsEmpty())
            return -1;
    // A weld's distance is how far aft of the vessel's origin it lies.
    const float z = PointToLocal(vcPoint).z;
    int32_t nBest = -1;
    float fBest = navaldivision::kWeldSearchRadius;
    int32_t nIndex = 0;
    for (const Weld& w : weld) {
        // The distance counts aft and local z counts forward, so their sum is zero right at the
        // weld. A weld at 20 and a hit at z = -22 are 2 apart.
        const float fOff = std::fabs(w.distance + z);
        // The strict comparison leaves out a weld exactly 15 away, and of two equally near welds
        // it keeps the one listed first.
        if (fOff < fBest) {
            nBest = nIndex;
            fBest = fOff;
        }
        ++nIndex;
    }
    return nBest;
}

// Weld a lies between hull parts a and a + 1. The method fills both new vessels before they join
// the scene, and it reports true only once the division is complete.
bool CNavalObject::DivideAtWeld(uint32_t a)
{
    using namespace navaldivision;
    if (m_bNetworkCopy || a >= weld.GetSize() || hull_union.IsEmpty())
        return false;
    const uint32_t N = hull_part.GetSize();
    // With 6 hull parts and a = 2, the first half wants a union from part 0 with 3 parts, and the
    // second one from part 3 with 6 - 3 = 3. The second count uses the size of the union really
    // found, and the test on N keeps the unsigned subtraction from wrapping.
    const NavalHullUnion* pFirstUnion = ChooseUnion(hull_union, 0, a + 1);
    const uint32_t F = pFirstUnion ? pFirstUnion->part.GetSize() : 0;
    const NavalHullUnion* pSecondUnion = ChooseUnion(hull_union, a + 1, N > F ? N - F : 0);
    if (!pFirstUnion || !pSecondUnion) {
        Logger::Instance().Log(Logger::Warning, kDivisionLog, __LINE__,
                               "'%s' has no hull unions to break into at weld %u; it sinks whole", m_sName.c_str(), a);
        return false;
    }
    const PartRange first = RangeOf(*pFirstUnion);
    const PartRange second = RangeOf(*pSecondUnion);
    // The fall-back unions may cover the same hull parts: two halves cannot
    // share a part.
    if (pFirstUnion == pSecondUnion || first.dwLast >= N || second.dwLast >= N ||
        !(first.dwLast < second.dwFirst || second.dwLast < first.dwFirst)) {
        Logger::Instance().Log(Logger::Warning, kDivisionLog, __LINE__,
                               "Hull unions of '%s' overlap at weld %u; it sinks whole", m_sName.c_str(), a);
        return false;
    }

    // Gear that breaks off is lost.
    for (auto* pNode = m_vecComponent.GetHead(); pNode;) {
        // The next node is read first because Erase removes the current one from the list.
        auto* pNext = pNode->pNext;
        if (pNode->value && pNode->value->BreaksOffOnDivision()) {
            CNavalComponent* pLost = pNode->value;
            m_vecComponent.Erase(pNode);
            pLost->Release();
        }
        pNode = pNext;
    }
    CollectSubObjects();

    CNavalObject* halves[2] = {new CNavalObject(), new CNavalObject()};
    const PartRange ranges[2] = {first, second};
    // The weld's effects hang on the hull part objects, so this has to come before the loop below,
    // which clears those pointers in the vessel's own records.
    BreakWeld(weld.At(a));

    for (int h = 0; h < 2; ++h) {
        CNavalObject& half = *halves[h];
        for (uint32_t i = ranges[h].dwFirst; i <= ranges[h].dwLast; ++i) {
            HullPart& part = hull_part.At(i);
            if (part.m_pObject)
                half.AttachChild(part.m_pObject);
            // The record is copied while its pointers are still set. Clearing them afterwards
            // leaves the half as the one that refers to the objects.
            half.hull_part.AddTail(part);
            part.m_pObject = nullptr;
            part.m_pLocations = nullptr;
        }
        half.ammo_source = ammo_source;
        half.m_ammoSources = m_ammoSources;
    }
    // The vessel's debris goes down with its first half, which releases it
    // once as the whole vessel would have when it sank.
    halves[0]->swarm = swarm;
    halves[0]->m_fSwarmDelay = m_fSwarmDelay;
    for (const HullUnion& u : hull_union) {
        if (&u == pFirstUnion || &u == pSecondUnion || u.part.IsEmpty())
            continue;
        // The unions not chosen follow the half that covers all of their parts, and a union that
        // spans the break goes to neither.
        if (first.HoldsAll(u)) {
            halves[0]->hull_union.AddTail(u);
        } else if (second.HoldsAll(u)) {
            HullUnion copy = u;
            copy.part.Clear();
            // If the second half starts at part 3, a union of parts 4 and 5 becomes one of parts 1
            // and 2 there.
            for (uint32_t dwPart : u.part)
                copy.part.AddTail(dwPart - second.dwFirst);
            halves[1]->hull_union.AddTail(copy);
        }
    }

    CPhysActor* pHull = GetHullActor();
    // Mass, centre of mass and velocity are read once from the undivided hull. A vessel without a
    // hull actor falls back on its initial values.
    const float fHullMass = pHull ? pHull->GetMass() : initial_mass;
    const float3 vcHullCOM = pHull ? pHull->GetCMassLocalPosition() : m_vcInitialCOM;
    const float3 vcVelocity = GetVelocity();
    for (int h = 0; h < 2; ++h) {
        CNavalObject& half = *halves[h];
        const NavalHullUnion& u = *ranges[h].pUnion;
        if (!u.m_sModelPath.IsEmpty())
            half.m_physModel->Load(u.m_sModelPath, true);
        CPhysActor* pHalfHull = half.GetHullActor();
        if (pHalfHull) {
            GiveHalfBuoyancy(*pHalfHull);
            // Each half receives the full hull mass and not a share of it. The initial values are
            // then read back from the actor, so they match what it really holds.
            pHalfHull->SetMass(fHullMass, false);
            pHalfHull->SetCMassOffsetLocalPosition(vcHullCOM);
            half.initial_mass = pHalfHull->GetMass();
            half.m_vcInitialCOM = pHalfHull->GetCMassLocalPosition();
        }
        // Their hull parts' bubbles stay off: the halves have their own.
        half.m_bDeathBubbles = true;
        half.m_massOffsetSpeed = fHullMass * 0.04f;
        half.max_mass_offset = fHullMass * 10.0f;
        // The two halves get opposite signs along z, so their focus drifts in opposite directions,
        // limited to 3 either way by the offsets below.
        half.m_focusOffsetSpeed = float3{0.0f, -0.05f, h == 0 ? -0.2f : 0.2f};
        half.max_focus_offset = float3{0.0f, -0.5f, 3.0f};
        half.min_focus_offset = float3{0.0f, -0.5f, -3.0f};
        half.SetRelation(m_relation);
        half.SetObjectType(m_objectType);
        half.SetNoMissionStats();
        half.m_sName = m_sName + (h == 0 ? "-L" : "-R");
        half.bubble_emy = bubble_emy;
        half.other_sounds_preset = other_sounds_preset;
        half.m_bWreckHalf = true;
        half.SetBoundingRadius(m_fBoundingRadius);
        half.SetLocalMatrix(m_mxLocal);
        if (pHalfHull) {
            // Both halves start at the vessel's own world pose, so their parts appear where they
            // stood before the break.
            pHalfHull->SetGlobalPose(GetWorldMatrix());
            if (!pHalfHull->IsImmovable())
                pHalfHull->SetLinearVelocity(vcVelocity + float3{0.0f, 0.0f, h == 0 ? 2.5f : -2.5f});
        }
    }
    if (auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager)) {
        std::vector<uint32_t> parts[2];
        for (int h = 0; h < 2; ++h)
            for (uint32_t i = ranges[h].dwFirst; i <= ranges[h].dwLast; ++i)
                parts[h].push_back(i);
        // A weld lies `distance` aft of the vessel's origin.
        const INavalCrewDuties::HalfCrews crews =
            pCrew->SplitBetween(*halves[0], parts[0], *halves[1], parts[1], -weld.At(a).distance);
        halves[0]->m_pCrewManager = crews.pFirst;
        halves[1]->m_pCrewManager = crews.pSecond;
    }

    // A component goes to the half whose range holds its hull part, with its index counted from
    // that range's start: part 4 becomes part 1 in a half starting at 3. A component whose part
    // lies in neither range is released.
    for (CNavalComponent* pComponent : m_vecComponent) {
        if (!pComponent)
            continue;
        const uint32_t dwPart = pComponent->GetHullPart();
        const int h = first.Holds(dwPart) ? 0 : second.Holds(dwPart) ? 1 : -1;
        if (h < 0) {
            pComponent->Release();
            continue;
        }
        halves[h]->m_vecComponent.AddTail(pComponent);
        pComponent->SetOwner(halves[h], dwPart - ranges[h].dwFirst);
    }
    // The components now belong to the halves or have been released, so the list is emptied
    // without releasing anything again.
    m_vecComponent.Clear();
    m_subObjects.SetSize(0);
    for (ExhaustEmitter& e : exhaust_emitter) {
        // Emitters and foam locators are sorted by the weld index and not by the two ranges, so
        // none of them is dropped.
        const int h = e.hull_part <= a ? 0 : 1;
        ExhaustEmitter moved = e;
        if (h == 1)
            moved.hull_part = e.hull_part - second.dwFirst;
        halves[h]->exhaust_emitter.AddTail(moved);
    }
    exhaust_emitter.Clear();
    for (FoamLocator& loc : foam_locator) {
        FoamLocator moved = loc;
        if (loc.hull_part > a)
            moved.hull_part = loc.hull_part - second.dwFirst;
        halves[loc.hull_part <= a ? 0 : 1]->foam_locator.AddTail(moved);
    }
    for (FoamEmitter& e : foam_emitter) {
        FoamEmitter moved = e;
        if (e.hull_part > a)
            moved.hull_part = e.hull_part - second.dwFirst;
        halves[e.hull_part <= a ? 0 : 1]->foam_emitter.AddTail(moved);
    }
    foam_emitter.Clear();
    // These sounds hang on hull parts that now belong to the halves, so each is detached before
    // its record is cleared.
    for (CFoamSound& sound : foam_sound)
        sound.Sound().DetachFromParent();
    foam_sound.Clear();

    CAbstract3DObject* pParent = GetParent();
    for (int h = 0; h < 2; ++h) {
        CNavalObject& half = *halves[h];
        // The links are resolved only now because they are looked up in the part, component and
        // emitter lists filled above.
        half.ResolveHalfLinks();
        // With dividing off, FindDivisionWeld returns -1 for a half, so a wreck does not break a
        // second time.
        half.m_bDividingEnabled = false;
        if (pParent)
            pParent->AttachChild(&half);
        half.SetSpeed(0.0f);
        half.SetDead(true);
        half.StartDivisionBubbles();
    }
    // Listeners run before the table entry below exists, so they have to take the halves from the
    // signal's arguments.
    ScriptObjectSignals::Get().Emit(signalDivided, halves[0], halves[1]);
    DividedVessels()[this] = DividedPair{ObjectPtr(halves[0]), ObjectPtr(halves[1])};
    for (int h = 0; h < 2; ++h)
        halves[h]->MakeFoamSpots(ranges[h].pUnion->foam_spot);
    return true;
}

// Plays the weld's break animations, starts its particle effects and hands its gags to the hull
// parts. Entries whose part cannot be found are passed over.
void CNavalObject::BreakWeld(Weld& w)
{
    const float fNow = CurrentFrame().fGameTime;
    for (const Weld::BreakAni& ani : w.break_ani) {
        auto* pPart = dynamic_cast<CGameObject*>(GetHullPartObject(ani.part));
        if (!pPart || ani.ani.IsEmpty())
            continue;
        PlayAnimationDesc desc;
        desc.fStart = fNow;
        desc.pszName = ani.ani.c_str();
        pPart->PlayAnimation(desc);
    }
    for (const Weld::ParticleEffect& effect : w.particle_effect) {
        CAbstract3DObject* pPart = GetHullPartObject(effect.part);
        // The emitter is made only when the part exists, so none is created without a place to
        // hang.
        CParticleEmitter* pEmitter = pPart ? MakeEmitter(effect.emitter) : nullptr;
        if (!pEmitter)
            continue;
        AttachToHullPartObject(pPart, *pEmitter, effect.locator);
        // A period count of 0 in the weld's data means that the effect runs without end.
        pEmitter->Start(fNow, effect.periods == 0 ? CParticleEmitter::kEndless : effect.periods, false);
    }
    // The gags now belong to their hull parts.
    for (Weld::Gag& gag : w.gag)
        if (gag.m_pObject && AttachToHullPartObject(GetHullPartObject(gag.part), *gag.m_pObject, gag.locator))
            gag.m_pObject = nullptr;
}

// Runs on the undivided vessel and reads its hull and model, so it has to be called while these
// are still in place.
void CNavalObject::GiveHalfBuoyancy(CPhysActor& halfHull) const
{
    const CPhysActor* pHull = GetHullActor();
    const BuoyancyMesh* pSource = pHull ? pHull->GetBuoyancyMesh() : nullptr;
    // Without a hull to copy the half floats on its shapes, as the vessel did.
    halfHull.SetBuoyancySolveFlags(CPhysActor::PerShape);
    if (!pSource)
        return;
    auto* pMesh = new BuoyancyMesh(&halfHull);
    const bool bBuilt = pSource->m_pSourceMesh ? pMesh->Build(*pSource->m_pSourceMesh)
                                               : pMesh->LoadFromFile(pSource->m_sName);
    if (!bBuilt) {
        // The actor has not been given the mesh yet, so it is deleted here when building fails.
        delete pMesh;
        return;
    }
    const CPhysModel& model = *m_physModel;
    // A coefficient of -1 marks one that was not set and counts as 0. The water height factor is
    // limited to 0..1, so 1.5 becomes 1.
    pMesh->ApplyCoefficients(model.m_fPressureCoef == -1.0f ? 0.0f : model.m_fPressureCoef,
                             model.m_fFrictionCoef == -1.0f ? 0.0f : model.m_fFrictionCoef,
                             model.m_fViscosityFact == -1.0f ? 0.0f : model.m_fViscosityFact,
                             std::clamp(model.m_fWaterHeightMul, 0.0f, 1.0f));
    halfHull.SetBuoyancyMesh(pMesh);
    halfHull.SetBuoyancySolveFlags(CPhysActor::Hull);
}

// The order matters: foam emitters look for locators that already have their part object, and the
// hull box sets the visibility radius of emitters that must exist by then. Emitters that came over
// with the records are kept and not made again.
void CNavalObject::ResolveHalfLinks()
{
    CollectSubObjects();
    BindExhaustEmitters();
    BindFoamLocators();
    BindFoamEmitters();
    ComputeHullBox();
}

void CNavalObject::StartDivisionBubbles()
{
    const float fNow = CurrentFrame().fGameTime;
    uint32_t dwParts = 0;
    for (HullPart& part : hull_part) {
        // Parts without a mesh count towards the limit too, so parts beyond the 31st get no
        // bubbles even if earlier ones were skipped.
        if (++dwParts > navaldivision::kMaxBubbleParts)
            break;
        auto* pPart = dynamic_cast<CGameObject*>(part.m_pObject);
        const CSceneObject* pMesh = pPart ? pPart->GetMesh() : nullptr;
        if (!pMesh)
            continue;
        for (uint32_t n = 0; n < pMesh->GetNodeCount(); ++n) {
            CParticleEmitter* pEmitter = MakeEmitter(bubble_emy);
            // The same effect serves each node, so one failure ends the whole job instead of being
            // repeated for the rest.
            if (!pEmitter)
                return;
            pPart->AttachChildToLocatorId(pEmitter, static_cast<int>(n));
            pEmitter->Start(fNow, CParticleEmitter::kEndless, false);
        }
    }
}

// ---- The final explosion -----------------------------------------------------

void CNavalObject::ExplodeNow()
{
    using namespace navaldivision;
    const bool bKamikaze = IsKamikaze();
    float3 vcAt = GetPosition();
    // A kamikaze's blast is moved forward by half the bounding radius: with a radius of 60 it goes
    // off 30 ahead of the vessel's position.
    if (bKamikaze)
        vcAt = vcAt + GetDirection() * (m_fBoundingRadius * 0.5f);
    PlayExplosionSound(vcAt);
    CRootObject* pRoot = CRootObject::Current();
    // A power of 100 or less, or no effect name, gives no blast and no effect. The sound, the
    // stubs and the swarms follow regardless.
    if (m_fDestroyExplosionPower > 100.0f && !autoexplosion.IsEmpty() && pRoot) {
        if (CAbstractInteractiveObject* pBlast = pRoot->CreateExplosion(vcAt, m_fDestroyExplosionPower, 0))
            pBlast->SetRelation(kNeutral);
        if (CParticleEmitter* pEffect = MakeEmitter(autoexplosion)) {
            pEffect->SetLocalMatrix(GetWorldMatrix());
            pEffect->Start(CurrentFrame().fGameTime, 1, false);
            pRoot->AttachChild(pEffect);
        }
    }
    ThrowStubs();
    m_bNowExplode = 0;
    SpawnSwarms(vcAt, false);
}

void CNavalObject::ThrowStubs()
{
    // The stubs leave with the vessel's matrix, each at its own speed and spin.
    for (CStubObject* pStub : m_stubObjects) {
        // The speed lies between 20 and 40, and each spin component between -1 and 1.
        const float fSpeed = 20.0f + 20.0f * navaldivision::Random01();
        const float3 vcSpin{2.0f * navaldivision::Random01() - 1.0f, 2.0f * navaldivision::Random01() - 1.0f,
                            2.0f * navaldivision::Random01() - 1.0f};
        pStub->Launch(GetLocalMatrix(), fSpeed, vcSpin);
    }
    // Emptied so that a later call does not launch the same stubs again.
    m_stubObjects.Clear();
}

void CNavalObject::PlayExplosionSound(const float3& vcPosition)
{
    const NAVAL_SOUNDS* pPreset = GetOtherSoundsPreset();
    if (pPreset && pPreset->explode_sound && pPreset->explode_sound->IsReady())
        pPreset->explode_sound->PlayEffect(vcPosition, 0x4000, nullptr, 0);
}

void CNavalObject::PlayExplosionAndLifeBelts(const float3& vcPosition, float fRadius)
{
    PlayExplosionSound(vcPosition);
    for (CNavalComponent* pComponent : m_vecComponent) {
        if (!pComponent || !pComponent->IsTornOffByBlast())
            continue;
        const StringA& sLocator = pComponent->GetLocator();
        // Only locators beginning with "lb_" in upper or lower case count, so "LB_02" qualifies.
        // The length test comes first so that Left(3) has three characters to take.
        if (sLocator.GetLength() < 3 || sLocator.Left(3).CompareNoCase("lb_") != 0)
            continue;
        float3 vcLocator{};
        // Squared lengths are compared, which saves a root: a radius of 10 accepts squared
        // distances up to 100. A component whose locator cannot be found is left alone.
        if (GetLocatorPosition(pComponent->GetHullPart(), sLocator, vcLocator) &&
            LengthSq(vcLocator - vcPosition) <= fRadius * fRadius)
            pComponent->TakeDamage(100.0f, vcLocator);
    }
}
