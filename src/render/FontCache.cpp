/*
 * Looks fonts up by normalised name, loads them on a miss and falls back in two steps: to the
 * default font, then to a built-in one painted here in memory. The public calls nest, GetFont into
 * LoadFont into GetDefaultFont, each taking the device lock again, so the lock has to be
 * recursive.
 */
#include "render/FontCache.h"

#include "core/Logger.h"
#include "render/DeviceLockGuard.h"
#include "render/CacheKey.h"

namespace {

constexpr const char* kFontCacheLog = "API\\API3D";
constexpr uint32_t kBuiltinSize = 256;
constexpr uint32_t kBuiltinCell = kBuiltinSize / 16;
// The box inside its cell: a cap height with room below for descenders.
constexpr uint32_t kBoxLeft = 3, kBoxRight = 10, kBoxTop = 2, kBoxBottom = 12;

bool IsPrintable(uint32_t code)
{
    // Controls, space, DEL, the unassigned 0x98, no-break space and soft hyphen stay blank.
    return code > 0x20 && code != 0x7F && code != 0x98 && code != 0xA0 && code != 0xAD;
}

// The image is a grid of 16 by 16 cells indexed by character code. Code 65 lies in column 1, row
// 4, so its cell starts at (16, 64) and its box at (19, 66).
void PaintBox(FontImage& image, uint32_t code)
{
    const uint32_t x0 = (code % 16) * kBuiltinCell;
    const uint32_t y0 = (code / 16) * kBuiltinCell;
    for (uint32_t y = kBoxTop; y <= kBoxBottom; ++y) {
        for (uint32_t x = kBoxLeft; x <= kBoxRight; ++x) {
            const bool bEdge = y == kBoxTop || y == kBoxBottom || x == kBoxLeft || x == kBoxRight;
            if (!bEdge)
                continue;
            uint8_t* pTexel = image.bgra.data() + (size_t(y0 + y) * kBuiltinSize + x0 + x) * 4;
            // All four bytes are equal, giving opaque white whatever the channel order.
            pTexel[0] = pTexel[1] = pTexel[2] = pTexel[3] = 0xFF;
        }
    }
}

} // namespace

FontImage FontCache::MakeBuiltinImage()
{
    FontImage image;
    image.nWidth = image.nHeight = kBuiltinSize;
    // Zero also clears alpha, so everything outside the boxes stays transparent.
    image.bgra.assign(size_t(kBuiltinSize) * kBuiltinSize * 4, 0);
    for (uint32_t code = 0; code < 256; ++code) {
        if (IsPrintable(code))
            PaintBox(image, code);
    }
    return image;
}

RefPtr<API3DFont> FontCache::BuiltinFont()
{
    IFontHost* pHost = IFontHost::Get();
    // Made without a device, the font gets its texture once one is there.
    if (m_pBuiltinFont && (m_pBuiltinFont->GetTexture() || !pHost))
        return m_pBuiltinFont;
    const FontImage image = MakeBuiltinImage();
    // An existing font is kept and only given a texture, so those already holding it benefit as
    // well.
    if (!m_pBuiltinFont) {
        m_pBuiltinFont = RefPtr<API3DFont>(new API3DFont());
        m_pBuiltinFont->LoadFromImage(image, "built-in");
    }
    if (pHost)
        m_pBuiltinFont->SetTexture(pHost->CreateFontTexture(image));
    return m_pBuiltinFont;
}

RefPtr<API3DFont> FontCache::Find(const StringA& sName) const
{
    const auto it = m_mapFonts.find(NormaliseCacheKey(sName));
    return it == m_mapFonts.end() ? RefPtr<API3DFont>() : it->second;
}

RefPtr<API3DFont> FontCache::GetDefaultFont()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    return m_pDefaultFont ? m_pDefaultFont : BuiltinFont();
}

RefPtr<API3DFont> FontCache::LoadFont(const StringA& sName)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    RefPtr<API3DFont> pFont(new API3DFont());
    // A failed load is not cached under its name, so the next GetFont for it tries the file again.
    if (pFont->Load(sName) != API3DFont::kOk)
        return GetDefaultFont();
    const StringA key = NormaliseCacheKey(sName);
    if (!key.IsEmpty())
        m_mapFonts[key] = pFont;
    return pFont;
}

RefPtr<API3DFont> FontCache::GetFont(const StringA& sName)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (RefPtr<API3DFont> pCached = Find(sName))
        return pCached;
    return LoadFont(sName);
}

void FontCache::LoadDefaultFont(const StringA& sName)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // If loading fails, GetFont answers with the current default, or with the built-in font when
    // there is none. The comparison below therefore detects the fallback by identity.
    m_pDefaultFont = GetFont(sName);
    if (m_pDefaultFont == m_pBuiltinFont) {
        Logger& logger = Logger::Instance();
        if (logger.IsEnabled(Logger::Error))
            logger.Log(Logger::Error, kFontCacheLog, __LINE__,
                       "Default font '%s' could not be loaded; the built-in font is used", sName.c_str());
    }
}

// Fonts held elsewhere survive. Until a default is loaded again, GetDefaultFont builds a new
// built-in font.
void FontCache::Clear()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    m_pDefaultFont.Reset();
    m_pBuiltinFont.Reset();
    m_mapFonts.clear();
}
