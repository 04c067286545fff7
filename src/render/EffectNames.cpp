/*
 * Turns a variant's mask and macros into the texts that identify and configure it. Names are
 * brought to one spelling, the caller's macros are reduced to a hash, and mask and hash become a
 * suffix used for cache keys and file names alike. A change to the suffix or the hash therefore
 * orphans compiled files already on disk.
 */
#include "render/EffectNames.h"

#include <cstdio>

namespace {

void Add(EffectMacroList& macros, const char* pszName, const char* pszDefinition = "")
{
    macros.Add(EffectMacro{StringA(pszName), StringA(pszDefinition)});
}

} // namespace

// Mask 0x05000081 gives USE_POINT_LIGHTS, USE_FOG, ATI_HARDWARE_MAPS, a blur width of 2 and an
// ANISOTROPYVALUE of 4. Shadow kind, blur and anisotropy are added for any mask but 0, even with
// their bits clear.
void AppendMaskMacros(uint32_t dwMask, EffectMacroList& macros)
{
    if (dwMask == 0)
        return;
    static const struct {
        uint32_t bit;
        const char* name;
    } kFlags[] = {
        {EF_POINT_LIGHTS, "USE_POINT_LIGHTS"}, {EF_SPOT_LIGHTS, "USE_SPOT_LIGHTS"},
        {EF_POINT_CLOUD_SHADOWS, "USE_POINT_CLOUD_SHADOWS"}, {EF_ENV_MAPPING, "USE_ENV_MAPPING"},
        {EF_SPECULAR, "USE_SPECULAR"}, {EF_CAUSTICS, "USE_CAUSTICS"}, {EF_MESHDEFORM, "USE_MESHDEFORM"},
        {EF_UNDERFOG, "USE_UNDERFOG"}, {EF_FOG, "USE_FOG"},
    };
    for (const auto& f : kFlags)
        if (dwMask & f.bit)
            Add(macros, f.name);
    static const char* const kShadowKinds[] = {"NV_HARDWARE_MAPS", "ATI_HARDWARE_MAPS", "ESM_SHADOW", "ESM_SHADOW"};
    // The field is two bits wide, so the index stays within the four entries; the same holds for
    // anisotropy below.
    Add(macros, kShadowKinds[(dwMask & EF_SHADOW_KIND_MASK) >> EF_SHADOW_KIND_SHIFT]);
    Add(macros, "SHADOW_BLUR_FILTER_WITDH", (dwMask & EF_WIDE_SHADOW_BLUR) ? "3" : "2");
    static const char* const kAnisotropy[] = {"0", "4", "8", "16"};
    Add(macros, "ANISOTROPYVALUE", kAnisotropy[(dwMask & EF_ANISOTROPY_MASK) >> EF_ANISOTROPY_SHIFT]);
    if (dwMask & EF_DEBUG)
        Add(macros, "DEBUG");
    if (dwMask & EF_MSAA)
        Add(macros, "USE_MSAA");
    if (dwMask & EF_ATI_R2VB)
        Add(macros, "USE_ATI_R2VB");
}

StringA NormalizeEffectName(const StringA& sName)
{
    std::string s(sName.View());
    for (char& c : s)
        if (c == '/')
            c = '\\';
    size_t pos = 0;
    // Searching from the start again shrinks longer runs to one, so at most one leading separator
    // is left to remove: "/fx//glow" ends as "fx\glow".
    while ((pos = s.find("\\\\")) != std::string::npos)
        s.erase(pos, 1);
    if (!s.empty() && s[0] == '\\')
        s.erase(0, 1);
    return StringA(s.c_str(), uint32_t(s.size()));
}

uint32_t HashMacroList(const EffectMacroList* pMacros)
{
    if (!pMacros || pMacros->GetSize() == 0)
        return 0;
    uint32_t h = 2166136261u; // FNV-1a over "name=definition;" of each macro
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s)
            h = (h ^ c) * 16777619u;
    };
    for (const EffectMacro& m : *pMacros) {
        mix(m.Name.View());
        // The separators keep name and definition apart: "AB" with no definition and "A" defined
        // as "B" hash differently.
        mix("=");
        mix(m.Definition.View());
        mix(";");
    }
    // 0 is kept for "no macros", so a hash that comes out as 0 becomes 1.
    return h ? h : 1;
}

StringA MakeEffectVariantName(const StringA& sName, uint32_t dwMask, uint32_t dwMacroHash)
{
    // The longer form takes 19 characters and the terminator.
    char suffix[24];
    if (dwMacroHash)
        std::snprintf(suffix, sizeof(suffix), "_%08X_m%08X", dwMask, dwMacroHash);
    else
        std::snprintf(suffix, sizeof(suffix), "_%08X", dwMask);
    std::string s(sName.View());
    s += suffix;
    return StringA(s.c_str(), uint32_t(s.size()));
}
