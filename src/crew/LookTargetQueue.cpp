/*
 * Keeps a person's look targets in a list whose tail is the current one. Pushing a target gives it
 * a pointer back to the queue and an expiry of its duration plus the game time; Update retires an
 * expired tail and restarts the time of the one then current. The list and the back pointers must
 * change together.
 */
#include "crew/LookTargetQueue.h"

#include "crew/CLookTarget.h"

#include "config/FrameValues.h"

namespace {

float LookQueueNow()
{
    return CurrentFrame().fGameTime;
}

} // namespace

LookTargetQueue::~LookTargetQueue()
{
    Clear();
}

void LookTargetQueue::PushBack(CLookTarget* pTarget)
{
    if (!pTarget)
        return;
    // Taken out first, so a target is never listed twice; pushing it again moves it and restarts
    // its time.
    Remove(pTarget);
    pTarget->SetQueue(this);
    pTarget->SetExpiry(pTarget->GetDuration() + LookQueueNow());
    m_targets.AddTail(pTarget);
}

void LookTargetQueue::PushFront(CLookTarget* pTarget)
{
    if (!pTarget)
        return;
    Remove(pTarget);
    pTarget->SetQueue(this);
    pTarget->SetExpiry(pTarget->GetDuration() + LookQueueNow());
    m_targets.AddHead(pTarget);
}

void LookTargetQueue::Remove(CLookTarget* pTarget) noexcept
{
    for (auto* pNode = m_targets.GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value == pTarget) {
            m_targets.Erase(pNode);
            // A target that points to another queue by now keeps that pointer.
            if (pTarget->GetQueue() == this)
                pTarget->SetQueue(nullptr);
            return;
        }
}

bool LookTargetQueue::Contains(const CLookTarget* pTarget) const noexcept
{
    for (const auto* pNode = m_targets.GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value == pTarget)
            return true;
    return false;
}

void LookTargetQueue::Clear() noexcept
{
    // Queue pointers first, so that the releases below leave the list alone.
    for (auto* pNode = m_targets.GetHead(); pNode; pNode = pNode->pNext)
        pNode->value->SetQueue(nullptr);
    for (auto* pNode = m_targets.GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value->GetFlags() & CLookTarget::kOwned)
            pNode->value->Release();
    m_targets.Clear();
}

CLookTarget* LookTargetQueue::GetCurrent() const noexcept
{
    const auto* pTail = m_targets.GetTail();
    return pTail ? pTail->value : nullptr;
}

void LookTargetQueue::Update(float fNow)
{
    CLookTarget* pCurrent = GetCurrent();
    // A target still stays at exactly its expiry time, and a kept one does not time out.
    if (!pCurrent || !(fNow > pCurrent->GetExpiry()) || (pCurrent->GetFlags() & CLookTarget::kKept))
        return;
    if (pCurrent->GetFlags() & CLookTarget::kOwned)
        pCurrent->Release();
    else if (m_targets.GetSize() > 1)
        Remove(pCurrent);
    // A lone target not owned gets its time again: with a duration of 2, expiring at 10.5, it now
    // runs to 12.5.
    if (CLookTarget* pNext = GetCurrent())
        pNext->SetExpiry(pNext->GetDuration() + fNow);
}
