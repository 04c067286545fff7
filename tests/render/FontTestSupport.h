#pragma once
// Synthetic glyph images and a stand-in graphics device for the font tests.

#include "render/API3DFont.h"

#include <map>
#include <string>

namespace fonttest {

// A 256 x 256 image of 16 x 16 cells, all transparent.
inline FontImage BlankImage(uint32_t size = 256)
{
    FontImage image;
    image.nWidth = image.nHeight = size;
    image.bgra.assign(size_t(size) * size * 4, 0);
    return image;
}

// Paints columns x0..x1 and rows y0..y1 (inclusive, relative to the cell of code) opaque.
inline void PaintCell(FontImage& image, uint32_t code, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
{
    const uint32_t cw = image.nWidth / 16, ch = image.nHeight / 16;
    for (uint32_t y = y0; y <= y1; ++y)
        for (uint32_t x = x0; x <= x1; ++x) {
            uint8_t* p = image.bgra.data() + (size_t((code / 16) * ch + y) * image.nWidth + (code % 16) * cw + x) * 4;
            p[0] = p[1] = p[2] = 0xFF;
            p[3] = 0x80;
        }
}

class FakeTexture : public API3DBaseTexture {
public:
    bool IsCreated() const override { return true; }
    uint32_t GetLevelCount() const override { return 1; }
};

// Images by name, a fixed back buffer; registers itself for its lifetime.
class FakeFontHost : public IFontHost {
public:
    FakeFontHost(uint32_t width = 640, uint32_t height = 480) : backWidth(width), backHeight(height)
    {
        IFontHost::Register(this);
    }
    ~FakeFontHost() override { IFontHost::Unregister(this); }

    bool ReadFontImage(const StringA& sName, FontImage& image) override
    {
        ++reads;
        const auto it = images.find(sName.c_str());
        if (it == images.end())
            return false;
        image = it->second;
        return true;
    }
    RefPtr<API3DBaseTexture> LoadFontTexture(const StringA& sName) override
    {
        RefPtr<API3DBaseTexture> t(new FakeTexture());
        t->m_sName = sName;
        return t;
    }
    RefPtr<API3DBaseTexture> CreateFontTexture(const FontImage&) override
    {
        RefPtr<API3DBaseTexture> t(new FakeTexture());
        t->m_sName = "built-in";
        return t;
    }
    uint32_t GetBackBufferWidth() override { return backWidth; }
    uint32_t GetBackBufferHeight() override { return backHeight; }

    std::map<std::string, FontImage> images;
    uint32_t backWidth, backHeight;
    int reads = 0;
};

} // namespace fonttest
