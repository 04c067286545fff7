#pragma once
// The cloud shadows for any effect that asks for them: the sunlight left at
// the render origin ("fCloudShadowIntensity"), and for the item drawn the
// projection of the shading cloud's shadow texture, the sun direction and
// the shadow strength ("CloudShadowData", 16 floats) with the texture itself
// ("CLOUDSHADOWTEX"). Both read the current environment's cloud shadows and
// compare before they send; the last values sent are kept per effect and
// parameter, so one effect's values never stand for another's.

#include "environment/Cloud.h"

#include "core/Vector.h"
#include "render/API3DHandle.h"
#include "render/API3DSemantic.h"

#include <sigc++/connection.h>

#include <map>
#include <utility>

class CAPID3D;
class CCloudShadow;

class API3DSemanticPointCloudShadows : public API3DSemantic {
public:
    static constexpr const char* kName = "fCloudShadowIntensity";

    API3DSemanticPointCloudShadows();
    // A newly bound effect starts from its own default: what an earlier
    // effect at the same address was sent no longer counts.
    bool Bind(API3DEffect& effect, TechniqueRecord& record) override;
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t, uint32_t) override;
    // Every effect back to the starting value, 1.
    virtual void Reset();
    // The value an effect's parameter was last sent; 1 when none was.
    float GetSentValue(const API3DEffect* pEffect, API3DHANDLE h) const;

private:
    using Key = std::pair<const API3DEffect*, uintptr_t>;
    std::map<Key, float> m_sent;
};

class API3DSemanticTextureCloudShadows : public API3DSemantic {
public:
    static constexpr const char* kName = "CloudShadowData";
    static constexpr const char* kTextureName = "CLOUDSHADOWTEX";
    static constexpr uint32_t kValues = 16;
    // A centre no real cloud has: the first use of an effect always sends.
    static constexpr float kUnmatchedX = 1234567.0f;

    API3DSemanticTextureCloudShadows();
    ~API3DSemanticTextureCloudShadows() override;
    bool Bind(API3DEffect& effect, TechniqueRecord& record) override;
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t, uint32_t) override;
    virtual void Reset();
    // After a device clean-up: every effect's description back to the empty
    // one and its texture dropped, so no texture is bound until a draw finds
    // a shading cloud.
    void ClearCache();
    void ConnectCleanup();

    // What one effect's parameter was last sent.
    struct Cache {
        float afBlock[kValues] = {};
        float3 vcSun;
        float fStrength = 0.0f;
        CLOUDSHADOWINFO info;
        bool bFresh = true;
    };
    const Cache* FindCache(const API3DEffect* pEffect, API3DHANDLE h) const;

private:
    using Key = std::pair<const API3DEffect*, uintptr_t>;
    static void ResetCache(Cache& cache);

    std::map<Key, Cache> m_caches;
    sigc::connection m_Cleanup;
    bool m_bConnected = false;
    CAPID3D* m_pConnectedDevice = nullptr;
};

// The shadows the providers read: the current environment's; none without one.
const CCloudShadow* CurrentCloudShadows();
// Names the providers' object file so that static linking keeps them.
void EnsureCloudShadowProviders();
