/*
 * Gives each accepted usage and index pair a fixed attribute slot from 0 to 15; the slots are
 * distinct except that POSITION and POSITIONT share slot 0, so one declaration cannot feed both
 * separately.
 */
#include "platform/gpu/VertexDeclaration.h"

namespace gpu {

int AttributeLocation(uint8_t usage, uint8_t usageIndex)
{
    switch (usage) {
    case DECLUSAGE_POSITION:
    case DECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
    case DECLUSAGE_NORMAL: return usageIndex == 0 ? 1 : -1;
    case DECLUSAGE_COLOR: return usageIndex < 2 ? 2 + usageIndex : -1;
    case DECLUSAGE_TANGENT: return usageIndex == 0 ? 4 : -1;
    case DECLUSAGE_BINORMAL: return usageIndex == 0 ? 5 : -1;
    case DECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 6 : -1;
    case DECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 7 : -1;
    case DECLUSAGE_TEXCOORD: return usageIndex < 8 ? 8 + usageIndex : -1;
    default: return -1;
    }
}

} // namespace gpu
