// Loads arbitrary decal-material text and looks up marks in what loads.
#include "scene/DecalMapper.h"

#include "core/Logger.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Copies the input bytes into a string, loads them as decal text, looks up each loaded bullet by
// its own name and then a default entry, and writes the mapper back to text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    // The copy supplies the closing null that c_str() needs; the raw input has none.
    const std::string sText(reinterpret_cast<const char*>(data), size);
    DecalMapper mapper;
    mapper.LoadFromString(sText.c_str());
    MaterialData* pMaterial = nullptr;
    BulletData* pBullet = nullptr;
    for (const auto& [sName, bullet] : mapper.m_Bullets)
        mapper.Find(sName, sName, pMaterial, pBullet);
    mapper.Find(StringA("Default"), StringA(""), pMaterial, pBullet);
    (void)mapper.SaveToString();
    return 0;
}
