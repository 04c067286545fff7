#pragma once
// The message bus: messages posted on numbered channels and read through
// ForumReader cursors. Channels whose id has bit 0x04000000 are per-frame:
// what is posted on them shows after the next update, is seen by every reader
// of that frame and is dropped by the update after. Other channels show a
// post at once and keep it until a reader consumes it. Every operation holds
// one lock, so any thread may post.

#include "config/ForumChannel.h"
#include "core/RecursiveSpinLock.h"

class ForumReader;

class Forum {
public:
    // The global input channel (per-frame).
    static constexpr uint32_t kInputChannel = 0x04000309u;

    Forum();
    ~Forum();
    Forum(const Forum&) = delete;
    Forum& operator=(const Forum&) = delete;

    // The bus published by the last constructed one; null when none.
    static Forum* Instance() { return s_pInstance; }

    // Queues the message; the bus owns it from here on. A null message is
    // ignored; one without a kind or on the id 0xFFFFFFFF is deleted.
    void Post(uint32_t dwChannel, ForumKind kind, CForumMessage* pMessage);
    // Advances the bus to the given real time.
    void Update(float fTime);
    // Deletes every message and removes every channel.
    void Clear();

    float GetTime() const { return m_fTime; }

private:
    friend class ForumReader;

    int32_t FindChannel(uint32_t dwId) const;
    ForumChannel& ChannelFor(uint32_t dwId);
    uint32_t NextSequence() { return ++m_dwSequence; }
    void UpdateChannel(ForumChannel& channel, float fTime);
    // Drops an earlier unowned copy of a lingering message, so that each
    // message shows at most once.
    static void DropVisibleCopy(ForumChannel& channel, const CForumMessage* pMessage);
    static void RebuildOrder(ForumChannel& channel);
    static uint32_t TakeFreeEntry(ARRAY<ForumEntry>& entries);
    static void DeleteEntries(ARRAY<ForumEntry>& entries);

    static Forum* s_pInstance;

    ARRAY<ForumChannel> m_channels;
    RecursiveSpinLock m_lock;
    float m_fTime = -0.0001f;
    uint32_t m_dwSequence = 0;
};
