/*
 * Creates one effect pool along with the back end and hands it, with the device, to each effect
 * built. The mask argument is ignored.
 */
#include "render/dx10/EffectBackEnd_dx10.h"

#include "platform/gpu/EffectPool.h"
#include "render/ShaderConstantProviders.h"
#include "render/dx10/API3DEffect_dx10.h"

// The device is held by reference and must outlive this object.
EffectBackEnd_dx10::EffectBackEnd_dx10(gpu::Device& device)
    : m_device(device), m_pPool(std::make_shared<gpu::EffectPool>())
{
    EnsureShaderConstantProviders();
}

EffectBackEnd_dx10::~EffectBackEnd_dx10() = default;

RefPtr<API3DEffect> EffectBackEnd_dx10::CreateEffect(const StringA& sName, uint32_t, const EffectMacroList& macros,
                                                     const EffectFiles& files)
{
    return API3DEffect_dx10::CreateEffect10(sName, macros, files, m_device, m_pPool);
}
