/*
 * Holds one process-wide store of byte blocks, guarded by a mutex for each call and by an owner
 * pointer across calls. A user opens it, empties, sets or reads data under the same owner pointer,
 * then closes it. The data stays after closing, for the next owner to read.
 */
#include "platform/os/Clipboard.h"

namespace os {

Clipboard& Clipboard::Instance() {
    static Clipboard clipboard;
    return clipboard;
}

void Clipboard::Reset() {
    std::lock_guard guard(m_lock);
    m_data.clear();
    m_pOwner = nullptr;
}

unsigned Clipboard::RegisterFormat(std::string_view name) {
    if (name.empty())
        return 0;
    std::lock_guard guard(m_lock);
    const auto [it, added] = m_formats.try_emplace(std::string(name), 0u);
    // The new entry is already in the map, hence the minus 1: the first name gets 0xC000, the
    // second 0xC001. Names are not erased, not even by Reset, so numbers stay unique.
    if (added)
        it->second = 0xC000u + static_cast<unsigned>(m_formats.size() - 1);
    return it->second;
}

bool Clipboard::Open(const void* owner) {
    std::lock_guard guard(m_lock);
    // The current owner may open again, but opens are not counted: a single Close releases it.
    if (!owner || (m_pOwner && m_pOwner != owner))
        return false;
    m_pOwner = owner;
    return true;
}

void Clipboard::Close(const void* owner) {
    std::lock_guard guard(m_lock);
    if (m_pOwner == owner)
        m_pOwner = nullptr;
}

bool Clipboard::Empty(const void* owner) {
    std::lock_guard guard(m_lock);
    if (!owner || m_pOwner != owner)
        return false;
    m_data.clear();
    return true;
}

bool Clipboard::SetData(const void* owner, unsigned format, std::vector<uint8_t> data) {
    std::lock_guard guard(m_lock);
    if (!owner || m_pOwner != owner || format == 0)
        return false;
    m_data[format] = std::move(data);
    return true;
}

bool Clipboard::GetData(const void* owner, unsigned format, std::vector<uint8_t>& out) const {
    std::lock_guard guard(m_lock);
    if (!owner || m_pOwner != owner)
        return false;
    const auto it = m_data.find(format);
    if (it == m_data.end())
        return false;
    out = it->second;
    return true;
}

bool Clipboard::IsFormatAvailable(unsigned format) const {
    std::lock_guard guard(m_lock);
    return m_data.count(format) != 0;
}

} // namespace os
