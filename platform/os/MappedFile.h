#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace os {

// A whole file mapped read-only for the life of the object; readers work on
// the bytes in place. An empty file opens with no bytes.
class MappedFile {
public:
    enum class Result { Opened, NotFound, Unreadable };

    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // NotFound for a missing path or a folder; Unreadable when the file
    // exists but cannot be opened or mapped.
    Result Open(std::string_view enginePath);
    void Close();

    const uint8_t* Data() const noexcept { return m_pData; }
    size_t Size() const noexcept { return m_nSize; }

private:
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    bool m_bMapped = false;
};

} // namespace os
