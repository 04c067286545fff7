/*
 * Forwards vessel reports through one process-wide pointer that owns nothing; whoever registers a
 * sink must replace or clear it before that sink is destroyed.
 */
#include "config/IMissionStatsSink.h"

namespace {

IMissionStatsSink* s_pCurrentStatsSink = nullptr;

} // namespace

void IMissionStatsSink::SetCurrent(IMissionStatsSink* pSink) noexcept
{
    s_pCurrentStatsSink = pSink;
}

IMissionStatsSink* IMissionStatsSink::GetCurrent() noexcept
{
    return s_pCurrentStatsSink;
}

void IMissionStatsSink::Report(IMissionStatsVessel* pVessel, bool bRegistered)
{
    if (s_pCurrentStatsSink)
        s_pCurrentStatsSink->OnNavalEvent(pVessel, bRegistered);
}
