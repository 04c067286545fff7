#include "naval/NavalStepEvents.h"

namespace {
// An AI thinks at most once a frame and raises a few signals when it does.
constexpr size_t kUsualEvents = 16;
} // namespace

NavalStepEvents::NavalStepEvents()
{
    m_raised.reserve(kUsualEvents);
    m_taken.reserve(kUsualEvents);
}

void NavalStepEvents::Raise(NavalStepEvent e)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_raised.push_back(e);
}

size_t NavalStepEvents::Count() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_raised.size();
}
