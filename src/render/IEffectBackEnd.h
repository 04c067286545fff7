#pragma once
// What the effect cache needs of a back end.

#include "core/RefPtr.h"
#include "render/API3DEffect.h"

class IEffectBackEnd {
public:
    virtual ~IEffectBackEnd() = default;
    // Builds a variant from its files (compiling or loading); null on failure.
    virtual RefPtr<API3DEffect> CreateEffect(const StringA& sName, uint32_t dwMask, const EffectMacroList& macros,
                                             const EffectFiles& files) = 0;
    // 11 to 30 for Direct3D 9 shader models, 40 for Direct3D 10.
    virtual int32_t GetShaderModel() = 0;
};
