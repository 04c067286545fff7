#pragma once
// Names and macros of effect variants: the feature mask's macros, the
// normalised effect name and the variant's cache key and file names.

#include "render/EffectMacro.h"

#include <cstdint>

// Feature bits of a variant's mask.
enum EffectFeature : uint32_t {
    EF_POINT_LIGHTS = 0x1, EF_SPOT_LIGHTS = 0x2, EF_SPECULAR = 0x20, EF_CAUSTICS = 0x40, EF_FOG = 0x80,
    EF_ENV_MAPPING = 0x100, EF_POINT_CLOUD_SHADOWS = 0x200, EF_UNDERFOG = 0x400, EF_MESHDEFORM = 0x800,
    EF_ATI_R2VB = 0x800000, EF_SHADOW_KIND_SHIFT = 24, EF_SHADOW_KIND_MASK = 0x3000000, EF_ANISOTROPY_SHIFT = 26,
    EF_ANISOTROPY_MASK = 0xC000000, EF_MSAA = 0x10000000, EF_DEBUG = 0x20000000, EF_WIDE_SHADOW_BLUR = 0x40000000,
};

// Appends the mask's macros in their fixed order; a mask of 0 adds none.
void AppendMaskMacros(uint32_t dwMask, EffectMacroList& macros);

// '/' becomes '\', runs of '\' collapse to one, one leading '\' goes.
StringA NormalizeEffectName(const StringA& sName);

// 0 for an empty list; otherwise a hash of every name and definition in order.
uint32_t HashMacroList(const EffectMacroList* pMacros);

// name + "_%08X" of the mask; a variant with macros of its own adds
// "_m%08X" of their hash, so it never replaces the shared variant.
StringA MakeEffectVariantName(const StringA& sName, uint32_t dwMask, uint32_t dwMacroHash = 0);
