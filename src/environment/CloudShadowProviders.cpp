/*
 * Feeds cloud shadow values to effects as their parameters are applied, sending numbers again only
 * when they differ from what that parameter was last sent. Both providers start from the current
 * environment's shadow object: one asks it for the sunlight at the render origin, the other for
 * the cloud above the drawn item, which it turns into a 16-float block and a texture. Bind forgets
 * an effect's earlier entries, Apply compares and sends, and the texture provider also listens for
 * the device's release signal.
 */
#include "environment/CloudShadowProviders.h"

#include "config/FrameValues.h"
#include "environment/CloudShadow.h"
#include "environment/EnvironmentObject.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"

#include <algorithm>

const CCloudShadow* CurrentCloudShadows()
{
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    return pEnvironment ? pEnvironment->GetCloudShadows() : nullptr;
}

namespace cloudshadowproviders {

float3 CurrentSun()
{
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    return pEnvironment ? pEnvironment->m_DirLight.Direction : float3();
}

} // namespace cloudshadowproviders

// ---- the sunlight at the render origin ------------------------------------------

API3DSemanticPointCloudShadows::API3DSemanticPointCloudShadows()
{
    m_sName = kName;
}

bool API3DSemanticPointCloudShadows::Bind(API3DEffect& effect, TechniqueRecord& record)
{
    if (!API3DSemantic::Bind(effect, record))
        return false;
    std::erase_if(m_sent, [&effect](const auto& entry) { return entry.first.first == &effect; });
    return true;
}

void API3DSemanticPointCloudShadows::Reset()
{
    m_sent.clear();
}

float API3DSemanticPointCloudShadows::GetSentValue(const API3DEffect* pEffect, API3DHANDLE h) const
{
    const auto it = m_sent.find(Key(pEffect, h.value));
    // 1 stands for "nothing sent yet", so Apply skips a first value of exactly 1 and counts on the
    // parameter starting there.
    return it == m_sent.end() ? 1.0f : it->second;
}

void API3DSemanticPointCloudShadows::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues,
                                           uint32_t, uint32_t)
{
    (void)pValues;
    const CCloudShadow* pShadows = CurrentCloudShadows();
    // GetShadowAt takes origin-relative points, so the zero vector means the render origin itself,
    // whatever item is drawn.
    const float v = pShadows ? pShadows->GetShadowAt(float3()) : 1.0f;
    // The comparison is exact. A first 0.6 differs from the assumed 1 and is stored and sent; a
    // second 0.6 returns here.
    if (v == GetSentValue(&effect, h))
        return;
    m_sent[Key(&effect, h.value)] = v;
    effect.SetValue(h, &v, 1);
}

// ---- the shading cloud's projection and texture --------------------------------

API3DSemanticTextureCloudShadows::API3DSemanticTextureCloudShadows()
{
    m_sName = kName;
    Reset();
}

API3DSemanticTextureCloudShadows::~API3DSemanticTextureCloudShadows()
{
    // Disconnecting first keeps the device's signal from calling ClearCache on an object that is
    // being destroyed.
    m_Cleanup.disconnect();
    m_caches.clear();
}

void API3DSemanticTextureCloudShadows::ResetCache(Cache& cache)
{
    std::fill(std::begin(cache.afBlock), std::begin(cache.afBlock) + 12, 0.0f);
    cache.info = CLOUDSHADOWINFO();
    // The impossible centre makes the first comparison in Apply fail, so even an empty description
    // gets its block computed and sent.
    cache.info.x = kUnmatchedX;
    cache.info.height = 0.0f;
    cache.info.z = 0.0f;
}

void API3DSemanticTextureCloudShadows::Reset()
{
    m_caches.clear();
}

void API3DSemanticTextureCloudShadows::ClearCache()
{
    // Unlike Reset, this keeps the entries with their blocks, sun and strength. Replacing the
    // description releases the cached texture reference.
    for (auto& entry : m_caches) {
        entry.second.info = CLOUDSHADOWINFO();
        entry.second.bFresh = false;
    }
}

void API3DSemanticTextureCloudShadows::ConnectCleanup()
{
    // A new device is a new signal: the connection follows it.
    if (m_bConnected && m_pConnectedDevice == g_pAPI3D)
        return;
    m_Cleanup.disconnect();
    m_bConnected = false;
    m_pConnectedDevice = g_pAPI3D;
    // Without a device the flag stays false, so the next Bind tries to connect again.
    if (!g_pAPI3D)
        return;
    m_Cleanup = g_pAPI3D->m_sigRelease.connect(sigc::mem_fun(*this, &API3DSemanticTextureCloudShadows::ClearCache));
    m_bConnected = true;
}

bool API3DSemanticTextureCloudShadows::Bind(API3DEffect& effect, TechniqueRecord& record)
{
    if (!API3DSemantic::Bind(effect, record))
        return false;
    // A newly bound effect is sent its block at its first draw, whatever an
    // earlier effect at the same address was sent.
    std::erase_if(m_caches, [&effect](const auto& entry) { return entry.first.first == &effect; });
    ConnectCleanup();
    return true;
}

const API3DSemanticTextureCloudShadows::Cache* API3DSemanticTextureCloudShadows::FindCache(const API3DEffect* pEffect,
                                                                                           API3DHANDLE h) const
{
    const auto it = m_caches.find(Key(pEffect, h.value));
    return it == m_caches.end() ? nullptr : &it->second;
}

void API3DSemanticTextureCloudShadows::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues,
                                             uint32_t, uint32_t)
{
    const CCloudShadow* pShadows = CurrentCloudShadows();
    // The drawn item's box centre, made absolute; the render origin for a
    // draw without a box.
    const float3& origin = CurrentFrame().vcOrigin;
    const AABB* pBox = pValues ? pValues->pBounds : nullptr;
    // Bounds are origin relative while FindCloudAbove wants absolute coordinates: a centre at x =
    // 10 with the origin at x = 1000 is looked up at 1010.
    const float3 point = pBox && pBox->IsValid() ? pBox->Center() + origin : origin;
    const CLOUDSHADOWINFO info = pShadows ? pShadows->FindCloudAbove(point) : CLOUDSHADOWINFO();
    auto [it, bNew] = m_caches.try_emplace(Key(&effect, h.value));
    Cache& cache = it->second;
    if (bNew)
        ResetCache(cache);
    bool bChanged = !info.SameNumbers(cache.info);
    if (bChanged) {
        // Only the numbers are taken over here. The texture has its own comparison further down,
        // so two clouds with equal numbers but different textures still switch texture.
        const RefPtr<API3DBaseTexture> pKept = cache.info.pTexture;
        cache.info = info;
        cache.info.pTexture = pKept;
    }
    const float3 sun = cloudshadowproviders::CurrentSun();
    if (!(sun == cache.vcSun)) {
        cache.vcSun = sun;
        bChanged = true;
    }
    if (bChanged) {
        // The block holds the twelve projection floats at 0 to 11, the sun direction at 12 to 14
        // and the strength at 15. The projection depends on both cloud and sun, so a change in
        // either rebuilds it.
        const float4x3 m = CCloudShadow::ShadowProjection(cache.info, cache.vcSun);
        std::copy(m.Data(), m.Data() + 12, cache.afBlock);
        cache.afBlock[12] = sun.x;
        cache.afBlock[13] = sun.y;
        cache.afBlock[14] = sun.z;
    }
    // Without a shadow object the last strength stands, so losing the environment does not count
    // as a strength change.
    const float fStrength = pShadows ? pShadows->m_fShadowAlpha : cache.fStrength;
    bool bSend = bChanged;
    if (fStrength != cache.fStrength) {
        cache.fStrength = fStrength;
        bSend = true;
    }
    cache.afBlock[15] = cache.fStrength;
    if (bSend)
        effect.SetValue(h, cache.afBlock, kValues);
    if (info.pTexture.Get() != cache.info.pTexture.Get())
        cache.info.pTexture = info.pTexture;
    // The texture is set on each call that has one, even when no number changed. With no shading
    // cloud the parameter is left alone.
    if (cache.info.pTexture) {
        const API3DHANDLE hTexture = effect.GetParameterByName(StringA(kTextureName), API3DHANDLE::None());
        if (hTexture.IsValid())
            effect.SetTextureParameter(hTexture, cache.info.pTexture.Get());
    }
}

namespace cloudshadowproviders {

API3DSemanticPointCloudShadows g_pointProvider;
API3DSemanticTextureCloudShadows g_textureProvider;

} // namespace cloudshadowproviders

void EnsureCloudShadowProviders() {}
