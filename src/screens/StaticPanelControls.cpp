#include "screens/StaticPanel.h"

#include "naval/CNavalObject.h"

#include <cmath>

namespace Gui {

namespace {

// The speed levels of one throttle step, full astern to full ahead.
constexpr std::array<float, 8> kSpeedLevels{-1.0f, -0.66f, -0.33f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

// Between levels i and i + 1, in single precision like the levels.
float Midpoint(size_t i)
{
    return (kSpeedLevels[i] + kSpeedLevels[i + 1]) * 0.5f;
}

// A value on a midpoint belongs to the lower level.
float LevelAbove(float v)
{
    for (size_t i = 0; i + 1 < kSpeedLevels.size(); ++i)
        if (v <= Midpoint(i))
            return kSpeedLevels[i + 1];
    return kSpeedLevels.back();
}

// A value on a midpoint belongs to the upper level.
float LevelBelow(float v)
{
    for (size_t i = kSpeedLevels.size() - 1; i-- > 0;)
        if (v >= Midpoint(i))
            return kSpeedLevels[i];
    return kSpeedLevels.front();
}

// A kind has the repair priority while its share is this.
constexpr float kPriorityShare = 0.6f;
// The vessel's repair choice that spreads the effort.
constexpr int32_t kSpreadRepair = 3;

} // namespace

// The vessel's repair shares are kept hull, fire, machinery: the reverse of
// the buttons' engine, fire, hull.
float StaticPanel::repairShareOf(const CNavalObject& vessel, int32_t nKind)
{
    return nKind >= kRepairEngine && nKind <= kRepairHull ? vessel.GetRepairShare(2 - nKind) : 0.0f;
}

void StaticPanel::toggleRepair(CNavalObject& vessel, int32_t nKind)
{
    if (nKind < kRepairEngine || nKind > kRepairHull)
        return;
    if (std::fabs(repairShareOf(vessel, nKind) - kPriorityShare) < 1e-6f)
        vessel.SetRepairPriority(kSpreadRepair);
    else
        vessel.SetRepairPriority(nKind);
}

void StaticPanel::pressRepair(int32_t nKind)
{
    if (!m_pSelection || m_pSelection->isBandSelectionShown())
        return;
    const std::vector<CNavalObject*>& vessels = m_pSelection->selectedVessels();
    if (vessels.size() == 1 && vessels.front())
        toggleRepair(*vessels.front(), nKind);
}

void StaticPanel::stepThrottle(const float* pStart, int32_t nStep)
{
    if (pStart)
        m_fRequestedThrottle = *pStart;
    const float v = m_fRequestedThrottle;
    if ((nStep != 1 && nStep != -1) || !(v >= -1.0f && v <= 1.0f))
        return;
    m_fRequestedThrottle = nStep > 0 ? LevelAbove(v) : LevelBelow(v);
    m_bThrottleChanged = true;
}

} // namespace Gui
