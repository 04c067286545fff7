#pragma once
// The look targets of one person, the last one current. It releases only
// the targets it owns (flag 0x02); the others belong to whoever made them.
#include "core/List.h"

class CLookTarget;

class LookTargetQueue {
public:
    LookTargetQueue() = default;
    ~LookTargetQueue();
    LookTargetQueue(const LookTargetQueue&) = delete;
    LookTargetQueue& operator=(const LookTargetQueue&) = delete;

    // Current at once; a target already queued moves to the end.
    void PushBack(CLookTarget* pTarget);
    // Current only once every other target has left.
    void PushFront(CLookTarget* pTarget);
    void Remove(CLookTarget* pTarget) noexcept;
    bool Contains(const CLookTarget* pTarget) const noexcept;
    void Clear() noexcept;
    // The current target leaves when its time is up (the last one not owned
    // stays); the target current after that starts its time again.
    void Update(float fNow);

    CLookTarget* GetCurrent() const noexcept;
    uint32_t GetSize() const noexcept { return m_targets.GetSize(); }

private:
    LIST<CLookTarget*> m_targets;
};
