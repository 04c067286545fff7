/*
 * Adds and clears queue entries, keeping a zero word right after the last one.
 */
#include "app/KeyQueue.h"

bool KeyQueue::Push(uint32_t dwEntry) {
    if (dwEntry == 0 || m_dwCount >= kCapacity)
        return false;
    m_adwWords[m_dwCount++] = dwEntry;
    // The count is at most 1023 here, which is the last of the 1024 words.
    m_adwWords[m_dwCount] = 0;
    return true;
}

void KeyQueue::Clear() {
    m_dwCount = 0;
    m_adwWords[0] = 0;
}
