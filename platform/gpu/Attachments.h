#pragma once
// Attaching surfaces and depth textures to the bound framebuffer: shared by
// the device's drawing and its copies between the window and textures.

#include "platform/gpu/Formats.h"
#include "platform/gpu/Surface.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace gpu {

inline void AttachSurface(GLenum target, GLenum attachment, const Surface* pSurface)
{
    if (!pSurface) {
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, 0, 0);
        return;
    }
    pSurface->GetTexture().Attach(target, attachment, pSurface->GetFace(), pSurface->GetLevel());
}

// A depth texture's level at the depth (and stencil, when it has one) attachment.
inline void AttachDepth(GLenum target, const Texture* pTexture, uint32_t face, uint32_t level)
{
    const bool stencil = pTexture && pTexture->GetFormatInfo().hasStencil;
    AttachSurface(target, GL_DEPTH_STENCIL_ATTACHMENT, nullptr);
    AttachSurface(target, GL_DEPTH_ATTACHMENT, nullptr);
    if (pTexture)
        pTexture->Attach(target, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, face, level);
}

inline void AttachDepth(GLenum target, const Surface* pSurface)
{
    if (pSurface)
        AttachDepth(target, &pSurface->GetTexture(), pSurface->GetFace(), pSurface->GetLevel());
    else
        AttachDepth(target, nullptr, 0, 0);
}

} // namespace gpu
