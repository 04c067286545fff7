#pragma once
// The records of one bus channel. Records are reused through their free
// markers rather than removed, so steady traffic allocates only messages.

#include "config/ForumMessage.h"
#include "core/Array.h"

#include <cstdint>

struct ForumEntry {
    static constexpr float kVisible = -1.0f;     // due time of a posted entry
    static constexpr float kNextUpdate = -0.5f;  // due at the next update
    static constexpr float kForever = 1e9f;

    bool IsFree() const { return m_kind == nullptr; }

    float m_fDueTime = kNextUpdate;
    float m_fLifetimeEnd = 0.0f;       // 0: none
    ForumKind m_kind = nullptr;        // null marks a free entry
    bool m_bOwned = false;             // the bus deletes the message
    CForumMessage* m_pMessage = nullptr;
    uint32_t m_dwSequence = 0;
};

// One place of a channel's reading order; an empty place has entry -1.
struct ForumPlace {
    int32_t m_nEntry = -1;
    uint32_t m_dwSequence = 0;
};

struct ForumChannel {
    static constexpr uint32_t kFreeId = 0xFFFFFFFFu;
    static constexpr uint32_t kPerFrameBit = 0x04000000u;

    bool IsFree() const { return m_dwId == kFreeId; }
    bool IsPerFrame() const { return (m_dwId & kPerFrameBit) != 0; }

    uint32_t m_dwId = kFreeId;
    ARRAY<ForumEntry> m_visible;
    ARRAY<ForumEntry> m_pending;
    // Places in ascending sequence order; rebuilt when dirty.
    ARRAY<ForumPlace> m_order;
    bool m_bDirty = true;
    uint32_t m_dwEmptyPlaces = 0;
    // Counts rebuilds, so a reader knows when its position must be found again.
    uint32_t m_dwGeneration = 0;
};
