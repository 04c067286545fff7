#include "crew/CLocker.h"

#include "crew/CHumanAIController.h"
#include "crew/CHumanObject.h"

void CLocker::Enqueue(CHumanObject& human) { m_waiting.emplace_back(&human); }

void CLocker::Release()
{
    m_bBusy = 0;
    while (!m_waiting.empty()) {
        auto* pHuman = static_cast<CHumanObject*>(m_waiting.front().Get());
        m_waiting.pop_front();
        if (!pHuman || pHuman->IsDead())
            continue;
        if (CHumanAIController* pController = pHuman->GetActiveController()) {
            pController->FinishStep();
            return;
        }
    }
}
