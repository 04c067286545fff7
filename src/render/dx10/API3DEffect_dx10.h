#pragma once
// The Direct3D 10 effect: our effect format over the GL programs of the
// device, as on Direct3D 9, with the Direct3D 10 handle kinds and identity.
// All effects share the back end's one parameter pool. An effect whose
// source is missing is built from the back end's default source instead,
// once; when that is missing too the effect is not made.

#include "render/dx9/API3DEffect_dx9c.h"

class API3DEffect_dx10 : public API3DEffect_dx9c {
public:
    using API3DEffect_dx9c::API3DEffect_dx9c;

    // Loads the variant (or the default source in its place) and sets it
    // up; null on failure, which is logged.
    static RefPtr<API3DEffect_dx10> CreateEffect10(const StringA& sName, const EffectMacroList& macros,
                                                   const EffectFiles& files, gpu::Device& device,
                                                   const std::shared_ptr<gpu::EffectPool>& pPool);
    // The default source: "<program>/GAMEDATA/Materials/dx10.techniques/default.fx".
    static StringA DefaultSourcePath();

    API3DEffect_dx9c* AsEffectDx9c() override { return nullptr; }
    void* AsEffectDx10() override { return this; }
    void* GetD3DXEffect() override { return nullptr; }
    bool IsDx9Effect() const override { return false; }
    bool IsDx10Effect() const override { return true; }
    // A technique the device cannot run reports no passes.
    void Begin(uint32_t* pPasses, uint32_t dwFlags) override;
    // A texture with automatic mipmaps has them rebuilt at every binding.
    void SetTextureParameter(API3DHANDLE h, API3DBaseTexture* pTexture) override;

    uint32_t GetMipGenerationCount() const { return m_nMipGenerations; }

protected:
    bool KeepsInvalidTechniques() const override { return true; }

private:
    uint32_t m_nMipGenerations = 0;
};
