/*
 * Turns hull damage into flood water and flood water into the motion of a sinking hull.
 * UpdateFlooding serves a living vessel: it moves m_massOffset towards a target drawn from the
 * damage and declares a surface vessel dead once it lies deep enough. UpdateFloodOffsets adds the
 * leak speeds to the same m_massOffset and to m_focusOffset, then hands mass and centre of mass to
 * the hull actor. Once the vessel is dead, it also sets off the crew's reaction and the foam spots
 * by depth, taking y = 0 as the sea.
 */
#include "naval/CNavalObject.h"

#include "config/FrameValues.h"
#include "naval/NavalServices.h"
#include "physics/PhysActor.h"

#include <algorithm>
#include <cmath>

namespace navalflooding {

// The torpedo boat's object type: its foam spot waits until it is deeper.
constexpr int32_t kTorpedoBoatType = 9;

} // namespace navalflooding

void CNavalObject::UpdateFlooding()
{
    if (IsDead())
        return;
    // A vessel above its initial hit points floods no more than an intact one.
    const float fLoss = 1.0f - std::min(GetDamage(), 1.0f);
    // GetDamage() is the share of hit points left, so 0.5 gives a loss of 0.5 and, squared, a
    // quarter of the full flood mass: light damage floods little.
    m_fTargetFloodMass = hull_damage_flood_mass_factor * initial_mass * fLoss * fLoss;
    // Water above the target, as after a repair, goes at once; only the rise is spread over time.
    if (m_massOffset > m_fTargetFloodMass) {
        m_massOffset = m_fTargetFloodMass;
    } else {
        const float fRise = hull_damage_flood_mass_speed_factor * initial_mass * CurrentFrame().fStep;
        m_massOffset = std::min(m_massOffset + std::max(fRise, 0.0f), m_fTargetFloodMass);
    }
    if (GetNavalType() == NAVAL_TYPE_SUBMARINE)
        return;
    const AABB bounds = GetPhysicsBounds();
    const float H = bounds.m_vcMax.y - bounds.m_vcMin.y;
    if (H > 0.0f && GetPosition().y < -H)
        SetDead(true);
}

void CNavalObject::UpdateFloodOffsets()
{
    using namespace navalflooding;
    const float fStep = CurrentFrame().fStep;
    // A near-zero step skips the integration only; the actor below still gets the current offsets.
    if (fStep >= 0.000001f) {
        m_massOffset = std::min(m_massOffset + m_massOffsetSpeed * fStep, max_mass_offset);
        m_focusOffset = m_focusOffset + m_focusOffsetSpeed * fStep;
        // The limit's magnitude bounds each component both ways (limits are
        // written with either sign).
        const float3 vcLimit{std::fabs(max_focus_offset.x), std::fabs(max_focus_offset.y),
                             std::fabs(max_focus_offset.z)};
        m_focusOffset = float3{std::clamp(m_focusOffset.x, -vcLimit.x, vcLimit.x),
                               std::clamp(m_focusOffset.y, -vcLimit.y, vcLimit.y),
                               std::clamp(m_focusOffset.z, -vcLimit.z, vcLimit.z)};
    }
    if (CPhysActor* pHull = GetHullActor()) {
        if (m_massOffset > 0.0f)
            pHull->SetMass(initial_mass + m_massOffset, false);
        else if (initial_mass > 0.0f && pHull->GetMass() > initial_mass)
            // A hull repaired dry sheds the water it carried.
            pHull->SetMass(initial_mass, false);
        if (LengthSq(m_focusOffset) > 0.0f && !pHull->IsImmovable())
            pHull->SetCMassOffsetLocalPosition(m_vcInitialCOM + m_focusOffset);
    }
    if (!IsDead() || GetNavalType() == NAVAL_TYPE_SUBMARINE)
        return;
    const AABB bounds = GetPhysicsBounds();
    const float H = bounds.m_vcMax.y - bounds.m_vcMin.y;
    // Written as a negation so that a NaN height leaves here too.
    if (!(H > 0.0f))
        return;
    const float Y = PointToWorld(m_vcInitialCOM).y;
    if (Y < -0.08f * H)
        if (auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager))
            pCrew->OnVesselSinking();
    // With a hull height of 10 the spot starts below -2, or below -4 for the torpedo boat.
    const float fSpotDepth = m_objectType == kTorpedoBoatType ? -0.4f * H : -0.2f * H;
    if (Y < fSpotDepth && !m_bSpotCreated) {
        MakeFoamSpots(foam_spot);
        m_bSpotCreated = true;
    }
}
