/*
 * Keeps the replica pointers sorted by address, so adding, removing and testing for one each find
 * its place by binary search.
 */
#include "net/NetObjectList.h"

#include <algorithm>

namespace Net {

void NetObjectList::add(NetSyncObject* pReplica)
{
    const auto at = std::lower_bound(m_list.begin(), m_list.end(), pReplica);
    // A null pointer is dropped here, so the list never holds one.
    if (pReplica && (at == m_list.end() || *at != pReplica))
        m_list.insert(at, pReplica);
}

void NetObjectList::remove(NetSyncObject* pReplica)
{
    const auto at = std::lower_bound(m_list.begin(), m_list.end(), pReplica);
    if (at != m_list.end() && *at == pReplica)
        m_list.erase(at);
}

bool NetObjectList::contains(const NetSyncObject* pReplica) const
{
    return std::binary_search(m_list.begin(), m_list.end(), pReplica);
}

} // namespace Net
