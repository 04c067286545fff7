/*
 * Loads effect descriptions, turns them into live instances with one stream per layer, and carries
 * those streams through each frame. Spawn puts new particles into a stream's open batch; PostStep
 * then ages the batches, culls the streams against the cameras, splits the wide ones and passes
 * the result to the managers. Streams point into their description's layers and managers keep
 * pointers to streams, so teardown runs from batches to streams to descriptions. An instance that
 * has ended waits in m_dying until the next enabled PostStep, unless it is released explicitly
 * before that.
 */
#include "view/ParticleSystem.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "render/CAPID3D.h"
#include "render/EffectMacro.h"
#include "view/CParticleEmitter.h"
#include "world/CRootObject.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The masks below are tested against a camera's pass flags: bits 0 to 3 count as main, bits 4 to
// 11 as reflection, so a flag of 0x10 falls under the reflection rules of CullStream.
constexpr const char* kParticleSystemLog = "PARTICLES\\ParticleSystem";
// Camera passes: the main scene's and the reflections'.
constexpr uint32_t kMainPasses = 0xF;
constexpr uint32_t kReflectionPasses = 0xFF0;

// An axis other than 0 or 1 gives z; SplitStreams passes 0, 1 or 2.
float ParticleAxisValue(const float3& v, int nAxis) {
    return nAxis == 0 ? v.x : nAxis == 1 ? v.y : v.z;
}

// The length must exceed four, so a file named just ".xml" is refused and Load can cut four
// characters and still have a name left. Case is ignored: "Fire.XML" passes and is loaded as
// "fire".
bool EndsWithXml(const std::string& sName) {
    return sName.size() > 4 && strcasecmp(sName.c_str() + sName.size() - 4, ".xml") == 0;
}

} // namespace

// The reserved sizes are starting capacities that spare early reallocations, not limits.
ParticleSystem::ParticleSystem() {
    m_instances.Reserve(64);
    m_dying.reserve(64);
    m_cameraPasses.reserve(16);
}

ParticleSystem::~ParticleSystem() {
    Clear();
}

void ParticleSystem::Load() {
    const StringA sFolder = GetGameDataPath() + "PARTICLES";
    for (const std::string& sFile : CFileSystem::Instance().GetSubDirs(sFolder, CFileSystem::File, StringA())) {
        if (!EndsWithXml(sFile))
            continue;
        StringA sName(sFile.substr(0, sFile.size() - 4).c_str());
        sName.MakeLower();
        LoadEffect(sName);
    }
    // Sorting a std::list relinks its nodes, so the addresses of the descriptions stay valid.
    // Effects that FindEffect loads later are appended and not sorted in.
    m_effects.sort([](const ParticleEffectDesc& a, const ParticleEffectDesc& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    // Must follow the loading, because the mesh sizes of the loaded layers decide the shader
    // macros.
    LoadMaterials();
    Logger::Instance().Log(Logger::Notice, kParticleSystemLog, __LINE__, "Particle effects loaded: %u",
                           static_cast<unsigned>(m_effects.size()));
}

// Fetches one material per kind. From shader level 9 on, the vertex and index counts of the first
// layer of that kind are compiled in as macros; below that level the material is fetched without
// macros and the mesh is not flagged uniform.
void ParticleSystem::LoadMaterials() {
    for (int32_t k = 0; k < ParticleDesc::KIND_COUNT; ++k) {
        m_bUniformMesh[k] = false;
        m_materials[k] = nullptr;
        if (!g_pAPI3D)
            continue;
        if (g_pAPI3D->m_nShaderLevel < 9) {
            m_materials[k] = g_pAPI3D->GetMaterial(StringA(kMaterialNames[k]), nullptr);
            continue;
        }
        int32_t nVertices = -1;
        int32_t nIndices = -1;
        // Billboards alone can be flagged uniform, and one differing layer clears the flag. Layers
        // of 4 vertices and 6 indices followed by one of 8 and 12 end as not uniform, while the
        // macros keep 4 and 6.
        bool bUniform = k == ParticleDesc::BILLBOARD;
        for (const ParticleEffectDesc& effect : m_effects)
            for (const ParticleDesc& layer : effect.particles) {
                if (layer.type != k)
                    continue;
                const int32_t v = static_cast<int32_t>(layer.mesh_vertices.GetSize());
                const int32_t i = static_cast<int32_t>(layer.mesh_indices.GetSize());
                if (nVertices < 0) {
                    nVertices = v;
                    nIndices = i;
                } else if (v != nVertices || i != nIndices) {
                    bUniform = false;
                }
            }
        // Without a layer of this kind the counts are still -1, which must not pass for a shared
        // mesh size.
        m_bUniformMesh[k] = bUniform && nVertices >= 0;
        EffectMacroList macros;
        macros.Add(EffectMacro{StringA("NUM_PARTICLE_INDICES"), StringA().Format("%d", nIndices)});
        macros.Add(EffectMacro{StringA("NUM_PARTICLE_VERTICES"), StringA().Format("%d", nVertices)});
        m_materials[k] = g_pAPI3D->GetMaterial(StringA(kMaterialNames[k]), &macros);
    }
}

// On failure the library is untouched, so a description loaded earlier under this name remains
// usable.
bool ParticleSystem::LoadEffect(const StringA& sName) {
    const StringA sPath = CFileSystem::Instance().FindFile(StringA(kFolder) + sName + ".xml", true);
    if (!CFileSystem::Instance().IsFilePathExist(sPath, false))
        return false;
    XmlDocument doc(sPath, false);
    if (!doc.IsOpen())
        return false;
    AddEffect(sName, doc);
    return true;
}

ParticleEffectDesc& ParticleSystem::AddEffect(const StringA& sName, XmlDocument& doc) {
    ParticleEffectDesc* pEffect = FindLoaded(sName);
    // An effect already in the library is read again into the same element, so its address stays
    // the same and no duplicate name arises.
    if (!pEffect)
        pEffect = &m_effects.emplace_back();
    pEffect->name = sName;
    pEffect->LoadXml(doc);
    return *pEffect;
}

bool ParticleSystem::SaveEffect(const StringA& sName) {
    ParticleEffectDesc* pEffect = FindLoaded(sName);
    if (!pEffect)
        return false;
    // A file found nowhere is written under the folder, not beside the game data.
    ScopedSearchPath scope{StringA(kFolder)};
    XmlDocument doc(CFileSystem::Instance().FindFile(StringA(kFolder) + sName + ".xml", true), true);
    pEffect->SaveXml(doc);
    return doc.Save();
}

// The results are not looked at: one effect that fails to save does not stop the rest.
void ParticleSystem::SaveAll() {
    for (const ParticleEffectDesc& effect : m_effects)
        SaveEffect(effect.name);
}

void ParticleSystem::LoadSchemes(const StringA& sName) {
    // Cleared before the file is looked for, so with a missing file no redirects remain and names
    // resolve to themselves.
    m_schemes.Clear();
    const StringA sPath = CFileSystem::Instance().FindFile(StringA(kSchemeFolder) + sName + ".xml", true);
    if (!CFileSystem::Instance().IsFilePathExist(sPath, false))
        return;
    XmlDocument doc(sPath, false);
    ReadSchemes(doc);
}

void ParticleSystem::ReadSchemes(XmlDocument& doc) {
    if (!doc.IsOpen() || !doc.EnterChild("redirect"))
        return;
    do {
        // The scheme is added before its emitters are read. A redirect without any stays as an
        // empty scheme, for which ResolveScheme returns the requested name.
        EffectScheme& scheme = m_schemes.AddTail(EffectScheme())->value;
        scheme.sName = doc.ReadText("effect");
        if (doc.EnterChild("emitter")) {
            do {
                EffectScheme::Entry& entry = scheme.lstEntries.AddTail(EffectScheme::Entry())->value;
                entry.sEffectName = doc.ReadText("name");
                entry.fWeight = doc.ReadFloat("probability");
            } while (doc.NextSibling("emitter"));
        }
    } while (doc.NextSibling("redirect"));
}

ParticleEffectDesc* ParticleSystem::FindLoaded(const StringA& sName) {
    for (ParticleEffectDesc& effect : m_effects)
        if (effect.name.CompareNoCase(sName.c_str()) == 0)
            return &effect;
    return nullptr;
}

// Subtracts the weights in list order until the draw is used up. With weights 0.5, 0.3 and 0.2, a
// draw of 0.7 leaves 0.2 and then -0.1, so the second entry is chosen. A draw of exactly 0 takes
// the first entry, even if its weight is 0.
const EffectScheme::Entry* ParticleSystem::PickSchemeEntry(const EffectScheme& scheme, float r) {
    for (const EffectScheme::Entry& entry : scheme.lstEntries) {
        r -= entry.fWeight;
        if (r <= 0.0f)
            return &entry;
    }
    // Weights that add up to 1 may leave a rounding remainder: the last entry
    // takes it rather than the scheme's own name.
    if (!scheme.lstEntries.IsEmpty() && r <= kSchemeRoundOff)
        return &scheme.lstEntries.GetTail()->value;
    return nullptr;
}

// The first scheme with a matching name decides, and its result is not looked up in the schemes
// again, so redirects do not chain.
StringA ParticleSystem::ResolveScheme(const StringA& sName) const {
    for (const EffectScheme& scheme : m_schemes) {
        if (scheme.sName.CompareNoCase(sName.c_str()) != 0)
            continue;
        if (scheme.lstEntries.IsEmpty())
            return sName;
        const float r = static_cast<float>(os::Random::Next()) / 32767.0f;
        const EffectScheme::Entry* pEntry = PickSchemeEntry(scheme, r);
        return pEntry ? pEntry->sEffectName : sName;
    }
    return sName;
}

// Looks in the library first, then tries to load the file. An unknown name yields the first effect
// of the library rather than null; null means that the library is empty. Because of the weighted
// draw, two calls with the same name may return different effects.
const ParticleEffectDesc* ParticleSystem::FindEffect(const StringA& sName) {
    const StringA sResolved = ResolveScheme(sName);
    if (const ParticleEffectDesc* pEffect = FindLoaded(sResolved))
        return pEffect;
    if (LoadEffect(sResolved))
        return &m_effects.back();
    return m_effects.empty() ? nullptr : &m_effects.front();
}

CParticleEmitter* ParticleSystem::CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                                uint32_t dwFlags) {
    if (!pEffect)
        return nullptr;
    // Both the global switch and the caller's flag are needed for a copy. Otherwise the instance
    // shares the library's description, which must then outlive it.
    if (m_bPrivateCopies && (dwFlags & kPrivateCopy) != 0)
        return MakeEmitter(pParent, new ParticleEffectDesc(*pEffect), true);
    return MakeEmitter(pParent, pEffect, false);
}

CParticleEmitter* ParticleSystem::CreateEmitterOfCopy(CAbstract3DObject* pParent, const ParticleEffectDesc& effect,
                                                      const std::function<void(ParticleEffectDesc&)>& change) {
    auto* pCopy = new ParticleEffectDesc(effect);
    // The change has to come before MakeEmitter, which takes pointers to the layers and picks the
    // managers by their types.
    if (change)
        change(*pCopy);
    return MakeEmitter(pParent, pCopy, true);
}

// Builds the instance with one stream per layer. The system keeps the instance in m_instances and
// frees it itself; the caller receives just the emitter. pEffect must not be null.
CParticleEmitter* ParticleSystem::MakeEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                              bool bPrivateCopy) {
    auto* pInstance = new ParticleEffectInstance();
    pInstance->m_pEffect = pEffect;
    pInstance->m_bPrivateCopy = bPrivateCopy ? 1 : 0;
    // Without a parent, or under a root that is not a CRootObject, both root and environment stay
    // null and the instance gets no lighting query.
    pInstance->m_pRoot = pParent ? dynamic_cast<CRootObject*>(pParent->GetRoot()) : nullptr;
    pInstance->m_pEnvironment = pInstance->m_pRoot ? pInstance->m_pRoot->GetEnvironment() : nullptr;
    pInstance->m_pPools = &m_pools;
    const ParticleEffectDesc& effect = *pInstance->m_pEffect;
    for (uint32_t i = 0; i < effect.particles.GetSize(); ++i) {
        ParticleStream& stream = pInstance->m_streams.AddTail(ParticleStream())->value;
        // Points into the description's layer array, so the instance must be released before those
        // layers are moved or freed.
        stream.pDesc = &effect.particles[i];
        stream.dwIndex = i;
        stream.batches.Reserve(ParticleStream::kInitialSlots);
        stream.pManager = GetManager(effect.particles[i].type);
        stream.bSortFromOrigin = effect.sort_from_origin != 0 ? 1 : 0;
    }
    m_instances.Add(pInstance);
    return new CParticleEmitter(pInstance);
}

CParticleEmitter* ParticleSystem::CreateEmitterByName(const StringA& sName, CAbstract3DObject* pParent,
                                                      uint32_t dwFlags) {
    return CreateEmitter(pParent, FindEffect(sName), dwFlags);
}

// A kind out of range falls back to billboards, which keeps a bad layer type from indexing past
// the manager array.
CParticleManager* ParticleSystem::GetManager(int32_t nKind) {
    if (nKind < 0 || nKind >= ParticleDesc::KIND_COUNT)
        nKind = ParticleDesc::BILLBOARD;
    if (!m_managers[nKind])
        m_managers[nKind] = MakeManager(nKind);
    return m_managers[nKind].get();
}

// The manager is built with the material and mesh flag held at that moment, so LoadMaterials
// should have run before the kind's first use.
std::unique_ptr<CParticleManager> ParticleSystem::MakeManager(int32_t nKind) {
    return std::make_unique<CParticleManager>(this, nKind, m_materials[nKind], m_bUniformMesh[nKind]);
}

// Appends to the list given, without clearing it first.
void ParticleSystem::GetEffectNames(std::vector<StringA>& names) {
    for (const ParticleEffectDesc& effect : m_effects)
        names.push_back(effect.name);
}

StringA ParticleSystem::GetEffectNamesJoined() const {
    StringA sNames;
    for (const ParticleEffectDesc& effect : m_effects) {
        if (!sNames.IsEmpty())
            sNames += ";";
        sNames += effect.name;
    }
    return sNames;
}

void ParticleSystem::OnRootDestroyed(CRootObject& root) {
    // Particles outlive their emitters, but nothing more is made under the root.
    for (ParticleEffectInstance* pInstance : m_instances)
        if (pInstance->m_pRoot == &root) {
            // Clearing the environment as well is what turns lighting off: PostStep tests that
            // pointer before it asks for anything.
            pInstance->m_pRoot = nullptr;
            pInstance->m_pEnvironment = nullptr;
        }
}

void ParticleSystem::PreStep() {
    for (const auto& pManager : m_managers)
        if (pManager)
            pManager->PreStep();
}

void ParticleSystem::Update() {
    for (const auto& pManager : m_managers)
        if (pManager) {
            pManager->Fill();
            pManager->SwapTargets();
        }
}

void ParticleSystem::PrepareCameras(const CameraList& cameras) {
    if (!m_bEnabled)
        return;
    for (const auto& pManager : m_managers)
        if (pManager)
            for (ICamera* pCamera : cameras)
                pManager->QueueDraw(*pCamera);
}

// Does the main per-frame work: releases the instances that ended in the last post-step, gathers
// the camera passes, updates the instances and records values for the next pre-step. While the
// system is disabled none of this happens, so particles stand still and ended instances stay in
// memory.
void ParticleSystem::PostStep(const CameraList& cameras) {
    if (!m_bEnabled)
        return;
    for (const auto& pManager : m_managers)
        if (pManager)
            pManager->PostStep();
    for (ParticleEffectInstance* pInstance : m_dying) {
        for (uint32_t i = 0; i < m_instances.GetSize(); ++i)
            if (m_instances[i] == pInstance) {
                // The last instance fills the gap, which avoids shifting the array but does not
                // keep its order.
                m_instances[i] = m_instances[m_instances.GetSize() - 1];
                m_instances.SetSize(m_instances.GetSize() - 1);
                break;
            }
        ReleaseInstance(pInstance);
    }
    m_dying.clear();
    const FrameValues& values = CurrentFrame();
    // The cameras' passes once for all streams.
    m_cameraPasses.clear();
    for (ICamera* pCamera : cameras)
        m_cameraPasses.push_back(CameraPass{pCamera, pCamera->GetPassFlags()});
    // CullStream reads this and m_cameraPasses, so both must be filled before the instances are
    // updated.
    m_vcCullOrigin = values.vcOrigin;
    ParticleFrame frame;
    frame.fTime = values.fGameTime;
    frame.fStep = values.fStep;
    frame.fWaterClearance = values.pEnvironment ? values.pEnvironment->GetWaterClearance() : 0.0f;
    // A dying particle may start a burst, which adds an instance and can
    // move the list: walk by index, and leave the new ones to the next step.
    const uint32_t nInstances = m_instances.GetSize();
    for (uint32_t i = 0; i < nInstances; ++i) {
        ParticleEffectInstance* pInstance = m_instances[i];
        const bool bLighting = m_bLightingOption && pInstance->m_pEnvironment &&
                               pInstance->m_pEnvironment->IsParticleLightingAllowed();
        if (!UpdateInstance(*pInstance, frame, bLighting))
            m_dying.push_back(pInstance);
    }
    TakeStepValues(frame.fTime);
}

// Runs at the end of PostStep. bViewProj is false without a camera or when no matrix could be had,
// and mxViewProj should be read only when it is true.
void ParticleSystem::TakeStepValues(float fTime) {
    const FrameValues& values = CurrentFrame();
    m_water.Take(fTime);
    m_stepValues.fTime = fTime;
    m_stepValues.vcOrigin = values.vcOrigin;
    m_stepValues.pWater = &m_water;
    m_stepValues.bViewProj = values.pCamera && values.pCamera->GetViewProjection(m_stepValues.mxViewProj);
}

// Updates the streams, culls them, splits them and then registers those with live batches. The
// frame is copied because position and direction differ per instance. An instance with no
// particles is kept for as long as its m_bAlive is set, since it may still emit.
bool ParticleSystem::UpdateInstance(ParticleEffectInstance& instance, const ParticleFrame& frameIn, bool bLighting) {
    ParticleFrame frame = frameIn;
    frame.vcPosition = instance.m_vcPosition;
    frame.vcDirection = instance.m_vcDirection;
    bool bAnyLive = false;
    for (ParticleStream& stream : instance.m_streams) {
        // Last frame's results are wiped before the early exit below, so a stream that has run
        // empty does not keep an old box, camera mask or lights.
        stream.box = AABB::Empty();
        stream.dwCameraMask = 0;
        stream.lights = ParticleStreamLights{};
        stream.vcEmitterPosition = instance.m_vcPosition;
        stream.vcEmitterMotion = instance.m_vcDirection;
        UpdateStreamBatches(stream, frame);
        if (stream.nLiveBatches == 0)
            continue;
        bAnyLive = true;
        // Widening the box by the mesh radius on each side leaves room for particles whose mesh
        // reaches past the batch boxes; culling and splitting both use the widened box.
        const float fGrow = stream.pDesc->mesh_radius;
        stream.box.m_vcMin -= float3{fGrow, fGrow, fGrow};
        stream.box.m_vcMax += float3{fGrow, fGrow, fGrow};
        if (bLighting && stream.pDesc->Has(ParticleDesc::USES_SHADOW_COLOR))
            stream.lights.bValid = instance.m_pEnvironment->QueryLights(stream.box.Center(),
                                                                        Length(stream.box.Size()) * 0.5f,
                                                                        stream.lights.afValues);
        CullStream(stream);
    }
    SplitStreams(instance);
    // Registration waits until after the split, so that new streams are included and erased ones
    // are not.
    for (ParticleStream& stream : instance.m_streams)
        if (stream.nLiveBatches > 0)
            stream.pManager->AddLiveStream(&stream);
    return bAnyLive || instance.m_bAlive != 0;
}

void ParticleSystem::UpdateStreamBatches(ParticleStream& stream, const ParticleFrame& frame) {
    stream.nLiveBatches = 0;
    for (ParticleBatch& batch : stream.batches) {
        if (batch.dwInUse == 0)
            continue;
        if (!stream.pManager->UpdateBatch(stream, batch, frame)) {
            // The release must precede the reset, since clearing the slot loses the block and the
            // reference flag that it needs.
            stream.pManager->ReleaseBatch(stream, batch);
            if (batch.bHoldsReference)
                stream.pDesc->live_batches.Decrement();
            batch = ParticleBatch{};
            continue;
        }
        ++stream.nLiveBatches;
        GrowParticleBox(stream.box, batch.box.m_vcMin, batch.box.m_vcMax);
    }
    // Resizes the array, so it has to stay outside the loop. nOpenSlot may now lie past the end,
    // which OpenBatch checks for.
    stream.TrimSlots();
}

// Collects the passes of the cameras that accept the stream and queues it once, however many of
// them do. Each camera must share a pass with the layer, accept the bounding sphere and satisfy
// the water rules.
void ParticleSystem::CullStream(ParticleStream& stream) {
    const ParticleDesc& desc = *stream.pDesc;
    const float3 vcCentre = stream.box.Center();
    const float3 vcOrigin = m_vcCullOrigin;
    const float fRadius = Length(stream.box.Size()) * 0.5f;
    bool bFirst = true;
    for (const CameraPass& pass : m_cameraPasses) {
        ICamera* pCamera = pass.pCamera;
        const uint32_t dwPasses = pass.dwPasses;
        if ((dwPasses & static_cast<uint32_t>(desc.camera_mask)) == 0)
            continue;
        // Despite the method's name, a nonzero result skips this camera; zero lets the stream go
        // on.
        if (pCamera->IsSphereVisibleRelative(vcCentre - vcOrigin, fRadius) != 0)
            continue;
        if ((dwPasses & kReflectionPasses) != 0 && (vcCentre.y < 0.0f || desc.Has(ParticleDesc::UNDER_WATER)))
            continue;
        // A water-dependent layer is kept just when camera and layer are on the same side of the
        // surface: an UNDER_WATER layer needs a camera under water, another layer one above it.
        if ((dwPasses & kMainPasses) != 0 && desc.Has(ParticleDesc::WATER_DEPENDENT) &&
            desc.Has(ParticleDesc::UNDER_WATER) != pCamera->IsUnderWater())
            continue;
        if (bFirst)
            stream.vcSortOrigin = vcCentre;
        bFirst = false;
        stream.dwCameraMask |= dwPasses;
        stream.pManager->AddFrameMask(dwPasses);
    }
    if (stream.dwCameraMask != 0)
        stream.pManager->QueueStream(&stream);
}

// Divides streams that have spread too far and removes earlier splits that have run empty. The
// walk goes backwards and a new stream is inserted after the current one, so it is not visited in
// the same pass.
void ParticleSystem::SplitStreams(ParticleEffectInstance& instance) {
    const uint32_t dwLayers = instance.m_pEffect ? instance.m_pEffect->particles.GetSize() : 0;
    LIST<ParticleStream>::Node* pNode = instance.m_streams.GetTail();
    while (pNode) {
        LIST<ParticleStream>::Node* pPrev = pNode->pPrev;
        ParticleStream& stream = pNode->value;
        // An index at or past the layer count marks a split: with 3 layers, the split of layer 1
        // gets index 4. Splits are not divided again, and Spawn does not find them, so they just
        // run out.
        if (stream.dwIndex >= dwLayers) {
            if (stream.nLiveBatches == 0) {
                // The manager must drop its pointer before the list node is freed.
                ForgetStream(stream);
                instance.m_streams.Erase(pNode);
            }
            pNode = pPrev;
            continue;
        }
        const float fFactor = stream.pDesc->max_container_size;
        const float3 size = stream.box.Size();
        const float fExtent = std::max({size.x, size.y, size.z});
        // With a mesh radius of 0.5 and a factor of 10, a stream splits once its widest side
        // reaches 4 * 0.5 * 10 = 20. A factor of 0 turns splitting off, and a single batch cannot
        // be divided.
        if (fFactor > 0.0f && stream.nLiveBatches > 1 && fExtent >= 4.0f * stream.pDesc->mesh_radius * fFactor) {
            // The batches beyond the middle of the longest axis move to the new
            // stream, so that no batch is in both.
            const int nAxis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
            const float fMiddle = ParticleAxisValue(stream.box.Center(), nAxis);
            ParticleStream split;
            split.pDesc = stream.pDesc;
            split.dwIndex = dwLayers + stream.dwIndex;
            split.pManager = stream.pManager;
            split.batches.Reserve(ParticleStream::kInitialSlots);
            for (ParticleBatch& batch : stream.batches) {
                if (batch.dwInUse == 0 || ParticleAxisValue(batch.box.Center(), nAxis) < fMiddle)
                    continue;
                *split.batches.AddNew() = batch;
                split.box.Union(batch.box);
                ++split.nLiveBatches;
                // The block and the reference now belong to the copy, so the slot is emptied
                // without ReleaseBatch or Decrement; doing either would give back something still
                // in use.
                batch = ParticleBatch{};
            }
            stream.TrimSlots();
            stream.nLiveBatches -= split.nLiveBatches;
            // The split keeps being drawn by the cameras that saw the stream.
            split.vcEmitterPosition = stream.vcEmitterPosition;
            split.vcEmitterMotion = stream.vcEmitterMotion;
            split.bSortFromOrigin = stream.bSortFromOrigin;
            split.vcSortOrigin = split.box.Center();
            split.dwCameraMask = stream.dwCameraMask;
            split.lights = stream.lights;
            if (!split.batches.IsEmpty()) {
                ParticleStream& inserted = instance.m_streams.InsertBefore(pNode->pNext, split)->value;
                // The manager needs the address of the list's copy, as the local split ends with
                // this block.
                if (inserted.dwCameraMask != 0)
                    inserted.pManager->QueueStream(&inserted);
            }
        }
        pNode = pPrev;
    }
}

// Frees the instance but leaves m_instances and m_dying alone; the callers take it out of those.
// The emitter is unbound first, so it keeps no pointer to freed memory.
void ParticleSystem::ReleaseInstance(ParticleEffectInstance* pInstance) {
    if (pInstance->m_pEmitter)
        pInstance->m_pEmitter->DropBinding();
    for (ParticleStream& stream : pInstance->m_streams)
        for (ParticleBatch& batch : stream.batches) {
            if (batch.dwInUse == 0)
                continue;
            stream.pManager->ReleaseBatch(stream, batch);
            if (batch.bHoldsReference)
                stream.pDesc->live_batches.Decrement();
            batch = ParticleBatch{};
        }
    for (const ParticleStream& stream : pInstance->m_streams)
        ForgetStream(stream);
    pInstance->m_streams.Clear();
    // A private copy goes after the streams, whose pDesc points into it.
    if (pInstance->m_bPrivateCopy)
        delete pInstance->m_pEffect;
    delete pInstance;
}

void ParticleSystem::ForgetStream(const ParticleStream& stream) {
    if (stream.pManager)
        stream.pManager->ForgetStream(&stream);
}

// Returns the remembered batch if its slot still exists, is in use and has room. Each check
// matters, because trimming, expiry or a split may have taken the slot since the last spawn.
ParticleBatch& ParticleSystem::OpenBatch(ParticleStream& stream) {
    const int32_t nSlot = stream.nOpenSlot;
    if (nSlot >= 0 && static_cast<uint32_t>(nSlot) < stream.batches.GetSize()) {
        ParticleBatch& open = stream.batches[static_cast<uint32_t>(nSlot)];
        if (open.dwInUse != 0 && open.pBlock && !open.pBlock->IsFull())
            return open;
    }
    ParticleBatch& batch = stream.AllocateBatch();
    batch.pBlock = m_pools.AcquireBlock();
    batch.bHoldsReference = 1;
    stream.pDesc->live_batches.Increment();
    // Kept as an index rather than a pointer, since the array can move when it grows.
    stream.nOpenSlot = static_cast<int32_t>(&batch - stream.batches.GetData());
    return batch;
}

void ParticleSystem::Spawn(CParticleEmitter& emitter, const ParticleSpawn& spawn) {
    ParticleEffectInstance* pInstance = emitter.GetBinding();
    if (!pInstance || !pInstance->m_pEffect || spawn.layer < 0 ||
        static_cast<uint32_t>(spawn.layer) >= pInstance->m_pEffect->particles.GetSize())
        return;
    ParticleStream* pStream = nullptr;
    for (ParticleStream& stream : pInstance->m_streams)
        if (stream.dwIndex == static_cast<uint32_t>(spawn.layer)) {
            pStream = &stream;
            break;
        }
    if (!pStream)
        return;
    const ParticleDesc& layer = *pStream->pDesc;
    ParticleInit init;
    // Computed before a batch is opened, so a dropped spawn uses up neither a block nor a gravity
    // entry.
    if (!ComputeParticleSpawn(emitter, layer, spawn, *m_pRandom, init))
        return;
    ParticleBatch& batch = OpenBatch(*pStream);
    ParticleGravity* pGravity = layer.Has(ParticleDesc::USES_RANDOM_GRAVITY) ? m_pools.AcquireGravity() : nullptr;
    Particle& particle = batch.pBlock->particles[batch.pBlock->nUsed++];
    particle.Init(init, pGravity);
    // The drawn position of a local-space particle is shifted by the emitter's position. This has
    // to precede Grow, which extends the batch box by the drawn position.
    if (layer.Has(ParticleDesc::LOCAL_SPACE))
        particle.vcDrawnPosition += pInstance->m_vcPosition;
    ++batch.nLive;
    batch.Grow(particle.vcDrawnPosition);
    batch.TakeEnd(particle.fBirth, particle.fLifetime);
    if (particle.pTrail)
        batch.bTrails = 1;
}

void ParticleSystem::RestartAll() {
    m_fStartTime = 0.0f;
    for (ParticleEffectInstance* pInstance : m_instances)
        for (ParticleStream& stream : pInstance->m_streams)
            for (ParticleBatch& batch : stream.batches) {
                // Free slots are marked too, which has no effect on later particles: AllocateBatch
                // resets a slot before reusing it.
                batch.fRestartTime = 0.0f;
                batch.bRestart = 1;
            }
}

void ParticleSystem::ReleaseEffectInstances(const ParticleEffectDesc* pEffect) {
    uint32_t i = 0;
    while (i < m_instances.GetSize()) {
        ParticleEffectInstance* pInstance = m_instances[i];
        // A private copy has its own address, so it is recognised by its name instead.
        const bool bOfEffect = pInstance->m_pEffect == pEffect ||
                               (pInstance->m_bPrivateCopy && pEffect && pInstance->m_pEffect->name == pEffect->name);
        if (!bOfEffect) {
            ++i;
            continue;
        }
        // The next instance slides into position i, so the index is not advanced. Removing the
        // pointer from m_dying as well keeps PostStep from releasing it a second time.
        m_instances.RemoveAt(i);
        std::erase(m_dying, pInstance);
        ReleaseInstance(pInstance);
    }
}

void ParticleSystem::ReleaseAll() {
    for (ParticleEffectInstance* pInstance : m_instances)
        ReleaseInstance(pInstance);
    m_instances.SetSize(0);
    m_dying.clear();
    // Managers go last because ReleaseInstance calls them through the streams. GetManager makes
    // new ones when they are next needed.
    for (auto& pManager : m_managers)
        pManager.reset();
}

void ParticleSystem::Clear() {
    // Must come before the library is cleared: releasing batches still counts down live_batches in
    // the descriptions.
    ReleaseAll();
    m_effects.clear();
    m_schemes.Clear();
    for (auto& pMaterial : m_materials)
        pMaterial = nullptr;
}
