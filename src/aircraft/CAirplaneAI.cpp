// The AI's pool and stack, its frame, its safety checks and its orders.
#include "aircraft/CAirplaneAI.h"

#include "aircraft/AirplaneAIAerobatics.h"
#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/AirplaneAIBombing.h"
#include "aircraft/AirplaneAIGunAttack.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/AirplaneAITorpedo.h"
#include "aircraft/AirplaneAIWater.h"
#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"

using namespace AirplaneAI;

namespace {

// A value not above 0 takes the default.
// The pool's maneuver of that id when it is of that kind.
template <class T>
T* PoolKind(const CAirplaneAI& ai, int32_t nId)
{
    return dynamic_cast<T*>(ai.FindManeuver(nId));
}

} // namespace

CAirplaneAI::CAirplaneAI(CAirPlane* pAirPlane) : m_pAirPlane(pAirPlane), m_Flight(pAirPlane)
{
    m_Flight.m_fWobbleTimer = 0.0f;
    m_Flight.m_fWobblePeriod = 0.0f;
    m_Own = std::make_unique<SOwnRecords>();
    m_Own->manual.ApplyAfterLoadDefaults();
    m_pManual = &m_Own->manual;
    m_pPhys = &m_Own->phys;
    m_pCharacteristics = &m_Own->characteristics;
    m_pControls = &m_Own->controls;
    if (pAirPlane) {
        // An aircraft without a cruise manual leaves at its first update;
        // until then its AI flies by the defaults.
        if (pAirPlane->GetManual())
            m_pManual = pAirPlane->GetManual();
        m_pPhys = &pAirPlane->GetPhysParams();
        m_pCharacteristics = &pAirPlane->GetCharacteristics();
        if (pAirPlane->GetControls())
            m_pControls = pAirPlane->GetControls();
    }
    // Pushes inside a physics step never grow the stack.
    m_vecStack.Reserve(SManeuver::COUNT * 2);
    m_vecPool.Reserve(SManeuver::COUNT);
    CreateManeuvers();
}

CAirplaneAI::~CAirplaneAI()
{
    // Last to first, without finishing the active ones.
    for (uint32_t i = m_vecPool.GetSize(); i-- > 0;)
        delete m_vecPool[i];
}

FLIGHT_STATE CAirplaneAI::GetFlightState() const noexcept
{
    return m_pAirPlane ? m_pAirPlane->GetFlightState() : m_pControls->m_eFlightState;
}

void CAirplaneAI::SetAttackTarget(CAbstractInteractiveObject* pTarget)
{
    m_pAttackTarget.Reset(pTarget);
}

CAbstractInteractiveObject* CAirplaneAI::GetAttackTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pAttackTarget.Get());
}

bool CAirplaneAI::IsDiveBomber() const noexcept
{
    return m_pAirPlane ? m_pAirPlane->IsDiveBomber() : m_Own->bDiveBomber;
}

// ---- pool and stack ---------------------------------------------------------------

void CAirplaneAI::CreateManeuvers()
{
    AddManeuver(std::make_unique<STurn>(this));
    AddManeuver(std::make_unique<SLift>(this));
    AddManeuver(std::make_unique<SBarrel>(this));
    AddManeuver(std::make_unique<SLoop>(this));
    AddManeuver(std::make_unique<SCombatTurn>(this));
    AddManeuver(std::make_unique<SSetCourse>(this));
    AddManeuver(std::make_unique<SOrderAwaiting>(this));
    AddManeuver(std::make_unique<SOrderAwaitingOnWater>(this));
    AddManeuver(std::make_unique<SIdle>(this));
    AddManeuver(std::make_unique<SForward>(this));
    AddManeuver(std::make_unique<STurnTo>(this));
    AddManeuver(std::make_unique<SGoTo>(this));
    AddManeuver(std::make_unique<SGoToLanding>(this));
    AddManeuver(std::make_unique<SGoTo2>(this));
    AddManeuver(std::make_unique<SGroundFiring>(this));
    AddManeuver(std::make_unique<SBombing>(this));
    // The target run joins the pool before the point run.
    AddManeuver(std::make_unique<SBombingTarget>(this));
    AddManeuver(std::make_unique<SBombingPoint>(this));
    AddManeuver(std::make_unique<STopMastBombing>(this));
    AddManeuver(std::make_unique<SAttack>(this));
    AddManeuver(std::make_unique<SJunkersBombing>(this));
    AddManeuver(std::make_unique<SGoToTarget>(this));
    AddManeuver(std::make_unique<SGoToWater>(this));
    AddManeuver(std::make_unique<SWaterLanding>(this));
    AddManeuver(std::make_unique<SWaterTakeOff>(this));
    AddManeuver(std::make_unique<SCrashWaterLanding>(this));
    AddManeuver(std::make_unique<SPatrol>(this));
    AddManeuver(std::make_unique<SPatrolPoints>(this));
    AddManeuver(std::make_unique<STorpeding>(this));
    AddManeuver(std::make_unique<STorpeding2>(this));
    AddManeuver(std::make_unique<SFastTorpeding>(this));
    AddManeuver(std::make_unique<SDemonstrator>(this));
    PushManeuver(GetManeuver(SManeuver::IDLE));
}

void CAirplaneAI::AddManeuver(std::unique_ptr<SManeuver> pManeuver)
{
    if (!pManeuver)
        return;
    pManeuver->m_pAI = this;
    m_vecPool.Add(pManeuver.release());
}

SManeuver* CAirplaneAI::FindManeuver(int32_t nId) const
{
    for (uint32_t i = m_vecPool.GetSize(); i-- > 0;)
        if (m_vecPool[i]->m_nId == nId)
            return m_vecPool[i];
    return nullptr;
}

SManeuver* CAirplaneAI::GetManeuver(int32_t nId) const
{
    if (SManeuver* p = FindManeuver(nId))
        return p;
    return m_vecPool.IsEmpty() ? nullptr : m_vecPool[0];
}

SManeuver* CAirplaneAI::GetCurrentManeuver() const
{
    return m_vecStack.IsEmpty() ? nullptr : m_vecStack[m_vecStack.GetSize() - 1];
}

void CAirplaneAI::PushManeuver(SManeuver* pManeuver)
{
    if (!pManeuver)
        return;
    m_vecStack.Add(pManeuver);
    pManeuver->Start();
}

void CAirplaneAI::PopManeuver()
{
    if (m_vecStack.IsEmpty())
        return;
    if (SManeuver* pTop = GetCurrentManeuver())
        pTop->Finish();
    m_vecStack.RemoveAt(m_vecStack.GetSize() - 1);
}

void CAirplaneAI::ClearManeuvers()
{
    while (!m_vecStack.IsEmpty())
        PopManeuver();
}

void CAirplaneAI::PrepareTurnTable()
{
    if (SManeuver* pTurn = FindManeuver(SManeuver::TURN))
        pTurn->BuildTurnTable();
}

// ---- the frame ---------------------------------------------------------------------

bool CAirplaneAI::Step(float fStep)
{
    const FLIGHT_STATE eState = GetFlightState();
    if (eState == FS_FALLING)
        return false;
    if (eState == FS_CONTROLLED)
        m_Flight.Sense(fStep);
    else
        m_Flight.SyncWithActor();
    if (SManeuver* pTop = GetCurrentManeuver()) {
        pTop->Step();
        // Only the maneuver on top after the step is popped, at most once:
        // one that pushed a sub-maneuver stays.
        SManeuver* pAfter = GetCurrentManeuver();
        if (pAfter && pAfter->m_bFinished)
            PopManeuver();
    } else {
        ClearManeuvers();
        if (auto* pForward = PoolKind<SForward>(*this, SManeuver::FORWARD)) {
            pForward->Set(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
            PushManeuver(pForward);
        }
    }
    FireOnCourse();
    const bool bFall = CheckSafety();
    if (m_pControls) {
        const float3& c = m_Flight.m_vcControl;
        m_pControls->m_fElevator = (1.0f - c.x) * 0.5f;
        m_pControls->m_fRudder = (1.0f - c.y) * 0.5f;
        m_pControls->m_fAileron = (1.0f - c.z) * 0.5f;
    }
    return bFall;
}

bool CAirplaneAI::CheckSafety()
{
    bool bFall = false;
    // A path holds its own height; its altitude reads 0 and says nothing.
    if (GetFlightState() == FS_CONTROLLED && m_Flight.m_bFreeFlight &&
        m_Flight.m_fAltitude < PhysParams().m_fCriticalHight) {
        bFall = true;
        // Without an aircraft the record itself says it falls.
        if (!m_pAirPlane)
            m_pControls->m_eFlightState = FS_FALLING;
    }
    if (m_bAltitudeGuard && m_Flight.m_bFreeFlight && m_Flight.m_vcPosition.y < Manual().m_fMinHeight) {
        SManeuver* pTop = GetCurrentManeuver();
        if (pTop && pTop->m_nId == SManeuver::LIFT)
            PopManeuver();
        PushLift(Manual().m_fCruiseHeight);
    }
    return bFall;
}

void CAirplaneAI::PushLift(float fHeight)
{
    if (auto* pLift = PoolKind<SLift>(*this, SManeuver::LIFT)) {
        pLift->Set(fHeight, Manual().m_fDefHeightPrecision, 10000.0f);
        PushManeuver(pLift);
    }
}

// ---- orders ------------------------------------------------------------------------

SManeuver* CAirplaneAI::Prepare(int32_t nId, bool bClear)
{
    if (bClear)
        ClearManeuvers();
    // A kind that has not joined the pool takes no order.
    return FindManeuver(nId);
}

void CAirplaneAI::OrderAwaiting()
{
    PushManeuver(Prepare(SManeuver::ORDER_AWAITING, true));
}

void CAirplaneAI::OrderAwaitingOnWater()
{
    PushManeuver(Prepare(SManeuver::ORDER_AWAITING_ON_WATER, true));
}

void CAirplaneAI::GoToWater(const float2& vcPoint, bool bStopAtPoint)
{
    SManeuver* p = Prepare(SManeuver::GO_TO_WATER, true);
    if (auto* pTaxi = dynamic_cast<SGoToWater*>(p))
        pTaxi->Set(vcPoint, bStopAtPoint);
    PushManeuver(p);
}

void CAirplaneAI::WaterLanding(const float3& vcPoint, const float3& vcDirection)
{
    SManeuver* p = Prepare(SManeuver::WATER_LANDING, true);
    if (auto* pLanding = dynamic_cast<SWaterLanding*>(p))
        pLanding->Set(vcPoint, vcDirection);
    PushManeuver(p);
}

void CAirplaneAI::Lift(float fHeight, float fPrecision, float fTime, bool bClear)
{
    Prepare(SManeuver::LIFT, bClear);
    auto* p = PoolKind<SLift>(*this, SManeuver::LIFT);
    if (!p)
        return;
    p->Set(fHeight, fPrecision, fTime);
    PushManeuver(p);
}

void CAirplaneAI::Forward(float fDistance, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision,
                          bool bClear)
{
    Prepare(SManeuver::FORWARD, bClear);
    auto* p = PoolKind<SForward>(*this, SManeuver::FORWARD);
    if (!p)
        return;
    p->Set(fDistance, fMinHeight, fMaxHeight, fTime, fAzimuthPrecision);
    PushManeuver(p);
}

void CAirplaneAI::TurnTo(const float2& vcPoint, float fMinHeight, float fMaxHeight, float fTime,
                         float fAzimuthPrecision, bool bClear)
{
    Prepare(SManeuver::TURN_TO, bClear);
    auto* p = PoolKind<STurnTo>(*this, SManeuver::TURN_TO);
    if (!p)
        return;
    p->Set(vcPoint, fMinHeight, fMaxHeight, fTime, fAzimuthPrecision);
    PushManeuver(p);
}

void CAirplaneAI::SetCourse(bool bClear, const float3& vcDirection, const float3& vcPoint)
{
    Prepare(SManeuver::SET_COURSE, bClear);
    auto* p = PoolKind<SSetCourse>(*this, SManeuver::SET_COURSE);
    if (!p)
        return;
    p->Set(vcDirection, vcPoint, 0.025f, 10.0f);
    PushManeuver(p);
}

void CAirplaneAI::GoTo(bool bClear, const float3& vcDestination, const float3& vcArrival)
{
    Prepare(SManeuver::GO_TO, bClear);
    auto* p = PoolKind<SGoTo>(*this, SManeuver::GO_TO);
    if (!p)
        return;
    p->Set(vcDestination, vcArrival, 0.0f);
    PushManeuver(p);
}

void CAirplaneAI::GoToPoint(const float2& vcPoint, float fRadius, float fMinHeight, float fMaxHeight, float fTime,
                            float fStraightDistance, float fAzimuthPrecision, bool bClear)
{
    Prepare(SManeuver::GO_TO_2, bClear);
    auto* p = PoolKind<SGoTo2>(*this, SManeuver::GO_TO_2);
    if (!p)
        return;
    p->Set(vcPoint, fRadius, fMinHeight, fMaxHeight, fTime, fStraightDistance, fAzimuthPrecision);
    PushManeuver(p);
}

void CAirplaneAI::GoToTarget(CAbstractInteractiveObject* pTarget, float fArrivalDistance)
{
    auto* p = PoolKind<SGoToTarget>(*this, SManeuver::GO_TO_TARGET);
    if (!p)
        return;
    p->m_pTarget.Reset(pTarget);
    p->m_fArrivalDistance = fArrivalDistance;
    p->m_vcFixedPoint = {};
    PushManeuver(p);
}

void CAirplaneAI::Patrol(const float3& vcCentre)
{
    Prepare(SManeuver::PATROL, true);
    auto* p = PoolKind<SPatrol>(*this, SManeuver::PATROL);
    if (!p)
        return;
    p->m_vcCentre = vcCentre;
    PushManeuver(p);
}

void CAirplaneAI::BombingTarget(CAbstractInteractiveObject* pTarget, bool bClear)
{
    if (IsDiveBomber()) {
        JunkersBombing(pTarget, bClear);
        return;
    }
    SManeuver* p = Prepare(SManeuver::BOMBING_TARGET, bClear);
    if (auto* pBombing = dynamic_cast<SBombingTarget*>(p))
        pBombing->Set(pTarget, 0);
    PushManeuver(p);
}

void CAirplaneAI::SharpBombingTarget(CAbstractInteractiveObject* pTarget)
{
    SManeuver* p = Prepare(SManeuver::BOMBING_TARGET, true);
    if (auto* pBombing = dynamic_cast<SBombingTarget*>(p))
        pBombing->Set(pTarget, 1);
    PushManeuver(p);
}

void CAirplaneAI::BombingPoint(const float3& vcPoint)
{
    SManeuver* p = Prepare(SManeuver::BOMBING_POINT, true);
    if (auto* pBombing = dynamic_cast<SBombingPoint*>(p))
        pBombing->Set(vcPoint, 0);
    PushManeuver(p);
}

void CAirplaneAI::SharpBombingPoint(const float3& vcPoint)
{
    SManeuver* p = Prepare(SManeuver::BOMBING_POINT, true);
    if (auto* pBombing = dynamic_cast<SBombingPoint*>(p))
        pBombing->Set(vcPoint, 1);
    PushManeuver(p);
}

void CAirplaneAI::JunkersBombing(CAbstractInteractiveObject* pTarget, bool bClear)
{
    SManeuver* p = Prepare(SManeuver::JUNKERS_BOMBING, bClear);
    if (auto* pDive = dynamic_cast<SJunkersBombing*>(p))
        pDive->SetTarget(pTarget);
    PushManeuver(p);
}

void CAirplaneAI::TopMastBombingTarget(CAbstractInteractiveObject* pTarget, int32_t bSharp, uint8_t bFlag,
                                       float fFirstRadius, float fSecondRadius, float fInitHeight, float fFinalMin,
                                       float fFinalMax, float fForestalling, float fAzimuthPrecision,
                                       float fElevationPrecision, float fOptional)
{
    SManeuver* p = Prepare(SManeuver::TOP_MAST_BOMBING, true);
    if (auto* pMast = dynamic_cast<STopMastBombing*>(p))
        pMast->SetTarget(pTarget, bSharp, bFlag, fFirstRadius, fSecondRadius, fInitHeight, fFinalMin, fFinalMax,
                         fForestalling, fAzimuthPrecision, fElevationPrecision, fOptional);
    PushManeuver(p);
}

void CAirplaneAI::TopMastBombingPoint(const float3& vcPoint, int32_t bSharp, uint8_t bFlag, float fFirstRadius,
                                      float fSecondRadius, float fInitHeight, float fFinalMin, float fFinalMax,
                                      float fAzimuthPrecision, float fElevationPrecision, float fOptional,
                                      bool bClear)
{
    SManeuver* p = Prepare(SManeuver::TOP_MAST_BOMBING, bClear);
    if (auto* pMast = dynamic_cast<STopMastBombing*>(p))
        pMast->SetPoint(vcPoint, bSharp, bFlag, fFirstRadius, fSecondRadius, fInitHeight, fFinalMin, fFinalMax,
                        fAzimuthPrecision, fElevationPrecision, fOptional);
    PushManeuver(p);
}

void CAirplaneAI::Attack(CAbstractInteractiveObject* pTarget)
{
    SManeuver* p = Prepare(SManeuver::ATTACK, true);
    if (auto* pAttack = dynamic_cast<SAttack*>(p))
        pAttack->SetTarget(pTarget);
    PushManeuver(p);
}

void CAirplaneAI::GroundFiringPoint(const float3& vcPoint)
{
    SManeuver* p = Prepare(SManeuver::GROUND_FIRING, true);
    if (auto* pGuns = dynamic_cast<SGroundFiring*>(p))
        pGuns->SetPoint(vcPoint);
    PushManeuver(p);
}

void CAirplaneAI::GroundFiringTarget(CAbstractInteractiveObject* pTarget)
{
    SManeuver* p = Prepare(SManeuver::GROUND_FIRING, true);
    if (auto* pGuns = dynamic_cast<SGroundFiring*>(p))
        pGuns->SetTarget(pTarget, 0.05f, 0.075f, 10000.0f);
    PushManeuver(p);
}

void CAirplaneAI::Barrel(float fRotations, float fTime, bool bClear)
{
    SManeuver* p = Prepare(SManeuver::BARREL, bClear);
    if (auto* pBarrel = dynamic_cast<SBarrel*>(p))
        pBarrel->Set(fRotations, fTime);
    PushManeuver(p);
}

void CAirplaneAI::TorpedoAttack(CAbstractInteractiveObject* pTarget)
{
    SManeuver* p = Prepare(SManeuver::TORPEDING, true);
    if (auto* pTorpedo = dynamic_cast<STorpeding*>(p))
        pTorpedo->SetTarget(pTarget);
    PushManeuver(p);
}

void CAirplaneAI::TorpedoAttackAt(const float3& vcPoint)
{
    SManeuver* p = Prepare(SManeuver::TORPEDING, true);
    if (auto* pTorpedo = dynamic_cast<STorpeding*>(p))
        pTorpedo->Set(vcPoint);
    PushManeuver(p);
}

void CAirplaneAI::FastTorpedoAttack(CAbstractInteractiveObject* pTarget, uint8_t bModeFlag, float fFirstRadius,
                                    float fFireRadius, float fSecondRadius, float fAzimuthPrecision)
{
    SManeuver* p = Prepare(SManeuver::FAST_TORPEDING, true);
    if (auto* pFast = dynamic_cast<SFastTorpeding*>(p))
        pFast->SetTarget(pTarget, bModeFlag, fFirstRadius, fFireRadius, fSecondRadius, fAzimuthPrecision);
    PushManeuver(p);
}

void CAirplaneAI::FastTorpedoAttackAt(const float3& vcPoint, float fFirstRadius, float fFireRadius,
                                      float fSecondRadius, float fAzimuthPrecision)
{
    SManeuver* p = Prepare(SManeuver::FAST_TORPEDING, true);
    if (auto* pFast = dynamic_cast<SFastTorpeding*>(p))
        pFast->SetPoint(vcPoint, fFirstRadius, fFireRadius, fSecondRadius, fAzimuthPrecision);
    PushManeuver(p);
}

// ---- the torpedo sockets -----------------------------------------------------------

void CAirplaneAI::SetTorpedoBays(bool bOpen)
{
    if (!m_pAirPlane)
        return;
    for (CAirPlaneComponent* pComponent : m_pAirPlane->GetComponents()) {
        auto* pSocket = dynamic_cast<CAirWeaponSocket*>(pComponent);
        if (pSocket && pSocket->GetKind() == CAirWeaponSocket::kTorpedo)
            pSocket->SetBayRequest(bOpen ? CAirWeaponSocket::kBayOpen : CAirWeaponSocket::kBayClose);
    }
}

void CAirplaneAI::RequestTorpedoLaunch()
{
    if (TorpedoesReady() != 0 && m_pAirPlane && m_pAirPlane->GetControls())
        m_pAirPlane->GetControls()->m_nTorpedoRequest = 1;
}

int32_t CAirplaneAI::TorpedoesReady() const
{
    CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr;
    return pMain ? pMain->OwnState().m_nTorpedoesReady : 0;
}

int32_t CAirplaneAI::TorpedoBaysOpen() const
{
    CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr;
    return pMain ? pMain->OwnState().m_nTorpedoBaysOpen : 0;
}

// ---- the maneuvers' shared helpers -------------------------------------------------

const SPlaneManual& SManeuver::Manual() const
{
    return m_pAI->Manual();
}

void SManeuver::WritePhase(std::ostream& out, int32_t nPhase, const char* const* apNames, int32_t nNames)
{
    if (nPhase < 0 || nPhase >= nNames)
        return;
    out << " (" << apNames[nPhase] << ")";
}
