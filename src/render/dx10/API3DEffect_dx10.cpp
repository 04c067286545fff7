/*
 * Creates Direct3D 10 effects and changes how a technique starts and how a texture is bound.
 * Creation loads the requested files, tries the default source when they are absent, and only then
 * sets the effect up; the caller gets null when loading or setup fails. Begin hands over to the
 * Direct3D 9 base class only for a technique the device can run, SetTextureParameter in every
 * case.
 */
#include "render/dx10/API3DEffect_dx10.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/Texture.h"
#include "platform/os/Files.h"
#include "render/TechniqueRecord.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"

namespace {

constexpr const char* kEffectLog = "API\\dx10.effect";

// A write time of 0 is taken to mean no file.
bool Exists(const StringA& sPath) { return !sPath.IsEmpty() && os::FileWriteTime(sPath.View()) != 0; }

} // namespace

StringA API3DEffect_dx10::DefaultSourcePath()
{
    StringA sFolder = ProgramFolder;
    // Trailing slashes go first, so "C:/Game//" gives "C:/Game" and the join below adds a single
    // separator.
    while (!sFolder.IsEmpty() && (sFolder.View().back() == '/' || sFolder.View().back() == '\\'))
        sFolder = StringA(std::string(sFolder.View().substr(0, sFolder.View().size() - 1)).c_str());
    return sFolder + "/GAMEDATA/Materials/dx10.techniques/default.fx";
}

RefPtr<API3DEffect_dx10> API3DEffect_dx10::CreateEffect10(const StringA& sName, const EffectMacroList& macros,
                                                          const EffectFiles& files, gpu::Device& device,
                                                          const std::shared_ptr<gpu::EffectPool>& pPool)
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Debug))
        log.Log(Logger::Debug, kEffectLog, __LINE__, "Compiling effect: %s", sName.c_str());
    RefPtr<API3DEffect_dx10> pEffect(new API3DEffect_dx10(sName, &macros, device, pPool));
    int result = API3DEffect::LoadFromFile(*pEffect, files);
    // A file that exists but fails to load gets no fallback, so its error isn't hidden behind the
    // default effect.
    if (result == 0 && !Exists(files.sSource) && !Exists(files.sCompiled)) {
        // Tried once: a missing default source ends here rather than starting over.
        EffectFiles fallback = files;
        fallback.sSource = DefaultSourcePath();
        fallback.sCompiled = StringA();
        if (Exists(fallback.sSource)) {
            // The effect then carries the path of the default source as its name, not the one
            // asked for.
            pEffect->m_sName = fallback.sSource;
            result = API3DEffect::LoadFromFile(*pEffect, fallback);
        } else if (log.IsEnabled(Logger::Warning)) {
            log.Log(Logger::Warning, kEffectLog, __LINE__, "Unable to load effect: %s", sName.c_str());
        }
    }
    if (result == 0 || !pEffect->SetUp())
        return nullptr;
    return pEffect;
}

void API3DEffect_dx10::Begin(uint32_t* pPasses, uint32_t dwFlags)
{
    const int technique = m_pCurrentTechnique ? Technique(m_pCurrentTechnique->m_hTechnique) : -1;
    if (technique >= 0 && GetDeviceEffect()->IsTechniqueValid(technique)) {
        API3DEffect_dx9c::Begin(pPasses, dwFlags);
        return;
    }
    // Bindings are still applied; 0 passes leave the caller's pass loop nothing to run.
    ApplyBindings(true, nullptr);
    if (pPasses)
        *pPasses = 0;
}

void API3DEffect_dx10::SetTextureParameter(API3DHANDLE h, API3DBaseTexture* pTexture)
{
    if (pTexture && (pTexture->m_Params.Usage & TextureLoadParams::USAGE_AUTOGENMIPMAP)) {
        API3DBaseTexture_dx9c* pDx = pTexture->AsBaseTextureDx9c();
        if (gpu::Texture* pDevice = pDx ? pDx->GetDeviceTexture() : nullptr) {
            // Done before the base class binds the texture; a texture without a device object
            // skips this step.
            pDevice->GenerateMips();
            ++m_nMipGenerations;
        }
    }
    API3DEffect_dx9c::SetTextureParameter(h, pTexture);
}
