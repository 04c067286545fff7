#include "platform/gpu/FormatSupport.h"

#include "platform/gpu/Formats.h"
#include "platform/gpu/Image.h"

namespace gpu {

bool CheckFormatSupport(uint32_t usage, uint32_t resourceType, uint32_t format)
{
    const FormatInfo* pInfo = FindFormat(format);
    if (!pInfo)
        return false;
    if (usage & QUERY_USAGE_DEPTHSTENCIL)
        return pInfo->depth && resourceType != RT_VOLUME;
    if (pInfo->depth)
        return false;
    if ((usage & (QUERY_USAGE_RENDERTARGET | QUERY_USAGE_POSTPIXELSHADER_BLENDING | QUERY_USAGE_VERTEXTEXTURE)) &&
        pInfo->compressed)
        return false;
    return true;
}

} // namespace gpu
