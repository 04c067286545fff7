#include "view/CParticleManager.h"

#include "view/ParticleBatch.h"
#include "view/ParticleStream.h"

const char CParticleManager::TYPEID[] = "CParticleManager::TYPEID";

CParticleManager::CParticleManager(ParticleSystem* pOwner, int32_t nKind, const RefPtr<API3DMaterial>& pMaterial,
                                   bool bInstanced)
    : m_pOwner(pOwner), m_nKind(nKind), m_pMaterial(pMaterial), m_bInstanced(bInstanced) {
    m_pTypeId = TYPEID;
    m_queued.Reserve(64);
}

CParticleManager::~CParticleManager() = default;

void CParticleManager::PreStep() {}

void CParticleManager::Fill() {}

void CParticleManager::SwapTargets() {}

void CParticleManager::QueueDraw(ICamera& camera) {
    (void)camera;
}

void CParticleManager::PostStep() {
    m_queued.SetSize(0);
    m_dwFrameMask = 0;
}

bool CParticleManager::UpdateBatch(ParticleStream& stream, ParticleBatch& batch, const ParticleFrame& frame) {
    (void)stream;
    (void)frame;
    return batch.nLive > 0;
}

void CParticleManager::ReleaseBatch(ParticleStream& stream, ParticleBatch& batch) {
    (void)stream;
    batch.nLive = 0;
}

void CParticleManager::QueueStream(ParticleStream* pStream) {
    m_queued.Add(pStream);
}
