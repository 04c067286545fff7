/*
 * Carries out a submarine's orders by resetting its parts. A dive has two stages: Diving only
 * records the request and raises the alarm, and Update calls Dive once the crew is ready.
 * Surfacing has two as well: Emersion sets the cisterns for the greatest buoyancy at once, but the
 * drive, antennas and bubbles are switched back only when Update finds the hull above the emersion
 * depth. While the vessel is dived, Update also matches the stabilisation to the depth rudder,
 * whose position is a share from -1 to 1.
 */
#include "naval/CSubmarine.h"

#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalDepthRoolSection.h"
#include "naval/CNavalRadarAntenna.h"
#include "naval/CSubmarineCisternSystem.h"
#include "naval/CSubmarineDepthStabilizator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/CSubmarineStabilizator.h"
#include "naval/NavalKinds.h"
#include "naval/NavalServices.h"

#include <algorithm>
#include <cmath>

// --- Orders ------------------------------------------------------------

void CSubmarine::Diving(float fDepth)
{
    m_bDiveRequested = true;
    // A NaN or infinite depth becomes 0, which Dive reads as periscope depth.
    m_fDiveDepth = std::isfinite(fDepth) ? fDepth : 0.0f;
    m_bHoldDepth = false;
    if (!HasCrew())
        return;
    PrepareToAlarm(false);
    SoundAlarm(true);
}

void CSubmarine::Emersion()
{
    ForEach<CSubmarineCisternSystem>(CSubmarineCisternSystem::TYPEID,
                                     [](CSubmarineCisternSystem& s) { s.SetTrim(s.GetMaxCoefficient(), 0.0f); });
    SwitchDepthStabilizators(false);
    SetStabilization(float3{}, 0);
    // With this cleared, Update no longer runs UpdateStabilization, which would otherwise switch
    // the stabilisers on again while the rudder is neutral.
    m_bSubmerged = false;
    m_bSurfacing = true;
    m_bHoldDepth = false;
}

void CSubmarine::SwitchDivingEmersion()
{
    if (m_bSubmerged)
        Emersion();
    else
        Diving(0.0f);
}

void CSubmarine::SetDesiredDepth(float fDepth)
{
    if (!m_bSubmerged || !std::isfinite(fDepth))
        return;
    float fTarget = fDepth;
    // A depth of about 0 means holding periscope depth, not going to the surface: with a periscope
    // depth of 12 and an offset of 3 the target is 15. Any other depth ends the hold, and
    // SetDepthOffset is then ignored.
    m_bHoldDepth = std::fabs(fDepth) < kDepthEpsilon;
    if (m_bHoldDepth)
        fTarget = m_Params.periscope_depth + m_fDepthOffset;
    SetDepthStabilizatorsDepth(fTarget);
}

void CSubmarine::DepthRudderUp()
{
    m_fDepthRudder = std::min(m_fDepthRudder + m_Params.depth_rudder_step, 1.0f);
    SetDepthRudders(m_fDepthRudder);
}

void CSubmarine::DepthRudderDown()
{
    m_fDepthRudder = std::max(m_fDepthRudder - m_Params.depth_rudder_step, -1.0f);
    SetDepthRudders(m_fDepthRudder);
}

void CSubmarine::SetDepthOffset(float fOffset)
{
    if (!m_bHoldDepth || !std::isfinite(fOffset))
        return;
    const float fPrevious = m_fDepthOffset;
    m_fDepthOffset = fOffset;
    // A tiny change is stored but not passed on, as passing it on would also switch the depth
    // stabilisers on.
    if (std::fabs(fOffset - fPrevious) > kDepthEpsilon)
        SetDepthStabilizatorsDepth(m_Params.periscope_depth + fOffset);
}

// --- The parts ---------------------------------------------------------

void CSubmarine::SetDepthStabilizatorsDepth(float fDepth)
{
    ForEach<CSubmarineDepthStabilizator>(CSubmarineDepthStabilizator::TYPEID, [fDepth](CSubmarineDepthStabilizator& s) {
        s.SetTargetDepth(fDepth);
        s.SetActive(true);
    });
}

float CSubmarine::GetStabilizingDepth() const
{
    float fDepth = 0.0f;
    // The parts are walked from the last, so the first one's depth stays.
    ForEach<CSubmarineDepthStabilizator>(CSubmarineDepthStabilizator::TYPEID,
                                         [&fDepth](CSubmarineDepthStabilizator& s) { fDepth = s.GetTargetDepth(); });
    return fDepth;
}

void CSubmarine::SwitchDepthStabilizators(bool bOn)
{
    ForEach<CSubmarineDepthStabilizator>(CSubmarineDepthStabilizator::TYPEID,
                                         [bOn](CSubmarineDepthStabilizator& s) { s.SetActive(bOn); });
}

void CSubmarine::SetStabilization(const float3& vcVector, uint32_t dwFlags)
{
    m_dwStabilizationFlags = dwFlags;
    ForEach<CSubmarineStabilizator>(CSubmarineStabilizator::TYPEID,
                                    [&](CSubmarineStabilizator& s) { s.SetStabilization(vcVector, dwFlags); });
}

void CSubmarine::SetDepthRudders(float fPosition)
{
    // A section's travel may differ up and down, so the rudder's sign picks the limit and the
    // position keeps the sign. With limits of -20 and 30, a position of -0.5 gives -10 and 0.5
    // gives 15.
    const bool bDown = m_fDepthRudder < 0.0f;
    ForEach<CNavalRoolSection>(NavalKind::FromCode(NavalKind::kDepthRoolSection), [&](CNavalRoolSection& s) {
        const float fLimit = bDown ? s.GetMinAngle() : s.GetMaxAngle();
        s.SetTargetAngle(fPosition * std::fabs(fLimit));
    });
}

void CSubmarine::SetElectricDrive(bool bOn)
{
    ForEach<CSubmarineMachineSection>(NavalKind::FromCode(NavalKind::kMachineSection),
                                      [bOn](CSubmarineMachineSection& s) { s.SetElectricDrive(bOn); });
}

void CSubmarine::RunBubbles(bool bOn)
{
    ForEach<CNavalBubbleEmitter>(CNavalBubbleEmitter::TYPEID, [bOn](CNavalBubbleEmitter& e) {
        if (bOn)
            e.Start();
        else
            e.Stop();
    });
}

void CSubmarine::RestAntennas(bool bRest)
{
    // Resting: stop at the next wrap; clearing both lets the dish turn again.
    ForEach<CNavalRadarAntenna>(CNavalRadarAntenna::TYPEID, [bRest](CNavalRadarAntenna& a) {
        a.mStop = bRest;
        a.mStopped = false;
    });
}

bool CSubmarine::IsCrewReady() const
{
    const auto* pCrew = dynamic_cast<const INavalCrewDuties*>(m_pCrewManager);
    // A crew manager that is null or lacks these duties counts as ready, so such a vessel dives at
    // its next successful Update.
    return !pCrew || pCrew->IsReady();
}

void CSubmarine::SoundAlarm(bool bOn)
{
    if (auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager))
        pCrew->SetAlarm(bOn);
}

// --- The dive and the surfacing ------------------------------------------

void CSubmarine::Dive(float fDepth)
{
    const float fResidual = m_Params.residual_buoyancy_coefficient;
    const float fTorque = m_Params.different_torque;
    ForEach<CSubmarineCisternSystem>(CSubmarineCisternSystem::TYPEID,
                                     [&](CSubmarineCisternSystem& s) { s.SetTrim(fResidual, fTorque); });
    SetDepthStabilizatorsDepth(fDepth != 0.0f ? fDepth : m_Params.periscope_depth);
    SetElectricDrive(true);
    RestAntennas(true);
    // Nothing stays open under water.
    ForceToAlarm(false);
    RunBubbles(true);
    m_bSubmerged = true;
    // Clearing the request makes one order start one dive; otherwise Update would repeat all of
    // this each frame.
    m_bDiveRequested = false;
}

void CSubmarine::CompleteEmersion()
{
    SetElectricDrive(false);
    RestAntennas(false);
    RunBubbles(false);
    m_bSurfacing = false;
    SoundAlarm(false);
}

void CSubmarine::UpdateStabilization()
{
    // The rudder moves in whole steps unless it meets a limit, so one step from 0 already leaves
    // the band: a step of 0.2 gives a band of 0.15 either way.
    const float fBand = kNeutralBand * m_Params.depth_rudder_step;
    const bool bNeutral = -fBand < m_fDepthRudder && m_fDepthRudder < fBand;
    // The flags double as the memory of the last switch, so the parts are set only when the rudder
    // enters or leaves the band. Steering by rudder needs the depth stabilisers off, or they would
    // go on holding their target depth.
    if (bNeutral && m_dwStabilizationFlags == 0) {
        SetStabilization(float3{}, CSubmarineStabilizator::kLevelBow);
        SwitchDepthStabilizators(true);
    } else if (!bNeutral && m_dwStabilizationFlags != 0) {
        SetStabilization(float3{}, 0);
        SwitchDepthStabilizators(false);
    }
}

bool CSubmarine::Update(const float4x3& mParentWorld)
{
    if (!CNavalObject::Update(mParentWorld))
        return false;
    if (m_bDiveRequested && IsCrewReady())
        Dive(m_fDiveDepth);
    // Depth is the negated height: with an emersion depth of 2, a height of -1.5 ends the
    // surfacing and -2.5 does not.
    if (m_bSurfacing && m_Params.emersion_depth > -GetLocalMatrix().Translation().y)
        CompleteEmersion();
    // Tested after the dive above, so a dive begun in this frame gets its stabilisation at once.
    if (m_bSubmerged)
        UpdateStabilization();
    return true;
}
