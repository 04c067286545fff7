#pragma once
// The GUI renderer on the real graphics API (Xvfb): the back end counts the
// draw calls it is given, and the picture is read back after presenting.
#include "Dx9ApiFixture.h"
#include "DrawRecordingApi.h"

#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "render/TextureLoadParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace guitest {

// Counts indexed draws and remembers their primitive counts.
using CountingApi = testsupport::DrawRecordingApi;

class GuiDeviceFixture : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        // The skin measures its sprites against the back buffer it was read
        // over and holds that device's textures: one read earlier in the
        // process (without a device, or over another) is read again here,
        // and this device's goes with the device.
        Gui::Skin::release();
        m_pRenderer = std::make_unique<Gui::Renderer>(m_pApi.get());
    }
    void TearDown() override
    {
        Gui::Skin::release();
        m_pRenderer.reset();
        Dx9ApiFixture::TearDown();
    }
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        auto pApi = std::make_unique<CountingApi>(pSettings);
        m_pCounting = pApi.get();
        return pApi;
    }

    // Black target, then the renderer's frame opens.
    void Begin()
    {
        const float4 black(0.0f, 0.0f, 0.0f, 0.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &black, 1.0f, 0, 0, nullptr);
        m_pCounting->primitives.clear();
        m_pRenderer->beginFrame();
    }
    dxut::BmpImage FlushAndShow()
    {
        m_pRenderer->flush();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    size_t Draws() const { return m_pCounting->primitives.size(); }

    // A 2D texture of B, G, R, A bytes, without mip levels.
    RefPtr<API3DBaseTexture> MakeTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra)
    {
        TextureInitialData init{bgra.data(), width * 4, 0};
        TextureLoadParams params;
        params.Width = int32_t(width), params.Height = int32_t(height), params.MipLevels = 1;
        params.Format = gpu::FMT_A8R8G8B8;
        params.InitialData = &init;
        RefPtr<API3DBaseTexture> out;
        m_pApi->CreateTextureDesc(out, params);
        EXPECT_TRUE(out);
        return out;
    }
    // A sprite over a whole texture, its natural size given in GUI units.
    Gui::Sprite MakeSprite(const RefPtr<API3DBaseTexture>& pTexture, float width, float height, bool tile = false,
                           const char* pszEffect = "Gui/menuitem")
    {
        return Gui::Sprite(m_pApi->GetEffect(pszEffect, nullptr, 0), pTexture, float4(0.0f, 0.0f, 1.0f, 1.0f), width,
                           height, tile);
    }
    Gui::Sprite WhiteSprite(float width = 10.0f, float height = 10.0f, bool tile = false)
    {
        return MakeSprite(m_pApi->m_pDefaultTexture, width, height, tile);
    }
    Gui::ParagraphStyle Style() const
    {
        Gui::ParagraphStyle style;
        style.font = m_pApi->m_pDefaultFont;
        style.scaledFont = 0;
        return style;
    }

    static constexpr Gui::Rect kScreen{0.0f, 0.0f, 100.0f, 100.0f};
    CountingApi* m_pCounting = nullptr;
    std::unique_ptr<Gui::Renderer> m_pRenderer;
};

} // namespace guitest
