#pragma once
// The graphics device's fonts by name, with the default font that answers
// every name that cannot be loaded. When even the default font's image is
// missing, a built-in font (a box for every printable character) stands in,
// so a font lookup never comes back empty.

#include "core/RecursiveSpinLock.h"
#include "core/RefPtr.h"
#include "render/API3DFont.h"

#include <atomic>
#include <map>

class FontCache {
public:
    static constexpr const char* kDefaultFontName = "default_font.dds";

    // Every operation runs under the device lock while bLockEnabled is set.
    FontCache(RecursiveSpinLock& lock, const std::atomic<int32_t>& bLockEnabled)
        : m_Lock(lock), m_bLockEnabled(bLockEnabled)
    {
    }

    // The cached font of that name, else a freshly loaded one, else the default.
    RefPtr<API3DFont> GetFont(const StringA& sName);
    // Loads and caches the font; on failure the default font.
    RefPtr<API3DFont> LoadFont(const StringA& sName);
    // Loads the default font; the built-in font when its image cannot be read.
    void LoadDefaultFont(const StringA& sName = kDefaultFontName);
    // Never null: the default font, or the built-in one before it is loaded.
    RefPtr<API3DFont> GetDefaultFont();
    RefPtr<API3DFont> Find(const StringA& sName) const;
    // Releases the default font, then every cached font.
    void Clear();
    size_t GetSize() const { return m_mapFonts.size(); }

    // The image of the built-in font: 256 x 256, a hollow box in the cell of
    // every printable character.
    static FontImage MakeBuiltinImage();

private:
    bool LockActive() const { return m_bLockEnabled.load(std::memory_order_relaxed) != 0; }
    RefPtr<API3DFont> BuiltinFont();

    RecursiveSpinLock& m_Lock;
    const std::atomic<int32_t>& m_bLockEnabled;
    std::map<StringA, RefPtr<API3DFont>> m_mapFonts;
    RefPtr<API3DFont> m_pDefaultFont;
    RefPtr<API3DFont> m_pBuiltinFont;
};
