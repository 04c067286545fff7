#pragma once
#include "config/ITrigger.h"
#include "config/ITriggerOwner.h"

#include <cstdint>
#include <memory>
#include <vector>

// The triggers of one scene root, in the order they were added. The root
// embeds it: Update after its children have updated, Release when the root
// itself is released.
class TriggerList final : public ITriggerOwner {
public:
    TriggerList() = default;
    ~TriggerList();
    TriggerList(const TriggerList&) = delete;
    TriggerList& operator=(const TriggerList&) = delete;

    bool AddTrigger(ITrigger* pTrigger) override;

    // Deletes the released triggers, keeping the others' order, then updates
    // the rest. A trigger released or added during the updates is handled
    // in the next frame.
    void Update();
    // Deletes every trigger in list order and empties the list.
    void Release();

    uint32_t GetCount() const noexcept { return static_cast<uint32_t>(m_aTriggers.size()); }
    ITrigger* GetAt(uint32_t dwIndex) const noexcept
    {
        return dwIndex < m_aTriggers.size() ? m_aTriggers[dwIndex].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<ITrigger>> m_aTriggers;
};

// Hands a new trigger to its owner. Without an owner the trigger is deleted
// and an error logged; the result is then null.
ITrigger* GiveTriggerTo(ITriggerOwner* pOwner, std::unique_ptr<ITrigger> pTrigger);
