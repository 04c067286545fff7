#pragma once
// The effect and material caches of the graphics API: effect variants by
// name and feature mask (compiled or loaded through the back end, with the
// shared effect standing in for a variant that cannot be built), materials
// by name, material redirects, preloading, and the effect files' folders.

#include "core/List.h"
#include "core/RecursiveSpinLock.h"
#include "core/RefPtr.h"
#include "render/API3DMaterial.h"
#include "render/IEffectBackEnd.h"
#include "render/RedirectEntry.h"

#include <atomic>
#include <map>
#include <string>

class EffectCache {
public:
    enum FileKind { FK_COMPILED = 0, FK_SOURCE = 1, FK_PRELOAD_LIST = 2 };

    EffectCache(RecursiveSpinLock& lock, const std::atomic<int32_t>& bLockEnabled);
    ~EffectCache();
    EffectCache(const EffectCache&) = delete;
    EffectCache& operator=(const EffectCache&) = delete;

    void SetBackEnd(IEffectBackEnd* pBackEnd) { m_pBackEnd = pBackEnd; }
    // Folders ending in a separator, per file kind.
    void SetTechniquesPath(FileKind kind, const StringA& sFolder) { m_sPaths[kind] = sFolder; }
    // The Direct3D 9 folders: compiled variants in the user folder, sources
    // and preload lists under the game data.
    void SetDefaultPaths(const char* pszBackEnd);
    const StringA& GetTechniquesPath(FileKind kind) const { return m_sPaths[kind]; }
    void SetDeviceMask(uint32_t dwMask) { m_dwDeviceMask = dwMask; }
    // From the first frame on, an effect built while no mission loads is
    // loading work inside a frame: it is logged as a warning.
    void NoteFrameBegun() { m_bFramesBegun = true; }
    uint32_t GetDeviceMask() const { return m_dwDeviceMask; }

    StringA GetEffectFilePath(const StringA& sName, uint32_t dwMask, FileKind kind, uint32_t dwMacroHash = 0) const;
    bool EffectFileExists(const StringA& sName) const;

    RefPtr<API3DEffect> GetEffect(const StringA& sName, const EffectMacroList* pMacros, uint32_t dwMask);
    // Builds the variant of exactly this mask through the back end without
    // caching it; null when it cannot be built.
    RefPtr<API3DEffect> BuildEffect(const StringA& sName, const EffectMacroList* pMacros, uint32_t dwMask);
    RefPtr<API3DEffect> StoreEffect(const RefPtr<API3DEffect>& pEffect, const StringA& sKey);
    RefPtr<API3DEffect> GetSharedEffect();
    // Makes "default" the shared material.
    void LoadSharedMaterial();
    size_t GetEffectCount() const { return m_mapEffects.size(); }

    RefPtr<API3DMaterial> GetMaterial(const StringA& sName, const EffectMacroList* pMacros);
    RefPtr<API3DMaterial> LoadMaterial(const StringA& sName, const EffectMacroList* pMacros);
    // Reads "GameData/Materials/RedirectTables/<file>"; entries in document order.
    void LoadRedirectTable(const StringA& sFileName, LIST<RedirectEntry>& entries) const;
    void ApplyRedirects(const LIST<RedirectEntry>& entries);
    void SetMaterialRedirect(const RedirectEntry& entry);

    // Compiles or loads every variant of the preload lists, reporting the
    // share done at every fifth effect (the loading screen registers).
    using PreloadProgress = void (*)(float fDone);
    void SetPreloadProgress(PreloadProgress pfn) { m_pfnProgress = pfn; }
    void PreloadEffects(bool bDisabled);
    // Resolves "%t" (the owner's number) and "%s" (the shader model) in an
    // effect name template; the template itself when no form exists.
    StringA ResolveShaderModelFileName(int32_t nOwnerNumber, const StringA& sTemplate) const;

    void CleanUp();

private:
    bool LockActive() const { return m_bLockEnabled.load(std::memory_order_relaxed) != 0; }
    static std::string Key(const StringA& sName);
    uint32_t PreloadFolder(const StringA& sFolder, const StringA& sPrefix, uint32_t total, uint32_t& counter);
    static uint32_t CountFiles(const StringA& sFolder);

    RecursiveSpinLock& m_Lock;
    const std::atomic<int32_t>& m_bLockEnabled;
    IEffectBackEnd* m_pBackEnd = nullptr;
    StringA m_sPaths[3];
    uint32_t m_dwDeviceMask = 0;
    std::map<std::string, RefPtr<API3DEffect>> m_mapEffects;
    std::map<std::string, RefPtr<API3DMaterial>> m_mapMaterials;
    std::map<std::string, RefPtr<API3DMaterial>> m_mapMaterialRedirects;
    RefPtr<API3DMaterial> m_pSharedMaterial;
    PreloadProgress m_pfnProgress = nullptr;
    bool m_bFramesBegun = false;
};
