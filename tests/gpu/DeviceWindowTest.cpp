// The back buffer drawn straight into the window's framebuffer: the same
// picture as drawn into the back buffer's texture, with no copy on the way.
#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "GlDeviceFixture.h"
#include "GlProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace gpu;

// Draws one test frame twice, first into the back buffer's texture and then straight into the
// window, and checks that both give the same picture. The fixture builds a quad, a plain colour
// program and a yellow texture; DrawFrame issues the same calls in both modes, and probe pixels or
// whole images are compared afterwards. Switching with DrawIntoWindow decides where the frame
// lands, so it has to come before the drawing. The marker is magenta, a colour DrawFrame does not
// produce, so a texture that still holds it was not drawn into.
constexpr uint32_t kMarker = 0xFFFF00FF;

class DeviceWindow : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override
    {
        // Leaves SetUp when the base fixture failed, before m_device is used below.
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        if (!m_device->HasClipControl())
            GTEST_SKIP() << "the GL has no clip control";
        // Clockwise (Direct3D's front) quad over the whole viewport, y up, at depth 0.5.
        const float quad[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, -1, 0.5f};
        m_quad = Buffer::Create(BufferKind::Vertex, sizeof(quad), 0);
        std::memcpy(m_quad->Lock(0, 0, 0), quad, sizeof(quad));
        m_quad->Unlock();
        // Negating y puts the top of the quad on row 0, and it also reverses the winding: the
        // clockwise quad reaches GL counter-clockwise. DrawFrame's glFrontFace(GL_CCW) depends on
        // this.
        m_program = testsupport::BuildGlProgram(
            "#version 330 core\nlayout(location=0) in vec3 p;\nvoid main(){ gl_Position=vec4(p.x,-p.y,p.z,1); }\n",
            "#version 330 core\nuniform vec4 c; out vec4 o; void main(){ o=c; }\n");
        ASSERT_NE(m_program, 0u);
        auto texture = Texture::Create(TextureDesc{RT_TEXTURE, 8, 8, 1, 1, FMT_A8R8G8B8, USAGE_RENDERTARGET, POOL_DEFAULT});
        ASSERT_TRUE(texture);
        auto surface = Surface::OfTexture(*texture, 0, 0);
        m_device->ColorFill(*surface, nullptr, 0xFFFFFF00);
        m_yellow = std::move(texture);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed or skipped SetUp, so there may be no device, and
        // m_program may still be 0, which glDeleteProgram ignores.
        if (m_device) {
            m_device->DrawIntoWindow(false);
            // Unbound before m_quad is released below.
            m_device->SetStreamSource(0, nullptr, 0, 0);
            m_device->UseProgram(0);
            glDeleteProgram(m_program);
        }
        m_quad.reset();
        m_yellow.reset();
        GlDeviceFixture::TearDown();
    }

    // A frame that tells the rows apart: a clear, a clear rectangle, a green
    // quad in a top-half viewport under culling and depth, a second quad
    // behind it, and a scissored full-screen texture.
    void DrawFrame()
    {
        m_device->SetRenderTarget(0, nullptr);
        m_device->SetDepthStencil(&m_device->GetDefaultDepthStencil());
        m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        // Right and bottom are exclusive: columns 4 to 19, rows 40 to 59. The second quad later
        // covers rows up to 47, so red is left only below that.
        const Rect rect{4, 40, 20, 60};
        m_device->Clear(CLEAR_TARGET, 0xFFFF0000, 1.0f, 0, &rect, 1);
        VertexDeclaration decl({{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}});
        m_device->SetStreamSource(0, m_quad.get(), 0, 12);
        m_device->SetVertexDeclaration(&decl);
        m_device->UseProgram(m_program);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // glUniform4f writes to the program that is current in GL, so the program is made current
        // here directly before its colour is set.
        glUseProgram(m_program);
        glUniform4f(glGetUniformLocation(m_program, "c"), 0, 1, 0, 1);
        // Columns 8 to 55 and rows 0 to 31. The quad's z of 0.5 is stored as depth 0.5.
        m_device->SetViewport(8, 0, 48, 32, 0.0f, 1.0f);
        m_device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
        // Behind the first quad's depth: nothing of it shows there.
        glUniform4f(glGetUniformLocation(m_program, "c"), 0, 1, 1, 1);
        // Rows 16 to 47 over the full width. Equal near and far values flatten the quad to depth
        // 0.6, which loses GL_LESS against the first quad's 0.5 but wins against the cleared 1.0.
        // Cyan therefore shows everywhere in this viewport except columns 8 to 55 of rows 16 to
        // 31.
        m_device->SetViewport(0, 16, 64, 32, 0.6f, 0.6f);
        m_device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        m_device->SetViewport(0, 0, 64, 64, 0.0f, 1.0f);
        // Limits the full-screen texture to columns 48 to 59 and rows 48 to 61, so the probe at
        // (50, 50) is yellow and the one at (62, 50) keeps the clear colour.
        m_device->SetScissorRect(Rect{48, 48, 60, 62});
        m_device->EnableScissor(true);
        m_device->DrawTextureFullScreen(*m_yellow);
        m_device->EnableScissor(false);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    Image ReadBackBuffer()
    {
        Image image;
        EXPECT_TRUE(m_device->ReadBackBuffer(image));
        return image;
    }

    // Rows are top-down with 4 bytes per pixel. Bytes in B, G, R, A order read as a little-endian
    // word give 0xAARRGGBB, the form of the colours passed to Clear. In a 64 pixel wide image (30,
    // 10) starts at byte (10 * 64 + 30) * 4 = 2680.
    static uint32_t Pixel(const Image& image, uint32_t x, uint32_t y)
    {
        uint32_t v = 0;
        std::memcpy(&v, &image.data[(size_t(y) * image.info.width + x) * 4], 4);
        return v;
    }

    std::unique_ptr<Buffer> m_quad;
    std::unique_ptr<Texture> m_yellow;
    GLuint m_program = 0;
};

TEST_F(DeviceWindow, FrameDrawnIntoTheWindowIsTheTexturePicture)
{
    // The reference picture, drawn before window mode is switched on.
    DrawFrame();
    const Image expected = ReadBackBuffer();
    const struct {
        uint32_t x, y, argb;
        const char* what;
    } probes[] = {
        {2, 2, 0xFF0000FF, "the clear"},
        {10, 50, 0xFFFF0000, "the clear rectangle, top-down"},
        {30, 10, 0xFF00FF00, "the quad in the top-half viewport"},
        {30, 20, 0xFF00FF00, "the nearer quad where both viewports meet"},
        {2, 40, 0xFF00FFFF, "the farther quad below the first viewport"},
        {60, 20, 0xFF00FFFF, "the farther quad beside the first viewport"},
        {4, 10, 0xFF0000FF, "left of the first viewport, above the second"},
        {50, 50, 0xFFFFFF00, "the scissored texture"},
        {62, 50, 0xFF0000FF, "right of the scissor"},
    };
    for (const auto& p : probes)
        EXPECT_EQ(Pixel(expected, p.x, p.y), p.argb) << p.what;

    // Filled while the device still draws into the texture, so that a later draw reaching it would
    // overwrite the marker.
    m_device->ColorFill(m_device->GetBackBuffer(), nullptr, kMarker);
    ASSERT_TRUE(m_device->DrawIntoWindow(true));
    DrawFrame();
    dxut::BmpImage window;
    ASSERT_TRUE(dxut::ReadBackBuffer(window));
    // The window picture is compared without alpha, hence the mask on the expected value.
    for (const auto& p : probes)
        EXPECT_EQ(window.PixelRgb(int(p.x), int(p.y)), p.argb & 0xFFFFFF) << "window: " << p.what;
    // Reads the back buffer's own surface, unlike the device's ReadBackBuffer, which in this mode
    // must return the window's picture, as the last check shows.
    Image untouched;
    ASSERT_TRUE(m_device->GetBackBuffer().ReadImage(untouched));
    EXPECT_EQ(Pixel(untouched, 30, 10), kMarker) << "the frame went into the window, not the texture";

    // A copy out of the window (what effects sample) keeps rows top-down.
    auto copy = Surface::Create(64, 64, FMT_A8R8G8B8, USAGE_RENDERTARGET);
    ASSERT_TRUE(m_device->StretchRect(m_device->GetBackBuffer(), nullptr, *copy, nullptr, 0));
    Image copied;
    ASSERT_TRUE(copy->ReadImage(copied));
    // The frame differs between top and bottom, so a copy with its rows flipped would not match.
    EXPECT_EQ(copied.data, expected.data);
    EXPECT_EQ(ReadBackBuffer().data, expected.data);
}

// Drawing the back buffer beside a second target moves the frame into the
// texture and back; Present then shows the window as it is.
TEST_F(DeviceWindow, FrameCarriesOverTargetsBesideTheBackBufferAndPresents)
{
    ASSERT_TRUE(m_device->DrawIntoWindow(true));
    DrawFrame();
    auto second = Surface::Create(64, 64, FMT_A8R8G8B8, USAGE_RENDERTARGET);
    // With a second target bound the next clear has to reach both targets.
    m_device->SetRenderTarget(1, second.get());
    const Rect rect{40, 4, 44, 8};
    m_device->Clear(CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0, &rect, 1);
    m_device->SetRenderTarget(1, nullptr);
    // The bottom left corner, cleared once the second target is gone: a frame not carried back, or
    // carried back flipped, fails one of the checks below.
    const Rect late{0, 60, 4, 64};
    m_device->Clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0, &late, 1);
    const Image picture = ReadBackBuffer();
    EXPECT_EQ(Pixel(picture, 30, 10), 0xFF00FF00u) << "the frame drawn before";
    EXPECT_EQ(Pixel(picture, 41, 5), 0xFFFFFFFFu) << "the clear beside the second target";
    EXPECT_EQ(Pixel(picture, 1, 62), 0xFF000000u) << "the clear in the window after it";
    m_device->Present();
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    EXPECT_EQ(shown.PixelRgb(41, 5), 0xFFFFFFu);
    EXPECT_EQ(shown.PixelRgb(1, 62), 0x000000u);
    EXPECT_EQ(shown.PixelRgb(30, 10), 0x00FF00u);
}

} // namespace
