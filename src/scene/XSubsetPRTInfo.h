#pragma once
// Radiance-transfer information of a subset: a flag word and, with the flag
// of value 4, two parameters. Files of the old exporter carry a process
// address and an entry count under tag 2 in place of a table; it is never
// followed, and this writer stores no address there (zeros).

#include "scene/VQStruct.h"

#include <cstdint>

class XSubsetPRTInfo : public VQStruct {
public:
    static constexpr uint32_t kHasParameters = 4;

    uint32_t m_dwFlags = 0;        // 1
    uint32_t m_dwPrtParam0 = 0;    // 3, with kHasParameters
    uint32_t m_dwPrtParam1 = 0;    // 4, with kHasParameters

    void Transfer(VQArchive& ar) override;
};
