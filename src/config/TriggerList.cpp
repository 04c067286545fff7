#include "config/TriggerList.h"

#include "core/Logger.h"

#include <algorithm>

namespace {

constexpr const char* kTriggerListLog = "GAMERELEASE\\Triggers";

} // namespace

TriggerList::~TriggerList()
{
    Release();
}

bool TriggerList::AddTrigger(ITrigger* pTrigger)
{
    if (!pTrigger)
        return false;
    const bool bOwned = std::any_of(m_aTriggers.begin(), m_aTriggers.end(),
                                    [&](const std::unique_ptr<ITrigger>& p) { return p.get() == pTrigger; });
    if (!bOwned)
        m_aTriggers.emplace_back(pTrigger);
    return true;
}

void TriggerList::Update()
{
    for (std::unique_ptr<ITrigger>& pTrigger : m_aTriggers)
        if (pTrigger->IsReleased())
            pTrigger.reset();
    std::erase(m_aTriggers, nullptr);

    // By index: a script handler may add triggers, which can move the storage.
    const size_t nCount = m_aTriggers.size();
    for (size_t i = 0; i < nCount && i < m_aTriggers.size(); ++i)
        m_aTriggers[i]->update();
}

void TriggerList::Release()
{
    // Taken out first, so a destructor that adds a trigger adds it to an
    // empty list rather than to the one being walked.
    std::vector<std::unique_ptr<ITrigger>> aTriggers;
    aTriggers.swap(m_aTriggers);
    for (std::unique_ptr<ITrigger>& pTrigger : aTriggers)
        pTrigger.reset();
}

ITrigger* GiveTriggerTo(ITriggerOwner* pOwner, std::unique_ptr<ITrigger> pTrigger)
{
    if (!pOwner) {
        Logger::Instance().Log(Logger::Error, kTriggerListLog, __LINE__, "Trigger created with no scene to own it");
        return nullptr;
    }
    ITrigger* pRaw = pTrigger.release();
    pOwner->AddTrigger(pRaw);
    return pRaw;
}
