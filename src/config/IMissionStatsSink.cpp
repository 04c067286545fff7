#include "config/IMissionStatsSink.h"

namespace {

IMissionStatsSink* s_pCurrent = nullptr;

} // namespace

void IMissionStatsSink::SetCurrent(IMissionStatsSink* pSink) noexcept
{
    s_pCurrent = pSink;
}

IMissionStatsSink* IMissionStatsSink::GetCurrent() noexcept
{
    return s_pCurrent;
}

void IMissionStatsSink::Report(IMissionStatsVessel* pVessel, bool bRegistered)
{
    if (s_pCurrent)
        s_pCurrent->OnNavalEvent(pVessel, bRegistered);
}
