#pragma once
#include <array>
#include <cstdint>

// One of the GUI's key queues: up to 1023 entries and the terminating zero in
// 1024 words. Entries that do not fit are dropped, so a frame with a burst
// of keys (or a long mission load, when nobody empties the queue) never
// writes past it.
class KeyQueue {
public:
    static constexpr uint32_t kWords = 1024;
    static constexpr uint32_t kCapacity = kWords - 1;

    // False when the entry was dropped (a zero entry is never queued).
    bool Push(uint32_t dwEntry);
    uint32_t GetCount() const { return m_dwCount; }
    const uint32_t* GetWords() const { return m_adwWords.data(); }

    // Hands every entry to fn in order, then empties the queue.
    template <class Fn>
    void Drain(Fn&& fn) {
        for (uint32_t i = 0; i < m_dwCount; ++i)
            fn(m_adwWords[i]);
        Clear();
    }
    void Clear();

private:
    std::array<uint32_t, kWords> m_adwWords{};
    uint32_t m_dwCount = 0;
};
