/*
 * Keeps tracers from load to expiry: a record reads its shell mesh once, AddTracer finds or makes
 * a group for it and fills a slot, and the caller then moves and releases the tracer through its
 * handle. Each Update arms one collection, which the next AddToRenderCycle runs, turning the taken
 * slots into the entry lists that drawing reads. Slots are freed only there and in the destructor,
 * so a handle stays good until its holder releases it. Groups are only appended, because handles
 * and queued draws refer to them by index.
 */
#include "weapons/CTracerManager.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/XMesh.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {


// Set by GetInstance once the constructor has returned, and cleared by the destructor, so a later
// GetInstance builds a fresh manager.
CTracerManager* s_pTracerManager = nullptr;

// Up to nCount floats of the vertex element at the offset; none when the
// stream lacks the element.
void ReadShellElement(const uint8_t* pVertex, int nOffset, uint32_t dwStride, float* pOut, int nCount)
{
    // The whole element has to fit in the stride; otherwise pOut keeps what the caller put there.
    // With a stride of 32, three floats at offset 20 end at 32 and are read, while at offset 24
    // they would end at 36 and are not.
    if (nOffset >= 0 && uint32_t(nOffset) + nCount * sizeof(float) <= dwStride)
        std::memcpy(pOut, pVertex + nOffset, nCount * sizeof(float));
}

} // namespace

// ---- The record -------------------------------------------------------------

void CTracerManager::TRACER::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, shellMesh, "shell_mesh");
    // Only the colour names pass through here. FillSlot copies tracerColor and smokeColor, so
    // those must be resolved before the record is given to AddTracer.
    RecordField(ar, m_sTracerColor, "tracer_color");
    RecordField(ar, tracerSize, "tracer_size");
    RecordField(ar, tracerIntensity, "tracer_intensity");
    RecordField(ar, smokeSize, "smoke_size");
    RecordField(ar, m_sSmokeColor, "smoke_color");
    RecordField(ar, smokeEffect, "smoke_effect");
    RecordField(ar, explosionEffect, "explosion_effect");
    RecordField(ar, creationTimeOffset, "creation_time_offset");
}

void CTracerManager::TRACER::LoadXml(XmlDocument& doc)
{
    // The fields come first because LoadShell reads shellMesh.
    EdaxStruct::LoadXml(doc);
    LoadShell(doc.GetPath());
}

void CTracerManager::TRACER::LoadShell(const StringA& sFilePath)
{
    // Emptied before any early return, so a record loaded again cannot keep the geometry or
    // texture of its previous mesh.
    shellVertices.SetSize(0);
    shellIndices.SetSize(0);
    shellTexture.Reset();
    if (shellMesh.IsEmpty())
        return;
    ScopedSearchPath recordFolder(sFilePath);
    const StringA sPath = CFileSystem::Instance().FindFile(shellMesh, true);
    // The length test comes first so that Right(3) is not asked of a path shorter than the
    // extension.
    if (sPath.GetLength() < 3 || sPath.Right(3).CompareNoCase(".vq") != 0) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "The tracer's shell mesh '%s' is not a .vq mesh: the tracer flies without a shell",
                               shellMesh.c_str());
        return;
    }
    // Stays in scope to the end of the method, so the texture lookup at the bottom runs with the
    // mesh's folder as well.
    ScopedSearchPath meshFolder(sPath);
    XMesh mesh;
    if (!mesh.LoadFromFile(sPath) || mesh.m_aLevels.IsEmpty() || mesh.m_aLevels[0].m_aSubsets.IsEmpty())
        return;
    // A shell is one subset: further levels, subsets and streams of the mesh are ignored.
    const XSubset& subset = mesh.m_aLevels[0].m_aSubsets[0];
    if (subset.m_aStreams.IsEmpty() || subset.m_aStreams[0].m_wStride == 0)
        return;
    const XVertexStream& stream = subset.m_aStreams[0];
    const uint32_t dwStride = stream.m_wStride;
    // The division drops an incomplete vertex at the end: 1000 bytes at a stride of 32 give 31
    // vertices and leave 8 bytes unread.
    const uint32_t nVertices = stream.m_aData.GetSize() / dwStride;
    // Batches index their copies with 16 bits: a larger mesh cannot be drawn.
    if (nVertices > std::numeric_limits<uint16_t>::max()) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                               "The shell mesh '%s' has %u vertices, more than a batch can index: no shell",
                               sPath.c_str(), nVertices);
        return;
    }
    const int nPosition = stream.FindElementOffset(XVertexStream::Position, 0);
    const int nNormal = stream.FindElementOffset(XVertexStream::Normal, 0);
    const int nUv = stream.FindElementOffset(XVertexStream::TexCoord, 0);
    shellVertices.SetSize(nVertices);
    for (uint32_t i = 0; i < nVertices; ++i) {
        const uint8_t* pVertex = stream.m_aData.GetData() + i * dwStride;
        // Zeroed because ReadShellElement leaves an absent element untouched.
        ShellVertex v{};
        ReadShellElement(pVertex, nPosition, dwStride, &v.position.x, 3);
        ReadShellElement(pVertex, nNormal, dwStride, &v.normal.x, 3);
        ReadShellElement(pVertex, nUv, dwStride, &v.uv.x, 2);
        shellVertices[i] = v;
    }
    // An index past the vertices would read outside the batch's copy.
    for (uint32_t index : subset.m_aIndices)
        if (index >= nVertices) {
            Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                                   "The shell mesh '%s' indexes vertex %u of %u: no shell", sPath.c_str(), index,
                                   nVertices);
            // The indices are still empty here, so the record ends with neither. FindOrAddGroup
            // then sees zero counts and makes a group without buffers, whose tracers can still
            // show streak and smoke.
            shellVertices.SetSize(0);
            return;
        }
    // Narrowing to 16 bits loses nothing: each index was checked to be below nVertices, which is
    // at most 65535.
    shellIndices.SetSize(subset.m_aIndices.GetSize());
    for (uint32_t i = 0; i < subset.m_aIndices.GetSize(); ++i)
        shellIndices[i] = uint16_t(subset.m_aIndices[i]);
    if (g_pAPI3D && !subset.m_aTextures.IsEmpty())
        g_pAPI3D->GetTexture(shellTexture, CFileSystem::Instance().FindFile(subset.m_aTextures[0], true),
                             TextureLoadParams{});
}

// ---- The manager ------------------------------------------------------------

CTracerManager* CTracerManager::GetInstance()
{
    if (!s_pTracerManager) {
        s_pTracerManager = new CTracerManager;
        if (CRootObject* pRoot = CRootObject::Current())
            pRoot->AttachChild(s_pTracerManager);
    }
    return s_pTracerManager;
}

CTracerManager* CTracerManager::Existing() noexcept
{
    return s_pTracerManager;
}

CTracerManager::CTracerManager()
{
    m_sName = "TracerManager";
    // Has to run before the first AddTracer: it sets the shell batch size that BuildShellBuffers
    // repeats a mesh by.
    CreateResources();
}

CTracerManager::~CTracerManager()
{
    // The constructor is public, so an instance other than the shared one may end here and must
    // leave the pointer alone.
    if (s_pTracerManager == this)
        s_pTracerManager = nullptr;
    for (auto& pGroup : m_groups)
        for (TRACER_DATA& tracer : pGroup->tracers)
            FreeSlot(tracer);
}

// fStartTime must be zero or more, since IsTaken reads a negative start as a free slot.
int32_t CTracerManager::AddTracer(const TRACER& record, bool bTracerShot, float fStartTime)
{
    uint32_t nGroup = 0;
    TRACER_GROUP* pGroup = FindOrAddGroup(record, bTracerShot, nGroup);
    if (!pGroup)
        return kNoTracer;
    std::vector<TRACER_DATA>& tracers = pGroup->tracers;
    // Freed slots are reused from the lowest up, which lets CollectGroup trim the end of the
    // vector.
    auto it = std::find_if(tracers.begin(), tracers.end(), [](const TRACER_DATA& t) { return !t.IsTaken(); });
    // A handle keeps the slot in its low 16 bits: a full group takes no more.
    if (it == tracers.end() && tracers.size() > 0xFFFF) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                               "A tracer group holds %zu tracers: the shot flies without tracer", tracers.size());
        return kNoTracer;
    }
    // Growing the vector may move its elements, so a TRACER_DATA pointer from GetTracer must not
    // be kept across AddTracer.
    if (it == tracers.end())
        it = tracers.emplace(tracers.end());
    FillSlot(*it, record, bTracerShot, fStartTime);
    // Slot 5 of group 2 gives 2 * 65536 + 5 = 131077, which GetTracer splits again with a shift
    // and a mask.
    return int32_t(nGroup * 65536u + uint32_t(it - tracers.begin()));
}

CTracerManager::TRACER_GROUP* CTracerManager::FindOrAddGroup(const TRACER& record, bool bTracerShot,
                                                              uint32_t& nIndex)
{
    // A record without shell mesh needs a slot only for its streak and smoke, so group 0 serves
    // whatever mesh that group has. If there is no group yet, a nameless one is appended below.
    if (record.shellMesh.IsEmpty()) {
        if (!bTracerShot)
            return nullptr;
        if (!m_groups.empty()) {
            nIndex = 0;
            return m_groups[0].get();
        }
    } else {
        // Name and texture together make the key. The geometry is that of the first record to
        // arrive, and later records with the same key share its buffers.
        for (uint32_t i = 0; i < m_groups.size(); ++i)
            if (m_groups[i]->name == record.shellMesh && m_groups[i]->texture == record.shellTexture) {
                nIndex = i;
                return m_groups[i].get();
            }
    }
    // Handles keep the group above the slot: 32767 groups at most.
    if (m_groups.size() >= 0x7FFF)
        return nullptr;
    auto pGroup = std::make_unique<TRACER_GROUP>();
    pGroup->name = record.shellMesh;
    pGroup->texture = record.shellTexture;
    pGroup->drawTextures.Add(record.shellTexture);
    pGroup->vertexCount = record.shellVertices.GetSize();
    pGroup->indexCount = record.shellIndices.GetSize();
    if (pGroup->vertexCount != 0 && pGroup->indexCount != 0)
        BuildShellBuffers(*pGroup, record);
    nIndex = uint32_t(m_groups.size());
    // Groups are held by unique_ptr, so a TRACER_GROUP pointer stays good while m_groups grows.
    m_groups.push_back(std::move(pGroup));
    return m_groups.back().get();
}

void CTracerManager::FillSlot(TRACER_DATA& tracer, const TRACER& record, bool bTracerShot, float fStartTime)
{
    tracer.startTime = fStartTime;
    tracer.releaseTime = -1.0f;
    tracer.hasShell = !record.shellMesh.IsEmpty();
    // The sizes are still zero in x, from the defaults or from FreeSlot, so CollectGroup lists
    // neither streak nor smoke and the slot shows just its shell.
    if (!bTracerShot)
        return;
    tracer.tracerSize = record.tracerSize;
    tracer.tracerColor = record.tracerColor;
    tracer.tracerIntensity = record.tracerIntensity;
    tracer.smokeSize = record.smokeSize;
    tracer.smokeColor = record.smokeColor;
    if (record.smokeEffect.IsEmpty())
        return;
    CRootObject* pRoot = CRootObject::Current();
    CAbstract3DObject* pEmitter = CreateEmitterByName(record.smokeEffect, pRoot, 0);
    if (!pEmitter)
        return;
    // Attached only if creation has not already put it under the root.
    if (pRoot && pEmitter->GetParent() != pRoot)
        pRoot->AttachChild(pEmitter);
    WorldParticles::Get().StartEmitterEndless(pEmitter, CurrentFrame().fGameTime);
    // Stored last, once the emitter runs; from here SetTracerPosition moves it, and ReleaseTracer
    // or FreeSlot lets it go.
    tracer.smokeEmitter = pEmitter;
}

void CTracerManager::FreeSlot(TRACER_DATA& tracer)
{
    // A released tracer has given up its emitter already, so this finds one only in slots freed
    // without ReleaseTracer, as in the destructor.
    if (CAbstract3DObject* pEmitter = tracer.smokeEmitter.Get()) {
        tracer.smokeEmitter.Reset();
        pEmitter->Release();
    }
    tracer.startTime = -1.0f;
    tracer.releaseTime = -1.0f;
    // Back to the unplaced mark, so the next tracer in this slot does not get a velocity measured
    // from where this one ended.
    tracer.position = float3{TRACER_DATA::kUnplaced, 0.0f, 0.0f};
    tracer.velocity = float3{};
    // CollectGroup tests x alone, so clearing it is enough to hide the streak, and likewise the
    // smoke.
    tracer.tracerSize.x = 0.0f;
    tracer.smokeSize.x = 0.0f;
}

CTracerManager::TRACER_DATA* CTracerManager::GetTracer(int32_t nHandle) noexcept
{
    if (nHandle < 0)
        return nullptr;
    const uint32_t nGroup = uint32_t(nHandle) >> 16;
    const uint32_t nSlot = uint32_t(nHandle) & 0xFFFFu;
    // Only the range is checked: a free slot inside the vector is returned as well.
    if (nGroup >= m_groups.size() || nSlot >= m_groups[nGroup]->tracers.size())
        return nullptr;
    return &m_groups[nGroup]->tracers[nSlot];
}

void CTracerManager::SetTracerPosition(TRACER_DATA& tracer, const float3& vcPosition)
{
    if (tracer.position == vcPosition)
        return;
    // The first placement has no earlier point to measure from, so the velocity stays zero until
    // the second.
    if (tracer.position.x != TRACER_DATA::kUnplaced) {
        const float fStep = CurrentFrame().fStep;
        // A step near zero would blow up the division, so the last velocity is kept. Moving from x
        // = 10 to x = 12 in a step of 0.02 gives 100 per second.
        if (std::fabs(fStep) >= 0.000001f)
            tracer.velocity = (vcPosition - tracer.position) / fStep;
    }
    tracer.position = vcPosition;
    // The trail is emitted where the tracer is.
    if (CAbstract3DObject* pEmitter = tracer.smokeEmitter.Get()) {
        float4x3 m = pEmitter->GetLocalMatrix();
        // The emitter's matrix is relative to the frame's origin, whereas the tracer keeps the
        // full position.
        m.SetTranslation(vcPosition - CurrentFrame().vcOrigin);
        pEmitter->SetLocalMatrix(m);
    }
}

void CTracerManager::SetTracerPosition(int32_t nHandle, const float3& vcPosition)
{
    if (TRACER_DATA* pTracer = GetTracer(nHandle))
        SetTracerPosition(*pTracer, vcPosition);
}

// fTime must be zero or more, since a negative release time means still held. The smoke emitter
// goes at once, while streak and trail stay until CollectGroup frees the slot.
void CTracerManager::ReleaseTracer(int32_t& nHandle, float fTime)
{
    if (TRACER_DATA* pTracer = GetTracer(nHandle)) {
        if (CAbstract3DObject* pEmitter = pTracer->smokeEmitter.Get()) {
            pTracer->smokeEmitter.Reset();
            pEmitter->Release();
        }
        pTracer->releaseTime = fTime;
    }
    // The slot can be given to another shot once freed, so the caller's handle must not reach it
    // any more.
    nHandle = kNoTracer;
}

bool CTracerManager::Update(const float4x3& mParentWorld)
{
    m_bCollect = true;
    return CAbstract3DObject::Update(mParentWorld);
}

// ---- Collection -------------------------------------------------------------

int32_t CTracerManager::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    // Only the first camera after an Update collects; the others queue from the same lists.
    if (m_bCollect) {
        m_bCollect = false;
        Collect();
    }
    QueueDraws(camera);
    return 0;
}

void CTracerManager::Collect()
{
    m_tracerList.clear();
    m_smokeList.clear();
    const float fNow = CurrentFrame().fGameTime;
    for (auto& pGroup : m_groups)
        CollectGroup(*pGroup, fNow);
}

void CTracerManager::CollectGroup(TRACER_GROUP& group, float fNow)
{
    group.shells.clear();
    size_t nLastTaken = 0;
    for (size_t i = 0; i < group.tracers.size(); ++i) {
        TRACER_DATA& tracer = group.tracers[i];
        if (!tracer.IsTaken())
            continue;
        const bool bReleased = tracer.releaseTime >= 0.0f;
        // Clamped so that a release time later than the frame's time does not move the tracer
        // backwards. The negative kNotReleased marks a held tracer in the shader entries.
        const float fSinceRelease = bReleased ? std::max(fNow - tracer.releaseTime, 0.0f) : kNotReleased;
        if (bReleased) {
            // Freed once it has flown its own length, whole seconds counted.
            const float fSeconds = std::trunc(fSinceRelease);
            const float fLength = std::max(tracer.tracerSize.x, tracer.smokeSize.x);
            const float fSpeed2 = LengthSq(tracer.velocity);
            // A speed that is not a number ends it too.
            if (fSpeed2 == 0.0f || !(fSpeed2 * fSeconds < fLength * fLength)) {
                FreeSlot(tracer);
                continue;
            }
        }
        nLastTaken = i + 1;
        // Computed from the release point each time and not stored back, so no error builds up.
        // Released at x = 100 with velocity 200, it is drawn at x = 120 after 0.1 seconds.
        const float3 vcPosition = bReleased ? tracer.position + tracer.velocity * fSinceRelease : tracer.position;
        // The shell vanishes on release; only streak and smoke fly on.
        if (tracer.hasShell && !bReleased)
            group.shells.push_back({tracer.position, tracer.velocity});
        const float fAge = fNow - tracer.startTime;
        if (tracer.tracerSize.x > 0.0f)
            m_tracerList.push_back({vcPosition, tracer.velocity, tracer.tracerSize, tracer.tracerColor,
                                    tracer.tracerIntensity, fAge, fSinceRelease});
        if (tracer.smokeSize.x > 0.0f)
            m_smokeList.push_back(
                {vcPosition, tracer.velocity, tracer.smokeSize, tracer.smokeColor, fAge, fSinceRelease});
    }
    // Only free slots behind the last taken one are cut, so held handles keep their meaning. With
    // slots 0 and 3 taken of 5, four remain, and 1 and 2 wait for reuse.
    group.tracers.resize(nLastTaken);
}
