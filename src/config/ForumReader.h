#pragma once
// A short-lived cursor over one channel of the bus. Reading consumes: a
// message is gone once the reader has moved past it or closed it, unless it
// was asked to be re-posted or the channel is per-frame. Messages come out in
// post order; places emptied by other readers are skipped.

#include "config/ForumMessage.h"

#include <cstdint>

class ForumReader {
public:
    ForumReader() = default;
    explicit ForumReader(uint32_t dwChannel) { Open(dwChannel); }
    ~ForumReader();
    ForumReader(const ForumReader&) = delete;
    ForumReader& operator=(const ForumReader&) = delete;

    // Closes the current message and looks the channel up once: a channel
    // made later is not seen by this reader.
    void Open(uint32_t dwChannel);
    // Moves to the next message; false (kind and message null) at the end.
    bool Next(ForumKind& kind, CForumMessage*& pMessage);
    // Consumes the current message (or re-posts it, see Repost).
    void Close();
    // Asks that the current message come back on its channel when closed:
    // after fDelay seconds of bus time (-0.5: at the next update), shown at
    // every update for fLifetime seconds (0: once).
    void Repost(float fDelay = -0.5f, float fLifetime = 0.0f);

private:
    void CloseLocked();
    void ResetRepost();
    // Positions the reader before the first message of the channel.
    void StartAt(uint32_t dwChannel);

    uint32_t m_dwChannel = 0;
    int32_t m_nChannelIndex = -1;
    int32_t m_nPosition = -1;          // place in the reading order
    uint32_t m_dwGeneration = 0;       // of the order m_nPosition belongs to
    int32_t m_nEntry = -1;             // the current message's entry
    uint32_t m_dwSequence = 0;         // the current (or last) message's sequence
    bool m_bRepost = false;
    float m_fRepostDelay = -0.5f;
    float m_fRepostLifetime = 0.0f;
};
