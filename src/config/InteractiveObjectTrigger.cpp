#include "config/InteractiveObjectTrigger.h"

#include "platform/os/Random.h"

#include <algorithm>

InteractiveObjectTrigger::~InteractiveObjectTrigger() = default;

bool InteractiveObjectTrigger::Test(ITriggerTarget*)
{
    return true;
}

void InteractiveObjectTrigger::run(float fPeriod) noexcept
{
    m_fPeriod = fPeriod;
    m_fNextTestTime = GetGameTime() + fPeriod;
}

InteractiveObjectTrigger::Watched* InteractiveObjectTrigger::Find(const ITriggerTarget* pObject) noexcept
{
    for (Watched& entry : m_aWatched)
        if (entry.pObject.Get() == pObject)
            return &entry;
    return nullptr;
}

void InteractiveObjectTrigger::addInteractiveObject(ITriggerTarget* pObject)
{
    if (!pObject)
        return;
    if (Watched* pEntry = Find(pObject))
        pEntry->nState = kWatched;
    else
        m_aWatched.push_back({TrackedPtr<ITriggerTarget>(pObject), kWatched});
}

void InteractiveObjectTrigger::removeInteractiveObject(ITriggerTarget* pObject)
{
    if (!pObject)
        return;
    if (Watched* pEntry = Find(pObject))
        pEntry->nState = kRemoved;
}

void InteractiveObjectTrigger::setChance(float fChance) noexcept
{
    // Written so that NaN reads as 0 as well.
    m_fChance = fChance > 0.0f ? std::min(fChance, 1.0f) : 0.0f;
}

bool InteractiveObjectTrigger::DrawChance() const noexcept
{
    // A chance of 0 never runs, not even on a draw of exactly 0.
    if (m_fChance <= 0.0f)
        return false;
    const float fDraw = static_cast<float>(os::Random::Next()) * (1.0f / static_cast<float>(os::Random::kMax));
    return fDraw <= m_fChance;
}

void InteractiveObjectTrigger::DropRemoved()
{
    std::erase_if(m_aWatched, [](const Watched& entry) { return entry.nState == kRemoved; });
}

void InteractiveObjectTrigger::TestAll()
{
    // By index and re-reading the size: a handler may add, remove or clear
    // the watched objects while the signal is emitted.
    for (size_t i = 0; i < m_aWatched.size(); ++i) {
        ITriggerTarget* pObject = m_aWatched[i].pObject.Get();
        if (pObject && Test(pObject))
            signal.emit(pObject);
    }
}

void InteractiveObjectTrigger::update()
{
    const float fNow = GetGameTime();
    if (m_fNextTestTime < 0.0f || !(m_fNextTestTime < fNow))
        return;
    // A failed draw leaves the test due; it is drawn again next frame.
    if (!DrawChance())
        return;
    DropRemoved();
    const float fDue = m_fNextTestTime;
    TestAll();
    // A handler that cancelled or ran the trigger again has the last word.
    if (m_fNextTestTime != fDue)
        return;
    if (!m_aWatched.empty() && m_fPeriod > 0.0f) {
        m_fNextTestTime = fNow + m_fPeriod;
    } else {
        // Without a period the trigger stays due and tests every frame.
        m_fPeriod = -1.0f;
        DropRemoved();
    }
}
