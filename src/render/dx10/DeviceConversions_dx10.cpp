/*
 * Stateless number mappings in which input outside the known range gives 0 and not an error.
 */
#include "render/dx10/DeviceConversions_dx10.h"

namespace dx10 {

uint32_t SampleCountOfMultisampleType(uint32_t type)
{
    if (type == 0)
        return 1;
    return type >= 2 && type <= 16 ? type : 0;
}

uint32_t MultisampleTypeOfSampleCount(uint32_t count)
{
    return count >= 2 && count <= 16 ? count : 0;
}

uint32_t TopologyOfPrimitiveType(uint32_t type)
{
    return type >= 1 && type <= 5 ? type : 0;
}

// Strips share vertices between neighbours: 10 triangles take 30 elements as a list but 12 as a
// strip. Zero primitives must give 0, not 2.
uint32_t ElementCount(uint32_t type, uint32_t primitives)
{
    switch (type) {
    case 1: return primitives;
    case 2: return 2 * primitives;
    case 3: return primitives ? primitives + 1 : 0;
    case 4: return 3 * primitives;
    case 5: return primitives ? primitives + 2 : 0;
    default: return 0;
    }
}

} // namespace dx10
