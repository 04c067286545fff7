/*
 * Keeps waiting people in order of arrival and wakes one when the passage frees. Release leaves
 * the passage unlocked; waking someone does not lock it for him.
 */
#include "crew/CLocker.h"

#include "crew/CHumanAIController.h"
#include "crew/CHumanObject.h"

#include <algorithm>

void CLocker::Enqueue(CHumanObject& human)
{
    // A person waits in one place of the queue only.
    Leave(human);
    m_waiting.emplace_back(&human);
}

void CLocker::Leave(CHumanObject& human)
{
    std::erase_if(m_waiting, [&](const ObjectPtr& p) { return p.Get() == &human; });
}

void CLocker::Release()
{
    m_bBusy = 0;
    while (!m_waiting.empty()) {
        auto* pHuman = static_cast<CHumanObject*>(m_waiting.front().Get());
        // Taken off before FinishStep, so a woken person can queue again.
        m_waiting.pop_front();
        if (!pHuman || pHuman->IsDead())
            continue;
        if (CHumanAIController* pController = pHuman->GetActiveController()) {
            pController->FinishStep();
            return;
        }
    }
}
