#pragma once
#include "config/ITrigger.h"
#include "config/ITriggerTarget.h"
#include "core/TrackedPtr.h"

#include <cstdint>
#include <sigc++/signal.h>
#include <vector>

// Tests watched objects once per period (or every frame without a period)
// and emits its signal for each object that passes Test. Each due test runs
// only with the trigger's chance.
class InteractiveObjectTrigger : public ITrigger {
public:
    // Entry states: watched, or removed and dropped at the next test.
    static constexpr int32_t kWatched = 0;
    static constexpr int32_t kRemoved = -1;

    InteractiveObjectTrigger() = default;
    ~InteractiveObjectTrigger() override;

    void update() override;
    // Whether the object passes; every object does here.
    virtual bool Test(ITriggerTarget* pObject);

    // Starts testing: the first test is due a period from now.
    void run(float fPeriod) noexcept;
    bool isRunned() const noexcept { return m_fNextTestTime >= 0.0f; }
    // Stops testing; the period stays.
    void cancel() noexcept { m_fNextTestTime = -1.0f; }

    // An object watched already (or marked removed) keeps its place.
    void addInteractiveObject(ITriggerTarget* pObject);
    void removeInteractiveObject(ITriggerTarget* pObject);
    void removeAllInteractiveObjects() noexcept { m_aWatched.clear(); }

    // Clamped to 0..1.
    void setChance(float fChance) noexcept;
    float getChance() const noexcept { return m_fChance; }

    float GetPeriod() const noexcept { return m_fPeriod; }
    float GetNextTestTime() const noexcept { return m_fNextTestTime; }
    uint32_t GetWatchedCount() const noexcept { return static_cast<uint32_t>(m_aWatched.size()); }

    // Emitted with each object that passes a test; the script bridge hands
    // the script the object's script object.
    sigc::signal<void(ITriggerTarget*)> signal;

private:
    struct Watched {
        TrackedPtr<ITriggerTarget> pObject;
        int32_t nState = kWatched;
    };

    Watched* Find(const ITriggerTarget* pObject) noexcept;
    bool DrawChance() const noexcept;
    void DropRemoved();
    void TestAll();

    float m_fChance = 1.0f;
    float m_fNextTestTime = -1.0f;
    float m_fPeriod = -1.0f;
    // Tracked, so an object released while watched reads null and is skipped.
    std::vector<Watched> m_aWatched;
};
