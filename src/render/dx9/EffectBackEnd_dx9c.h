#pragma once
// Builds Direct3D 9 effect variants for the effect cache, all sharing one
// parameter pool on one device.

#include "render/IEffectBackEnd.h"

#include <memory>

namespace gpu {
class Device;
class EffectPool;
}

class EffectBackEnd_dx9c : public IEffectBackEnd {
public:
    explicit EffectBackEnd_dx9c(gpu::Device& device, int32_t nShaderModel = 30);
    ~EffectBackEnd_dx9c() override;

    RefPtr<API3DEffect> CreateEffect(const StringA& sName, uint32_t dwMask, const EffectMacroList& macros,
                                     const EffectFiles& files) override;
    int32_t GetShaderModel() override { return m_nShaderModel; }
    const std::shared_ptr<gpu::EffectPool>& GetPool() const { return m_pPool; }

private:
    gpu::Device& m_device;
    std::shared_ptr<gpu::EffectPool> m_pPool;
    int32_t m_nShaderModel;
};
