#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "render/API3DMaterial.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>

class ParticleSystem;
struct ParticleBatch;
struct ParticleStream;

// The values a batch update works with, taken once per post-step.
struct ParticleFrame {
    float fTime = 0.0f;
    float fStep = 0.0f;
    float fWaterClearance = 0.0f;
    float3 vcPosition;
    float3 vcDirection;
};

// Turns the live particles of one particle kind into vertices and draws them
// for every camera. The particle system owns one per kind and hands it the
// streams of that kind each frame.
class CParticleManager : public CAbstract3DObject {
public:
    static const char TYPEID[];

    CParticleManager(ParticleSystem* pOwner, int32_t nKind, const RefPtr<API3DMaterial>& pMaterial, bool bInstanced);
    ~CParticleManager() override;

    // The particle task's share of the frame.
    virtual void PreStep();
    // The main thread's buffer fill after the particle task is joined.
    virtual void Fill();
    virtual void SwapTargets();
    // Submits the frame's streams that the camera sees.
    virtual void QueueDraw(ICamera& camera);
    // The main thread's post-step before the instances are updated.
    virtual void PostStep();
    // False once the batch has no live particle left.
    virtual bool UpdateBatch(ParticleStream& stream, ParticleBatch& batch, const ParticleFrame& frame);
    // Frees what the batch holds.
    virtual void ReleaseBatch(ParticleStream& stream, ParticleBatch& batch);

    // A stream some camera sees this frame; the list starts empty at each post-step.
    void QueueStream(ParticleStream* pStream);
    const ARRAY<ParticleStream*>& GetQueuedStreams() const noexcept { return m_queued; }
    void AddFrameMask(uint32_t dwMask) noexcept { m_dwFrameMask |= dwMask; }
    uint32_t GetFrameMask() const noexcept { return m_dwFrameMask; }

    ParticleSystem* GetOwner() const noexcept { return m_pOwner; }
    int32_t GetKind() const noexcept { return m_nKind; }
    const RefPtr<API3DMaterial>& GetMaterial() const noexcept { return m_pMaterial; }
    bool IsInstanced() const noexcept { return m_bInstanced; }

protected:
    ParticleSystem* m_pOwner = nullptr;
    int32_t m_nKind = 0;
    RefPtr<API3DMaterial> m_pMaterial;
    bool m_bInstanced = false;
    uint32_t m_dwFrameMask = 0;
    ARRAY<ParticleStream*> m_queued;
};
