/*
 * Gives every effect it creates the same device and the same pool, which the back end makes once
 * in its constructor.
 */
#include "render/dx9/EffectBackEnd_dx9c.h"

#include "platform/gpu/EffectPool.h"
#include "render/ShaderConstantProviders.h"
#include "render/dx9/API3DEffect_dx9c.h"

EffectBackEnd_dx9c::EffectBackEnd_dx9c(gpu::Device& device, int32_t nShaderModel)
    : m_device(device), m_pPool(std::make_shared<gpu::EffectPool>()), m_nShaderModel(nShaderModel)
{
    EnsureShaderConstantProviders();
}

EffectBackEnd_dx9c::~EffectBackEnd_dx9c() = default;

// The mask is left unnamed and has no effect here; name, macros and files decide the variant.
RefPtr<API3DEffect> EffectBackEnd_dx9c::CreateEffect(const StringA& sName, uint32_t, const EffectMacroList& macros,
                                                     const EffectFiles& files)
{
    return API3DEffect_dx9c::CreateEffect9(sName, macros, files, m_device, m_pPool);
}
