#include "config/ForumReader.h"

#include "config/Forum.h"
#include "core/SpinLockGuard.h"

#include <algorithm>

namespace {

// Places emptied by readers are dropped at the next read once they are this
// many and at least half the order.
constexpr uint32_t kCompactAfter = 16;

// The channel a reader was opened on, or null when it went away (a freed
// record may since carry another id).
ForumChannel* ChannelOf(ARRAY<ForumChannel>& channels, int32_t nIndex, uint32_t dwId) {
    if (nIndex < 0 || static_cast<uint32_t>(nIndex) >= channels.GetSize())
        return nullptr;
    ForumChannel& channel = channels[static_cast<uint32_t>(nIndex)];
    return channel.m_dwId == dwId ? &channel : nullptr;
}

// The index of the last place whose sequence is at most dwSequence; -1 when none.
int32_t PlaceAtOrBefore(const ARRAY<ForumPlace>& order, uint32_t dwSequence) {
    const ForumPlace* pAfter = std::upper_bound(order.begin(), order.end(), dwSequence,
        [](uint32_t seq, const ForumPlace& place) { return seq < place.m_dwSequence; });
    return static_cast<int32_t>(pAfter - order.begin()) - 1;
}

} // namespace

ForumReader::~ForumReader() {
    Close();
    m_nChannelIndex = -1;
}

void ForumReader::Open(uint32_t dwChannel) {
    Forum* pForum = Forum::Instance();
    if (!pForum) {
        m_nEntry = -1;
        ResetRepost();
        StartAt(dwChannel);
        m_nChannelIndex = -1;
        return;
    }
    SpinLockGuard guard(pForum->m_lock);
    // The current message is closed on its own channel (a re-post request
    // with it) before the reader moves on.
    CloseLocked();
    StartAt(dwChannel);
    m_nChannelIndex = pForum->FindChannel(dwChannel);
}

void ForumReader::StartAt(uint32_t dwChannel) {
    m_dwChannel = dwChannel;
    m_nPosition = -1;
    m_dwGeneration = 0;
    m_dwSequence = 0;
}

void ForumReader::Repost(float fDelay, float fLifetime) {
    m_bRepost = true;
    m_fRepostDelay = fDelay;
    m_fRepostLifetime = fLifetime;
}

void ForumReader::ResetRepost() {
    m_bRepost = false;
    m_fRepostDelay = -0.5f;
    m_fRepostLifetime = 0.0f;
}

void ForumReader::Close() {
    Forum* pForum = Forum::Instance();
    if (!pForum) {
        m_nEntry = -1;
        ResetRepost();
        return;
    }
    SpinLockGuard guard(pForum->m_lock);
    CloseLocked();
}

bool ForumReader::Next(ForumKind& kind, CForumMessage*& pMessage) {
    kind = nullptr;
    pMessage = nullptr;
    Forum* pForum = Forum::Instance();
    if (!pForum)
        return false;
    SpinLockGuard guard(pForum->m_lock);
    CloseLocked();
    ForumChannel* pChannel = ChannelOf(pForum->m_channels, m_nChannelIndex, m_dwChannel);
    if (!pChannel)
        return false;
    ForumChannel& channel = *pChannel;
    if (channel.m_bDirty ||
        (channel.m_dwEmptyPlaces > kCompactAfter && channel.m_dwEmptyPlaces * 2 > channel.m_order.GetSize()))
        Forum::RebuildOrder(channel);
    if (m_dwGeneration != channel.m_dwGeneration) {
        m_nPosition = PlaceAtOrBefore(channel.m_order, m_dwSequence);
        m_dwGeneration = channel.m_dwGeneration;
    }
    const int32_t nPlaces = static_cast<int32_t>(channel.m_order.GetSize());
    while (m_nPosition + 1 < nPlaces) {
        const ForumPlace& place = channel.m_order[static_cast<uint32_t>(++m_nPosition)];
        // Places consumed by other readers are skipped, not an end.
        if (place.m_nEntry < 0 || static_cast<uint32_t>(place.m_nEntry) >= channel.m_visible.GetSize())
            continue;
        const ForumEntry& entry = channel.m_visible[static_cast<uint32_t>(place.m_nEntry)];
        if (entry.IsFree() || entry.m_dwSequence != place.m_dwSequence)
            continue;
        m_nEntry = place.m_nEntry;
        m_dwSequence = place.m_dwSequence;
        kind = entry.m_kind;
        pMessage = entry.m_pMessage;
        return true;
    }
    return false;
}

void ForumReader::CloseLocked() {
    Forum& forum = *Forum::Instance();
    const int32_t nEntry = m_nEntry;
    m_nEntry = -1;
    const bool bRepost = m_bRepost;
    const float fDelay = m_fRepostDelay;
    const float fLifetime = m_fRepostLifetime;
    ResetRepost();
    ForumChannel* pChannel = ChannelOf(forum.m_channels, m_nChannelIndex, m_dwChannel);
    if (nEntry < 0 || !pChannel || pChannel->IsPerFrame() ||
        static_cast<uint32_t>(nEntry) >= pChannel->m_visible.GetSize())
        return;
    ForumChannel& channel = *pChannel;
    ForumEntry& entry = channel.m_visible[static_cast<uint32_t>(nEntry)];
    if (entry.IsFree() || entry.m_dwSequence != m_dwSequence)
        return;
    // An unowned entry is a lingering copy whose pending entry still holds the
    // message; re-posting it too would give the message two owners.
    if (bRepost && entry.m_bOwned) {
        ForumEntry& pending = channel.m_pending[Forum::TakeFreeEntry(channel.m_pending)];
        pending.m_kind = entry.m_kind;
        pending.m_pMessage = entry.m_pMessage;
        pending.m_bOwned = true;
        pending.m_dwSequence = entry.m_dwSequence;
        pending.m_fDueTime = fDelay == ForumEntry::kNextUpdate ? fDelay : fDelay + forum.m_fTime;
        pending.m_fLifetimeEnd =
            (fLifetime == 0.0f || fLifetime == ForumEntry::kForever) ? fLifetime : fLifetime + forum.m_fTime;
        entry.m_bOwned = false;
    }
    if (entry.m_bOwned)
        delete entry.m_pMessage;
    entry = ForumEntry{};
    int32_t nPlace = m_nPosition;
    if (m_dwGeneration != channel.m_dwGeneration || nPlace < 0 ||
        static_cast<uint32_t>(nPlace) >= channel.m_order.GetSize() ||
        channel.m_order[static_cast<uint32_t>(nPlace)].m_dwSequence != m_dwSequence)
        nPlace = PlaceAtOrBefore(channel.m_order, m_dwSequence);
    if (nPlace >= 0 && channel.m_order[static_cast<uint32_t>(nPlace)].m_dwSequence == m_dwSequence &&
        channel.m_order[static_cast<uint32_t>(nPlace)].m_nEntry >= 0) {
        channel.m_order[static_cast<uint32_t>(nPlace)].m_nEntry = -1;
        ++channel.m_dwEmptyPlaces;
    }
}
