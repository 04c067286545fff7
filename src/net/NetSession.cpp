/*
 * Queues early constructions in order of arrival, giving up the front one when the queue is full.
 */
#include "net/NetSession.h"

#include "core/Logger.h"

namespace Net {

namespace {
constexpr const char* kNetSessionLog = "NET\\NetSession";
}

void NetSession::store(StoredConstruction construction)
{
    // Tested before the push: with 64 waiting, the first goes and 64 remain.
    if (m_stored.size() >= kMaxStored) {
        Logger::Instance().Log(Logger::Warning, kNetSessionLog, __LINE__,
                               "Too many early constructions: the oldest (id %u) is dropped",
                               unsigned(m_stored.front().id));
        m_stored.pop_front();
    }
    m_stored.push_back(std::move(construction));
}

} // namespace Net
