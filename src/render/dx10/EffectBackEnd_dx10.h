#pragma once
// Builds Direct3D 10 effect variants for the effect cache from the "dx10"
// folders, all children of one parameter pool on one device.

#include "render/IEffectBackEnd.h"

#include <memory>

namespace gpu {
class Device;
class EffectPool;
}

class EffectBackEnd_dx10 : public IEffectBackEnd {
public:
    explicit EffectBackEnd_dx10(gpu::Device& device);
    ~EffectBackEnd_dx10() override;

    RefPtr<API3DEffect> CreateEffect(const StringA& sName, uint32_t dwMask, const EffectMacroList& macros,
                                     const EffectFiles& files) override;
    int32_t GetShaderModel() override { return 40; }
    const std::shared_ptr<gpu::EffectPool>& GetPool() const { return m_pPool; }

private:
    gpu::Device& m_device;
    std::shared_ptr<gpu::EffectPool> m_pPool;
};
