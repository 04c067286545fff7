#pragma once
// A named group of bindings with its own bus channel. The owner assigns the
// channel (ObjectIdCounter) and registers the block with the input system;
// a block unregisters itself when it goes away. A block read from the
// bindings file takes its channel and device mask as it is loaded.

#include "config/InputDeflection.h"
#include "config/InputKey.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

struct INPUT_BLOCK : EdaxStruct {
    static constexpr uint32_t kNoChannel = 0xFFFFFFFFu;
    // The device mask of blocks read from the bindings file: keyboard and
    // mouse buttons (0x20 belongs to no device).
    static constexpr uint32_t kLoadedDeviceMask = 0x31;

    INPUT_BLOCK() = default;
    INPUT_BLOCK(const INPUT_BLOCK&) = default;
    INPUT_BLOCK& operator=(const INPUT_BLOCK&) = default;
    ~INPUT_BLOCK() override;

    // Files hold the name and the bindings; channel and mask stay out.
    void Transfer(EdaxArchive& ar) override;
    // Reads the block, gives it a fresh channel and the loaded device mask,
    // and lists its name with the input system's loaded block names.
    void LoadXml(XmlDocument& doc) override;

    // The value of the first deflection with that command; 0 when none.
    float GetDeflectionValue(uint32_t dwCommand) const;

    StringA m_sName;
    uint32_t m_dwChannel = kNoChannel;
    uint32_t m_dwDeviceMask = 0;
    ARRAY<INPUT_KEY> m_aKey;
    ARRAY<INPUT_DEFLECTION> m_aDeflection;
};
