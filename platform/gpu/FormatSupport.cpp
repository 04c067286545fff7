/*
 * Answers format questions from the format table, and asks the GL driver only for sample counts.
 */
#include "platform/gpu/FormatSupport.h"

#include "platform/gpu/Formats.h"
#include "platform/gpu/Image.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace gpu {

bool CheckFormatSupport(uint32_t usage, uint32_t resourceType, uint32_t format)
{
    const FormatInfo* pInfo = FindFormat(format);
    if (!pInfo)
        return false;
    // A depth request is decided here; other usage bits set beside it are not looked at.
    if (usage & QUERY_USAGE_DEPTHSTENCIL)
        return pInfo->depth && resourceType != RT_VOLUME;
    if (pInfo->depth)
        return false;
    if ((usage & (QUERY_USAGE_RENDERTARGET | QUERY_USAGE_POSTPIXELSHADER_BLENDING | QUERY_USAGE_VERTEXTEXTURE)) &&
        pInfo->compressed)
        return false;
    return true;
}

uint32_t MaxSampleCount(uint32_t format)
{
    const FormatInfo* pInfo = FindFormat(format);
    if (!pInfo || pInfo->compressed)
        return 1;
    // Starts at 0, so a query that writes nothing ends as 1 sample.
    GLint most = 0;
    glGetIntegerv(pInfo->depth ? GL_MAX_DEPTH_TEXTURE_SAMPLES : GL_MAX_COLOR_TEXTURE_SAMPLES, &most);
    return most > 1 ? uint32_t(most) : 1u;
}

} // namespace gpu
