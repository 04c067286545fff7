#pragma once
// The key codes widgets receive: a character as it is, or the high bit
// plus the virtual-key number for any other key.

#include <cstdint>

namespace Gui::keys {

constexpr uint32_t kVirtual = 0x80000000;

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kEnd = 0x23;
constexpr uint8_t kHome = 0x24;
constexpr uint8_t kLeft = 0x25;
constexpr uint8_t kRight = 0x27;
constexpr uint8_t kDelete = 0x2E;

constexpr uint32_t virtualKey(uint8_t key) noexcept
{
    return kVirtual | key;
}

} // namespace Gui::keys
