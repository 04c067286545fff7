/*
 * Builds an aircraft from its description, switches its flight state, places it in the world and
 * takes it apart on release. Loading fills the members, binds the part tree, picks the cruise
 * manual and only then makes the pilot, whose flight controller flies the aircraft from there on.
 * ApplyFlight lets the pilot steer before the controller moves the aircraft; what the pilot raised
 * meanwhile waits as bits until EmitAISignals sends it out. The flight state is kept both here and
 * in the control record, and EnterFlightState keeps the two equal.
 */
#include "aircraft/CAirPlane.h"

#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "ai/CFilter.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/MemberKey.h"
#include "edax/EdaxObjectRef.h"
#include "naval/CNavalObject.h"
#include "view/CShadowMap.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>

const char* const CAirPlane::TYPEID = WorldTypeIds::kAirPlane;

CAirPlane::CAirPlane()
{
    m_pTypeId = TYPEID;
    WorldObjectRegistry::Register(WorldObjectRegistry::kAir, this);
    m_pFilter = std::make_unique<NAI::CFilter>(this);
    m_pFilter->SetNotices(this);
}

CAirPlane::~CAirPlane()
{
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kAir, this);
    m_pFilter.reset();
    // The carrier's signals must not reach an aircraft that is gone.
    m_carrierUpdateConnection.disconnect();
    m_carrierSecondConnection.disconnect();
    DestroyManuals();
}

// ---- release ------------------------------------------------------------------

void CAirPlane::Release()
{
    // Sent first, while the parts, the pilot and the manuals still exist for whoever listens.
    signalReleaseAir.emit();
    ReleaseOwned();
    CAbstractInteractiveObject::Release();
}

void CAirPlane::CalmDestroy()
{
    ReleaseOwned();
    CAbstractInteractiveObject::Release();
}

// Only a controller pointer that leads into the pilot is cleared, because it would dangle once the
// pilot is deleted; a controller set from elsewhere stays as it is.
void CAirPlane::ReleaseOwned()
{
    // The AI reads the control record and the manuals: it goes first.
    if (m_pAI && m_pFlight == &m_pAI->Flight())
        m_pFlight = nullptr;
    m_pAI.reset();
    m_pControls.reset();
    DestroyManuals();
    // The main part goes with the children.
    m_pPartMain = nullptr;
    // The list only points at components that belong to the parts, so it is emptied together with
    // them.
    m_vecComponents.SetSize(0);
}

void CAirPlane::DestroyManuals()
{
    // Goes over the addresses of the members so that each can be nulled after its delete. That
    // makes a second call harmless, which is needed because both ReleaseOwned and the destructor
    // come here.
    for (SPlaneManual** ppManual : {&m_pLandingManual, &m_pCruiseManual, &m_pAttackManual, &m_pRetreatManual}) {
        delete *ppManual;
        *ppManual = nullptr;
    }
    // Only an alias of the cruise manual, so it is cleared and not deleted.
    m_pManual = nullptr;
}

// ---- description --------------------------------------------------------------

void CAirPlane::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    MemberField(ar, m_pPartMain, "m_pPartMain");
    MemberField(ar, static_cast<EdaxStruct&>(m_PlanePhysParams), "m_PlanePhysParams");
    MemberField(ar, m_pLandingManual, "m_pLandingManual");
    MemberField(ar, m_pCruiseManual, "m_pCruiseManual");
    MemberField(ar, m_pAttackManual, "m_pAttackManual");
    MemberField(ar, m_pRetreatManual, "m_pRetreatManual");
    MemberField(ar, static_cast<EdaxStruct&>(m_PlaneCharacteristics), "m_PlaneCharacteristics");
    MemberField(ar, m_vecWaterBoomSound, "m_vecWaterBoomSound");
    MemberField(ar, m_vecExplosionSound, "m_vecExplosionSound");
    MemberField(ar, m_fSoundNearDistance, "m_fSoundNearDistance");
    MemberField(ar, m_vcWaterBoomScale, "m_vcWaterBoomScale");
    RecordField(ar, subclass, "subclass");
}

EdaxStruct* CAirPlane::CreateItem(const StringA& sClassId)
{
    if (std::strcmp(sClassId.c_str(), "CPart") == 0)
        return new CPart();
    if (std::strcmp(sClassId.c_str(), "SPlaneManual") == 0)
        return new SPlaneManual();
    return nullptr;
}

StringA CAirPlane::FolderOf(const StringA& sPath)
{
    const char* psz = sPath.c_str();
    const char* pLast = nullptr;
    for (const char* p = psz; *p; ++p)
        if (*p == '\\' || *p == '/')
            pLast = p;
    // The added one keeps the separator: "a/b/def.xml" has its last one at index 3, so four
    // characters, "a/b/", are returned.
    return pLast ? sPath.Left(uint32_t(pLast - psz + 1)) : StringA();
}

bool CAirPlane::IsDiveBomberFolder(const StringA& sFolder)
{
    static constexpr char kName[] = "ju-87d";
    constexpr uint32_t kLength = sizeof(kName) - 1;
    const uint32_t dwLength = sFolder.GetLength();
    if (dwLength < kLength + 1)
        return false;
    // Points at the name in front of the closing separator: "planes/JU-87D/" has 14 characters, so
    // the comparison starts at index 14 - 6 - 1 = 7, the "J".
    const char* pTail = sFolder.c_str() + dwLength - kLength - 1;
    // The cast matters because tolower is undefined for negative char values, which letters
    // outside ASCII can have.
    for (uint32_t i = 0; i < kLength; ++i)
        if (std::tolower(static_cast<unsigned char>(pTail[i])) != kName[i])
            return false;
    return pTail[kLength] == '\\' || pTail[kLength] == '/';
}

// The order counts: the base call fills the members that everything below reads, and the turn
// coefficient is corrected before the pilot is made and prepares its turn table.
void CAirPlane::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    m_sFolder = FolderOf(CFileSystem::Instance().FindFile(doc.GetPath(), true));
    m_pControls = std::make_unique<SPlaneControls>();
    if (m_pPartMain) {
        m_mainPartKept.Reset(m_pPartMain);
        // As a child the main part is released with the children, which is why ReleaseOwned only
        // drops the pointer.
        AttachChild(m_pPartMain);
        m_pPartMain->BindToAircraft(*this);
    }
    m_bDiveBomber = IsDiveBomberFolder(m_sFolder);
    m_PlaneCharacteristics.CheckDivisors(doc.GetPath().c_str());
    // Its turn radius divides by the turn coefficient.
    if (!(m_PlanePhysParams.m_fTurnCoefficient > 0.0f)) {
        // The negated test brings zero, negative values and values that are not numbers here
        // alike.
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                               "Airplane '%s' has turn coefficient %g; the default %g is used", doc.GetPath().c_str(),
                               double(m_PlanePhysParams.m_fTurnCoefficient), double(SPlanePhysParams{}.m_fTurnCoefficient));
        m_PlanePhysParams.m_fTurnCoefficient = SPlanePhysParams{}.m_fTurnCoefficient;
    }
    m_pManual = m_pCruiseManual;
    // Its AI and its speed are read from the cruise manual: without one the
    // aircraft cannot fly and leaves at its first update.
    if (!m_pManual)
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                               "Airplane '%s' has no cruise manual; it is removed", doc.GetPath().c_str());
    m_pControls->m_eFlightState = FS_CONTROLLED;
    if (m_pManual) {
        m_pAI = std::make_unique<CAirplaneAI>(this);
        SetFlightController(&m_pAI->Flight());
        m_pAI->PrepareTurnTable();
    }
}

// ---- flight states ---------------------------------------------------------------

void CAirPlane::EnterFlightState(FLIGHT_STATE eState)
{
    // Only controlled flight is kinematic; in the physical and falling states the physics engine
    // moves the bodies. The parts are asked only when this changes, so going from physical to
    // falling just records the new state.
    const bool bKinematic = eState == FS_CONTROLLED;
    if (m_pPartMain && m_pPartMain->IsKinematic() != bKinematic)
        m_pPartMain->RequestKinematic(bKinematic);
    m_eFlightState = eState;
    if (m_pControls)
        m_pControls->m_eFlightState = eState;
}

// ---- placing ---------------------------------------------------------------------

bool CAirPlane::ApplyFlight(float fStep)
{
    // A network copy is moved by its snapshots alone.
    if (!m_pFlight || IsDamageLocked())
        return false;
    // Its own pilot steers first; a fall it asks for is started on the
    // main thread.
    if (m_pAI && m_pFlight == &m_pAI->Flight() && m_pAI->Step(fStep))
        return true;
    // Not reached in a step where the pilot asked for a fall. With a controller that is not the
    // pilot's own, the pilot is not stepped at all and only this call runs.
    return m_pFlight->Apply(fStep);
}

void CAirPlane::SetFlightTransform(const float4x3& mx)
{
    if (!m_pPartMain)
        return;
    const bool bKinematic = m_pPartMain->IsKinematic();
    // The speed it had along its old nose: a turned aircraft keeps it and
    // flies along its new heading from the next step on.
    float fSpeed = 0.0f;
    // Read before the pose changes, because the forward speed is measured along the old nose.
    if (m_pFlight) {
        if (bKinematic)
            m_pFlight->ReadLocalMotion();
        else
            m_pFlight->SyncWithActor();
        fSpeed = std::fabs(m_pFlight->m_fForwardSpeed);
    }
    if (m_pFlight && bKinematic) {
        // The controller takes the pose, places the tree there and reads it.
        m_pFlight->SetTransform(mx);
        m_pFlight->Sense(0.0f);
    } else {
        // The bodies are put there and the controller reads them back.
        m_pPartMain->SetTreePose(mx);
        if (m_pFlight)
            m_pFlight->SyncWithActor();
    }
    if (m_pFlight) {
        // Row 2 is the nose axis: a speed of 50 with the new nose along (1, 0, 0) becomes the
        // velocity (50, 0, 0). The local motion is then read again so that it agrees with it.
        m_pFlight->m_vcVelocity = mx.Row(2) * fSpeed;
        m_pFlight->ReadLocalMotion();
    }
    // The aircraft follows its main part; it stands there at once.
    m_mxLocal = mx;
}

void CAirPlane::SetPosition(const float3& p)
{
    // The base call comes first, since the pose handed to the part tree is taken from m_mxLocal.
    CAbstractInteractiveObject::SetPosition(p);
    SetFlightTransform(m_mxLocal);
}

void CAirPlane::SetDirection(const float3& d)
{
    CAbstractInteractiveObject::SetDirection(d);
    SetFlightTransform(m_mxLocal);
}

void CAirPlane::StopOnWater()
{
    SetFlightStateControlled();
    if (m_pControls)
        m_pControls->m_fThrust = 0.0f;
}

// ---- the vessel's catapult ---------------------------------------------------------

void CAirPlane::ResetForCatapult()
{
    SetFlightStateControlled();
}

void CAirPlane::BindToCarrier(CNavalObject* pCarrier, bool bBound)
{
    SetCarrier(pCarrier, bBound);
}

float CAirPlane::GetManualSpeed() const
{
    return m_pManual ? m_pManual->m_fSpeed : 0.0f;
}

bool CAirPlane::IsCurrentManeuverDiving() const
{
    const AirplaneAI::SManeuver* pCurrent = m_pAI ? m_pAI->GetCurrentManeuver() : nullptr;
    return pCurrent && pCurrent->IsDiveBombing();
}

void CAirPlane::SyncControlFromAI()
{
    if (m_pAI && m_pControls)
        m_pControls->m_fThrust = m_pAI->Flight().m_fThrust;
}

void CAirPlane::EmitAISignals()
{
    // The bits are taken once into a local value, and several may be set together, so each is
    // tested on its own and they go out in this fixed order.
    const uint32_t nSignals = m_pAI ? m_pAI->TakeSignals() : 0u;
    if (nSignals & CAirplaneAI::SIGNAL_FORWARD)
        signalForwardCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_TURN_TO)
        signalTurnToCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_LIFT)
        signalLiftCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_GO_TO)
        signalGoToCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_TORPEDO)
        m_signalTorpedoCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_BOMBING)
        signalBombingCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_GUNNING)
        signalGunningCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_BARREL)
        signalBarrelCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_WATER_LANDING)
        signalWaterLandingCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_DIRECT_LANDING)
        signalDirectLandingCompleted.emit();
    if (nSignals & CAirplaneAI::SIGNAL_WATER_TAKE_OFF)
        signalWaterTakeOffCompleted.emit();
    // This bit and the next are requests for sounds rather than completed maneuvers.
    if (nSignals & CAirplaneAI::START_ENGINES)
        StartEngines();
    if ((nSignals & CAirplaneAI::START_DIVE_SIREN) && m_pPartMain && !m_pPartMain->GetDiveSiren().GetName().IsEmpty())
        m_pPartMain->GetDiveSiren().Play(false);
}

void CAirPlane::StartEngines()
{
    // One start for each engine part hung on the main part.
    if (!m_pPartMain || !m_pPartMain->GetStartEnginesSound().IsReady())
        return;
    C3DSoundRnd& sound = m_pPartMain->GetStartEnginesSound();
    const float3 vcAt = m_pFlight ? m_pFlight->m_vcPosition : GetPosition();
    // Only the number of children matters: with four of them the sound moves to its next path and
    // plays four times, all at the same place.
    for (uint32_t i = 0; i < m_pPartMain->GetChildParts().GetSize(); ++i) {
        sound.TakeNextPath();
        sound.PlayEffect(vcAt, 0, nullptr, 0);
    }
}

// ---- sides, sight and damage ------------------------------------------------------

void CAirPlane::OnEnemyAlarm(CAbstractInteractiveObject& object)
{
    (void)object;
    // Listeners learn only that something was detected; the object is not passed on, and a sighted
    // torpedo raises the same signal.
    EmitEnemyDetect();
}

void CAirPlane::OnTorpedoSighted(CAbstractInteractiveObject& object)
{
    (void)object;
    EmitEnemyDetect();
}

float3 CAirPlane::GetVelocity() const
{
    float3 v;
    // The limit is on the squared length, so a body slower than about 0.32 counts as not moving
    // and the base's velocity is returned instead.
    if (m_pPartMain && m_pPartMain->GetActorVelocity(v) && LengthSq(v) >= 0.1f)
        return v;
    return CAbstractInteractiveObject::GetVelocity();
}

float CAirPlane::GetDamage() const
{
    return m_pPartMain ? m_pPartMain->GetDamage() : 0.0f;
}

void CAirPlane::SetRelation(int32_t nRelation)
{
    CAbstractInteractiveObject::SetRelation(nRelation);
    if (m_pPartMain)
        m_pPartMain->SetRelation(nRelation);
}

void CAirPlane::SetLookDistance(float fDistance, int32_t nObjectKind)
{
    if (!m_pFilter) {
        CAbstractInteractiveObject::SetLookDistance(fDistance);
        return;
    }
    NAI::SDetectParams params;
    // Near and far limits are equal, with 1 set at the near one and 0 at the far one, so a
    // distance of 800 leaves no band between them.
    params.m_fMinDetectDistance = params.m_fMaxDetectDistance = fDistance;
    params.m_fMinDetectVelocity = params.m_fMaxDetectVelocity = 0.0f;
    params.m_fPDetectRminVmin = params.m_fPDetectRminVmax = 1.0f;
    params.m_fPDetectRmaxVmin = params.m_fPDetectRmaxVmax = 0.0f;
    m_pFilter->SetLookingParams(nObjectKind, params);
}

float CAirPlane::GetMaxPhysicalSpeed() const
{
    return GetManualSpeed();
}

float CAirPlane::GetMaxLookDistance() const
{
    if (!m_pFilter)
        return 0.0f;
    const float fDistance = m_pFilter->GetMaxLookDistance();
    // Without radar a filter distance of 2000 is cut to 1200, while 900 stays 900.
    return IsRadarEnabled() ? fDistance : std::min(fDistance, kRadarlessLookDistance);
}

CAbstractInteractiveObject* CAirPlane::GetCarrier() const
{
    // Null when no carrier is held or when the held object is of another kind.
    return dynamic_cast<CAbstractInteractiveObject*>(m_pCarrier.Get());
}
