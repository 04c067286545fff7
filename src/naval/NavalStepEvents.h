#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

// What a vessel's physics step raises for the main thread. The hull body's
// step runs the AI, and with the multicore scheduler that step is a worker
// task: the AI's signals, the loss of the radio with the crew (which
// changes other objects' aggressor lists) and the AI's calls to the crew
// (its people are drawn and updated on the main thread) wait here, in the
// order raised, until the vessel's next Update hands them out there.
enum class NavalStepEvent : uint8_t {
    OrderComplete,
    EnemyDetect,
    NoEnemies,
    TypedEnemyDetect,
    ObjectRecognize,
    EnemyAttack,
    Damage,
    EnemyTimeAlarmMessage,
    EnemyCountAlarmMessage,
    EndAttack,
    Retreat,
    Fire,
    RadioLostWithCrew,
    // The gunners take cover; the crew goes to its alarm stations.
    HideCrew,
    CrewAlarm,
};

class NavalStepEvents {
public:
    NavalStepEvents();
    NavalStepEvents(const NavalStepEvents&) = delete;
    NavalStepEvents& operator=(const NavalStepEvents&) = delete;

    // Any thread.
    void Raise(NavalStepEvent e);
    // Main thread: hands every waiting event to deliver, oldest first.
    // Events raised meanwhile wait for the next call.
    template <class Deliver>
    void DeliverAll(Deliver&& deliver)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_raised.empty())
                return;
            m_taken.swap(m_raised);
        }
        for (NavalStepEvent e : m_taken)
            deliver(e);
        m_taken.clear();
    }
    size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<NavalStepEvent> m_raised;
    std::vector<NavalStepEvent> m_taken;
};
