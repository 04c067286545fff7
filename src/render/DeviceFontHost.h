#pragma once
// Fonts reach the graphics device through this host: images read from the
// game data, textures through the API's texture cache, and the back-buffer
// size. The API registers it once its defaults load.

#include "render/IFontHost.h"

class CAPID3D;

class DeviceFontHost : public IFontHost {
public:
    explicit DeviceFontHost(CAPID3D& api) : m_Api(api) {}

    bool ReadFontImage(const StringA& sName, FontImage& image) override;
    RefPtr<API3DBaseTexture> LoadFontTexture(const StringA& sName) override;
    RefPtr<API3DBaseTexture> CreateFontTexture(const FontImage& image) override;
    uint32_t GetBackBufferWidth() override;
    uint32_t GetBackBufferHeight() override;

private:
    CAPID3D& m_Api;
};
