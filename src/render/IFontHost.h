#pragma once
// What fonts need of the graphics device: a CPU-readable copy of an image,
// the texture they draw from, a texture made from pixels (the built-in font)
// and the back-buffer size. The device registers itself; until then fonts
// cannot load and lay out for a 640 x 480 back buffer.

#include "core/RefPtr.h"
#include "core/StringA.h"
#include "render/API3DResource.h"

#include <cstdint>
#include <vector>

// A8R8G8B8 texels as B, G, R, A bytes, rows tightly packed, top row first.
struct FontImage {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    std::vector<uint8_t> bgra;
};

class IFontHost {
public:
    virtual ~IFontHost() = default;
    // The image as A8R8G8B8 with one level; false when the file cannot be read
    // (a missing file must not be answered with a default texture).
    virtual bool ReadFontImage(const StringA& sName, FontImage& image) = 0;
    // The image loaded as the texture drawn from (default load parameters).
    virtual RefPtr<API3DBaseTexture> LoadFontTexture(const StringA& sName) = 0;
    // A texture holding the image; not cached.
    virtual RefPtr<API3DBaseTexture> CreateFontTexture(const FontImage& image) = 0;
    virtual uint32_t GetBackBufferWidth() = 0;
    virtual uint32_t GetBackBufferHeight() = 0;

    // The registered host, or null.
    static IFontHost* Get() { return s_pHost; }
    static void Register(IFontHost* pHost) { s_pHost = pHost; }
    // Clears the registration only when it is still this host's.
    static void Unregister(IFontHost* pHost)
    {
        if (s_pHost == pHost)
            s_pHost = nullptr;
    }

private:
    static inline IFontHost* s_pHost = nullptr;
};
