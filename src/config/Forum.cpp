/*
 * Routes posted messages through two arrays per channel: Post puts a message in pending on a
 * per-frame channel and in visible otherwise, and Update moves pending entries that have come due
 * into visible. Readers follow the sequence-sorted order that RebuildOrder makes from visible once
 * the channel is marked dirty. Post, Update and Clear take the lock; the private helpers rely on
 * their caller holding it.
 */
#include "config/Forum.h"

#include "core/SpinLockGuard.h"

#include <algorithm>

Forum* Forum::s_pInstance = nullptr;

Forum::Forum() { s_pInstance = this; }

Forum::~Forum() {
    Clear();
    // A bus constructed later may have taken over the pointer, and it must stay published.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

int32_t Forum::FindChannel(uint32_t dwId) const {
    for (uint32_t i = 0; i < m_channels.GetSize(); ++i) {
        if (m_channels[i].m_dwId == dwId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

ForumChannel& Forum::ChannelFor(uint32_t dwId) {
    const int32_t found = FindChannel(dwId);
    if (found >= 0)
        return m_channels[static_cast<uint32_t>(found)];
    ForumChannel* pChannel = nullptr;
    for (ForumChannel& channel : m_channels) {
        if (channel.IsFree()) {
            pChannel = &channel;
            break;
        }
    }
    if (!pChannel)
        pChannel = m_channels.AddNew();
    pChannel->m_dwId = dwId;
    // A reused record still carries its old order, so it must be rebuilt before a reader walks it.
    pChannel->m_bDirty = true;
    pChannel->m_dwEmptyPlaces = 0;
    return *pChannel;
}

uint32_t Forum::TakeFreeEntry(ARRAY<ForumEntry>& entries) {
    for (uint32_t i = 0; i < entries.GetSize(); ++i) {
        if (entries[i].IsFree())
            return i;
    }
    entries.AddNew();
    return entries.GetSize() - 1;
}

void Forum::Post(uint32_t dwChannel, ForumKind kind, CForumMessage* pMessage) {
    // The bus owns what it is given, even what it cannot carry: no kind, or
    // the id that marks free channel records.
    if (!kind || dwChannel == ForumChannel::kFreeId) {
        delete pMessage;
        return;
    }
    if (!pMessage)
        return;
    SpinLockGuard guard(m_lock);
    ForumChannel& channel = ChannelFor(dwChannel);
    const bool perFrame = channel.IsPerFrame();
    ARRAY<ForumEntry>& entries = perFrame ? channel.m_pending : channel.m_visible;
    const uint32_t index = TakeFreeEntry(entries);
    ForumEntry& entry = entries[index];
    entry.m_fDueTime = perFrame ? ForumEntry::kNextUpdate : ForumEntry::kVisible;
    entry.m_fLifetimeEnd = 0.0f;
    entry.m_kind = kind;
    entry.m_bOwned = true;
    entry.m_pMessage = pMessage;
    entry.m_dwSequence = NextSequence();
    // The newest message goes last, after every place still waiting, so the
    // channel keeps post order.
    if (!perFrame && !channel.m_bDirty)
        channel.m_order.Add(ForumPlace{static_cast<int32_t>(index), entry.m_dwSequence});
}

void Forum::Update(float fTime) {
    SpinLockGuard guard(m_lock);
    uint32_t dwInUse = 0;
    for (uint32_t i = 0; i < m_channels.GetSize(); ++i) {
        ForumChannel& channel = m_channels[i];
        if (channel.IsFree())
            continue;
        UpdateChannel(channel, fTime);
        // Sizes are tested, not entries in use: a visible array holding only free entries still
        // keeps its channel.
        if (channel.m_visible.GetSize() == 0 && channel.m_pending.GetSize() == 0)
            channel.m_dwId = ForumChannel::kFreeId;
        else
            dwInUse = i + 1;
    }
    // Only trailing free records are cut, because readers hold channel indices: with slots 0 and 2
    // in use and 1 free, the size stays 3.
    m_channels.SetSize(dwInUse);
    m_fTime = fTime;
}

void Forum::UpdateChannel(ForumChannel& channel, float fTime) {
    if (channel.IsPerFrame()) {
        DeleteEntries(channel.m_visible);
        channel.m_visible.SetSize(0);
        channel.m_bDirty = true;
    }
    uint32_t dwKept = 0;
    for (uint32_t i = 0; i < channel.m_pending.GetSize(); ++i) {
        ForumEntry& pending = channel.m_pending[i];
        if (pending.IsFree())
            continue;
        // A message re-posted at bus time 10 with delay 2 is due at 12: an update at 11 keeps it,
        // one at 12 shows it. The next-update marker is tested apart, so it is due whatever the
        // time.
        if (pending.m_fDueTime != ForumEntry::kNextUpdate && pending.m_fDueTime > fTime) {
            dwKept = i + 1;
            continue;
        }
        DropVisibleCopy(channel, pending.m_pMessage);
        ForumEntry& shown = channel.m_visible[TakeFreeEntry(channel.m_visible)];
        shown.m_kind = pending.m_kind;
        shown.m_pMessage = pending.m_pMessage;
        shown.m_fDueTime = ForumEntry::kVisible;
        shown.m_fLifetimeEnd = 0.0f;
        // A fresh sequence places the message after those already showing, not at its old place.
        shown.m_dwSequence = NextSequence();
        channel.m_bDirty = true;
        // With a lifetime end of 15, updates at 12 and 14 show unowned copies while the pending
        // entry stays the owner; the first update at 15 or later hands ownership over and frees
        // the pending entry.
        if (pending.m_fLifetimeEnd == 0.0f || pending.m_fLifetimeEnd <= fTime) {
            shown.m_bOwned = pending.m_bOwned;
            pending = ForumEntry{};
        } else {
            shown.m_bOwned = false;
            dwKept = i + 1;
        }
    }
    channel.m_pending.SetSize(dwKept);
}

void Forum::DropVisibleCopy(ForumChannel& channel, const CForumMessage* pMessage) {
    for (ForumEntry& entry : channel.m_visible) {
        if (!entry.IsFree() && !entry.m_bOwned && entry.m_pMessage == pMessage) {
            entry = ForumEntry{};
            channel.m_bDirty = true;
        }
    }
}

void Forum::RebuildOrder(ForumChannel& channel) {
    channel.m_order.SetSize(0);
    for (uint32_t i = 0; i < channel.m_visible.GetSize(); ++i) {
        const ForumEntry& entry = channel.m_visible[i];
        if (!entry.IsFree())
            channel.m_order.Add(ForumPlace{static_cast<int32_t>(i), entry.m_dwSequence});
    }
    // Slots are reused, so slot order is not post order: sequence 9 in slot 0 and 4 in slot 1 must
    // read as slot 1, then 0.
    std::sort(channel.m_order.begin(), channel.m_order.end(),
              [](const ForumPlace& a, const ForumPlace& b) { return a.m_dwSequence < b.m_dwSequence; });
    channel.m_bDirty = false;
    channel.m_dwEmptyPlaces = 0;
    ++channel.m_dwGeneration;
}

void Forum::DeleteEntries(ARRAY<ForumEntry>& entries) {
    for (ForumEntry& entry : entries) {
        // An unowned entry shares its message with a pending entry, which deletes it; deleting it
        // here too would free it twice.
        if (!entry.IsFree() && entry.m_bOwned)
            delete entry.m_pMessage;
        entry = ForumEntry{};
    }
}

void Forum::Clear() {
    SpinLockGuard guard(m_lock);
    for (ForumChannel& channel : m_channels) {
        DeleteEntries(channel.m_visible);
        DeleteEntries(channel.m_pending);
    }
    m_channels.SetSize(0);
}
