#pragma once
// The process's clipboard: blocks of bytes kept under formats registered by
// name (the same number for the same name). One owner at a time holds it
// open; every change needs it open, and opening fails while another holds it.
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <string>
#include <vector>

namespace os {

class Clipboard {
public:
    static Clipboard& Instance();
    // Empty, closed, formats kept (tests).
    void Reset();

    // 0 for an empty name; numbers start at 0xC000.
    unsigned RegisterFormat(std::string_view name);

    // False while another owner holds it open.
    bool Open(const void* owner);
    void Close(const void* owner);
    // These need the clipboard open by the owner; false otherwise.
    bool Empty(const void* owner);
    bool SetData(const void* owner, unsigned format, std::vector<uint8_t> data);
    bool GetData(const void* owner, unsigned format, std::vector<uint8_t>& out) const;
    // Needs no opening.
    bool IsFormatAvailable(unsigned format) const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::string, unsigned> m_formats;
    std::unordered_map<unsigned, std::vector<uint8_t>> m_data;
    const void* m_pOwner = nullptr;
};

} // namespace os
