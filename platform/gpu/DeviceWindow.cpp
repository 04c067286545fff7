// The device's back buffer in the window's own framebuffer: where its pixels
// live, the copies between the window and the back buffer's textures, and
// Present.
#include "platform/gpu/Attachments.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"

namespace gpu {
namespace {

// Restores the scissor test a blit turned off.
class ScissorOff {
public:
    ScissorOff() : m_bOn(glIsEnabled(GL_SCISSOR_TEST)) { glDisable(GL_SCISSOR_TEST); }
    ~ScissorOff()
    {
        if (m_bOn)
            glEnable(GL_SCISSOR_TEST);
    }
    ScissorOff(const ScissorOff&) = delete;
    ScissorOff& operator=(const ScissorOff&) = delete;

private:
    GLboolean m_bOn;
};

} // namespace

bool Device::DrawIntoWindow(bool enable)
{
    if (enable && !m_bClipControl)
        return false;
    if (enable == m_bWindow)
        return true;
    // Whatever was drawn goes along to where the back buffer now lives.
    if (!enable)
        MoveBackBuffer(Home::Texture);
    m_bWindow = enable;
    m_home = Home::Texture;
    if (!enable && m_bBoundToWindow) {
        m_bBoundToWindow = false;
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        ApplyViewport();
        ApplyScissor();
    }
    m_bFramebufferDirty = true;
    BindFramebuffer();
    return true;
}

bool Device::ReadBackBuffer(Image& image)
{
    MoveBackBuffer(Home::Texture);
    return m_pBackBuffer->ReadImage(image);
}

bool Device::IsWindowSurface(const Surface* pSurface) const
{
    return m_bWindow && pSurface && (pSurface == m_pBackBuffer.get() || pSurface == m_pDepthStencil.get());
}

// The window's framebuffer has one colour buffer and its own depth-stencil:
// the back buffer alone, with the default depth or none.
bool Device::WindowBindable() const
{
    if (!m_bWindow || m_targets[0] != m_pBackBuffer.get() || m_pDepth != m_pDepthStencil.get())
        return false;
    for (uint32_t i = 1; i < kMaxRenderTargets; ++i)
        if (m_targets[i])
            return false;
    return true;
}

int32_t Device::GlRow(int32_t top, int32_t height) const
{
    return m_bBoundToWindow ? int32_t(m_height) - top - height : top;
}

void Device::MoveBackBuffer(Home home)
{
    if (!m_bWindow || m_home == home)
        return;
    const ScissorOff scissor;
    const GLint w = GLint(m_width), h = GLint(m_height);
    const bool toWindow = home == Home::Window;
    const GLuint texture = toWindow ? m_scratchFbo[0] : m_scratchFbo[1];
    const GLenum textureSide = toWindow ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
    glBindFramebuffer(toWindow ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(textureSide, texture);
    AttachSurface(textureSide, GL_COLOR_ATTACHMENT0, m_pBackBuffer.get());
    AttachDepth(textureSide, m_pDepthStencil.get());
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    if (toWindow) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDrawBuffer(GL_BACK);
    } else {
        glReadBuffer(GL_BACK);
        glDrawBuffers(1, &attachment);
    }
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Apart from the colour: a window whose depth format differs from ours
    // refuses this blit, and the colour must not go with it.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    while (glGetError() != GL_NO_ERROR) {
    }
    AttachDepth(textureSide, nullptr);
    AttachSurface(textureSide, GL_COLOR_ATTACHMENT0, nullptr);
    if (!toWindow) {
        m_pBackBuffer->MarkGpuWritten();
        m_pDepthStencil->MarkGpuWritten();
    }
    m_home = home;
    // The next draw decides again which framebuffer it needs.
    m_bFramebufferDirty = true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_bBoundToWindow ? 0 : m_fbo);
}

// A copy with the window on one side (its rows mirrored) and a texture on the
// other; samples are resolved first, as a mirrored blit cannot resolve.
bool Device::BlitWindow(Surface& source, const Rect& s, Surface& dest, const Rect& d, bool linear)
{
    const bool fromWindow = IsWindowSurface(&source) && m_home == Home::Window;
    const bool toWindow = IsWindowSurface(&dest);
    if (fromWindow && toWindow)
        return false;
    if (toWindow)
        MoveBackBuffer(Home::Window);
    const Texture* pRead = &source.GetTexture();
    uint32_t face = source.GetFace(), level = source.GetLevel();
    if (!fromWindow && pRead->IsMultisampled()) {
        pRead = pRead->Resolve();
        face = level = 0;
        if (!pRead)
            return false;
    }
    const bool depth = source.IsDepth();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fromWindow ? 0 : m_scratchFbo[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toWindow ? 0 : m_scratchFbo[1]);
    if (!fromWindow)
        depth ? AttachDepth(GL_READ_FRAMEBUFFER, pRead, face, level)
              : pRead->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face, level);
    if (!toWindow)
        depth ? AttachDepth(GL_DRAW_FRAMEBUFFER, &dest) : AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &dest);
    if (!depth) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0;
        glReadBuffer(fromWindow ? GL_BACK : GL_COLOR_ATTACHMENT0);
        toWindow ? glDrawBuffer(GL_BACK) : glDrawBuffers(1, &attachment);
    }
    const GLbitfield mask = !depth ? GL_COLOR_BUFFER_BIT
                                   : GL_DEPTH_BUFFER_BIT | (pRead->GetFormatInfo().hasStencil ? GL_STENCIL_BUFFER_BIT : 0);
    const int32_t h = int32_t(m_height);
    const int32_t sy0 = fromWindow ? h - s.top : s.top, sy1 = fromWindow ? h - s.bottom : s.bottom;
    const int32_t dy0 = toWindow ? h - d.top : d.top, dy1 = toWindow ? h - d.bottom : d.bottom;
    {
        const ScissorOff scissor;
        glBlitFramebuffer(s.left, sy0, s.right, sy1, d.left, dy0, d.right, dy1, mask, linear ? GL_LINEAR : GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_bBoundToWindow ? 0 : m_fbo);
    if (!toWindow)
        dest.MarkGpuWritten();
    return true;
}

void Device::Present()
{
    if (m_bWindow) {
        // The frame is in the window already, unless something drew it beside another target.
        MoveBackBuffer(Home::Window);
        dxut::Present();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_bFramebufferDirty = true;
        return;
    }
    // Our targets are top row first; the window's first row is its bottom.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchFbo[0]);
    AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_pBackBuffer.get());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    {
        const ScissorOff scissor;
        const GLint w = GLint(m_width), h = GLint(m_height);
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    dxut::Present();
    // The window stays bound so that screenshots read what was shown.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace gpu
