/*
 * Turns a flag's description and mesh into data ready for drawing: a base mesh, one vertex stream
 * of offsets per blend shape, and animation sets that refer to the shapes by index. Load reads the
 * description, finds the mesh it names and passes it to LoadMesh, which runs BuildBase,
 * BuildBlendShapes and BuildSets in that order. Each step relies on the one before: the shapes are
 * measured against the accepted base, and the sets look up names in the order the shapes were
 * stored. If the base or a shape is refused, the draw record is emptied and m_bHasMesh stays
 * false.
 */
#include "springs/CFlagSharedAnimationData.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/VERTEXDECLARATION.h"
#include "scene/SubsetVertexConverter.h"
#include "scene/XMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kFlagDataStaticBuffer = 0x10200000;
// Stream slots a draw may bind: the base stream and the blend shapes.
constexpr int32_t kFlagDataMaxBlendShapeWeights = 7;

// The mark may stand anywhere in the name, not just at its end.
bool IsFlagBlendShapeName(const StringA& sName) { return sName.Find(StringA("_bs")) >= 0; }

// Gives the first marked stream or null; the pointer is into the subset and lasts only as long as
// it does.
const XVertexStream* FlagBlendShapeStream(const XSubset& subset)
{
    for (const XVertexStream& stream : subset.m_aStreams)
        if (IsFlagBlendShapeName(stream.m_sName))
            return &stream;
    return nullptr;
}

} // namespace

void CFlagSharedAnimationData::CFlagLevel::Transfer(EdaxArchive& ar)
{
    RecordField(ar, level_ani_float, "level_ani_float");
    RecordField(ar, level_low, "level_low");
    RecordField(ar, level_hi, "level_hi");
    RecordField(ar, level_ani_speed, "level_ani_speed");
    RecordField(ar, level_ani_autodir, "level_ani_autodir");
}

void CFlagSharedAnimationData::Transfer(EdaxArchive& ar)
{
    RecordField(ar, mesh, "mesh");
    RecordField(ar, m_aLevels, "flag_level");
}

// The message names m_sMeshPath, so that has to be set before any check can refuse.
void CFlagSharedAnimationData::Refuse(int nLine, const StringA& sWhy) const
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kLogSource, nLine, "Flag mesh \"%s\" refused: %s", m_sMeshPath.c_str(), sWhy.c_str());
}

bool CFlagSharedAnimationData::Load(const StringA& sName)
{
    const CFileSystem& files = CFileSystem::Instance();
    const StringA sDescription = files.FindFile(StringA(kFolder) + sName, true);
    // A missing description is not an error in itself: `mesh` keeps the value it had, and the
    // check below decides whether there is anything to load.
    if (files.IsFilePathExist(sDescription, false)) {
        XmlDocument doc(sDescription, false);
        if (doc.IsOpen())
            LoadXml(doc);
    }
    // Built only now because LoadXml may have just filled in `mesh`.
    m_sMeshPath = files.FindFile(StringA(kFolder) + mesh, true);
    if (mesh.IsEmpty() || !files.IsFilePathExist(m_sMeshPath, false)) {
        // Flags of this kind then draw nothing; the game goes on.
        Logger& log = Logger::Instance();
        if (log.IsEnabled(Logger::Warning))
            log.Log(Logger::Warning, kLogSource, __LINE__, "Flag description \"%s\": no mesh \"%s\" to load",
                    sName.c_str(), mesh.c_str());
        return false;
    }
    XMesh source;
    if (!source.LoadFromFile(m_sMeshPath))
        return false;
    return LoadMesh(source);
}

bool CFlagSharedAnimationData::LoadMesh(const XMesh& source)
{
    // Results of an earlier load go first, and the flag is raised only at the end, so a failed
    // load cannot pass for a finished one.
    m_bHasMesh = false;
    m_drawRecord = SceneObjectSubset{};
    m_restStream = VertexStreamSlot{};
    m_aSets.clear();
    if (m_sMeshPath.IsEmpty())
        m_sMeshPath = source.m_sPath;
    std::vector<StringA> aNames;
    if (!BuildBase(source) || !BuildBlendShapes(source, aNames)) {
        // The shapes may fail after the base and some streams were stored, so the half-filled
        // record is dropped.
        m_drawRecord = SceneObjectSubset{};
        return false;
    }
    BuildSets(source, aNames);
    m_bHasMesh = true;
    return true;
}

bool CFlagSharedAnimationData::BuildBase(const XMesh& source)
{
    if (source.m_aLevels.IsEmpty() || source.m_aLevels[0].m_aSubsets.IsEmpty()) {
        Refuse(__LINE__, "it has no subsets");
        return false;
    }
    // The first subset of the first level is the cloth itself; later subsets count only if their
    // names mark them as blend shapes.
    const XSubset& base = source.m_aLevels[0].m_aSubsets[0];
    if (base.m_nVertexCount > kMaxVertices) {
        Refuse(__LINE__, FormatString("%u vertices are more than 16-bit indices reach", base.m_nVertexCount));
        return false;
    }
    CAPID3D* pApi = g_pAPI3D;
    // Without a graphics API the material stays null, but bounds, shape names and animation sets
    // are still built.
    RefPtr<API3DMaterial> pMaterial = pApi ? pApi->GetMaterial(StringA(kMaterial), nullptr) : RefPtr<API3DMaterial>();
    m_nBaseStreams = 1;
    m_nBlendShapeWeights = 0;
    if (RefPtr<API3DEffect> pEffect = pMaterial ? pMaterial->GetEffect(0) : RefPtr<API3DEffect>()) {
        const API3DHANDLE h = pEffect->GetParameterByName("nBShapes", API3DHANDLE::None());
        if (h.IsValid())
            pEffect->GetInt(h, m_nBlendShapeWeights);
        // The effect's own number is forced into 0 to 7, so 12 becomes 7 and -1 becomes 0. It
        // stays 0 when there is no effect or no such parameter.
        m_nBlendShapeWeights = std::clamp(m_nBlendShapeWeights, 0, kFlagDataMaxBlendShapeWeights);
    }
    SubsetVertexConverter::TargetLayout layout;
    if (pMaterial && pMaterial->m_pDecl)
        layout = SubsetVertexConverter::LayoutOf(*pMaterial->m_pDecl);
    // Runs before Convert so that a refused base is never converted. Weights are checked only if
    // the material's layout is skinned.
    const StringA sFault = SubsetVertexConverter::Validate(base, layout.IsSkinned() ? layout.nWeights : 0);
    if (!sFault.IsEmpty()) {
        Refuse(__LINE__, sFault);
        return false;
    }
    // A mismatch is only logged; loading goes on.
    if (base.nWeightsPerVertex != 0 && !layout.IsSkinned()) {
        Logger& log = Logger::Instance();
        if (log.IsEnabled(Logger::Warning))
            log.Write(Logger::Warning, kLogSource, __LINE__,
                      "nWeightsPerVertex != 0 in non skinning technique '" +
                          (pMaterial ? pMaterial->m_sTechnique : StringA()) + "'");
    }
    std::vector<uint8_t> vertices;
    bool bBoundsValid = false;
    AABB bounds;
    SubsetVertexConverter::Convert(base, layout, true, vertices, &bounds, &bBoundsValid);
    m_meshBounds = bBoundsValid ? bounds : AABB{};

    SceneObjectSubset& record = m_drawRecord;
    record.m_sName = base.m_sName;
    record.m_nPrimitiveKind = SceneObjectSubset::kTriangleList;
    record.m_nFirstIndex = 0;
    // Whole triangles only: 100 indices would give 33.
    record.m_nTriangleCount = int(base.m_aIndices.GetSize() / 3);
    record.m_nBaseVertex = 0;
    record.m_nVertexCount = int(base.m_nVertexCount);
    record.m_pMaterial = pMaterial;
    // With no API or nothing to upload this still succeeds; the record then has its counts but no
    // buffers.
    if (!pApi || vertices.empty() || base.m_aIndices.IsEmpty())
        return true;
    const std::vector<uint16_t> words(base.m_aIndices.begin(), base.m_aIndices.end());
    // The index buffer's size is given in indices, while the vertex buffer's below is in bytes.
    pApi->CreateIndexBuffer(record.m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, uint32_t(words.size()),
                            kFlagDataStaticBuffer, words.data());
    VertexStreamSlot& slot = *record.m_aStreams.AddNew();
    pApi->CreateVertexBuffer(slot.pBuffer, uint32_t(vertices.size()), kFlagDataStaticBuffer, vertices.data());
    slot.nStream = 0;
    slot.dwStride = layout.dwStride;
    return true;
}

bool CFlagSharedAnimationData::BuildBlendShapes(const XMesh& source, std::vector<StringA>& aNames)
{
    // Level 0 and its first subset are indexed unchecked because BuildBase has already refused a
    // mesh without them.
    const ARRAY<XSubset>& subsets = source.m_aLevels[0].m_aSubsets;
    const XSubset& base = subsets[0];
    const XVertexStream& baseStream = base.m_aStreams[0];
    const XVertexStream::Span position = baseStream.FindElement(XVertexStream::Position, 0);
    // At 24 bytes a vertex, 1000 vertices need 24000 bytes. A longer shape is accepted, but just
    // this many bytes are uploaded.
    const size_t nBytes = size_t(base.m_nVertexCount) * kBlendShapeStride;
    for (uint32_t i = 1; i < subsets.GetSize(); ++i) {
        const XSubset& subset = subsets[i];
        if (!IsFlagBlendShapeName(subset.m_sName))
            continue;
        // A shape shorter than the base vertices would be read past its end.
        const XVertexStream* pShape = FlagBlendShapeStream(subset);
        if (!pShape || pShape->m_wStride != kBlendShapeStride || pShape->m_aData.GetSize() < nBytes) {
            Refuse(__LINE__, "blend shape \"" + subset.m_sName + "\" holds no 24 bytes for every base vertex");
            return false;
        }
        // Grows the bounds by every vertex moved by the full offset of this one shape, taken from
        // the start of its record. Sums that are not valid numbers are left out, and a base
        // without positions skips the loop.
        for (uint32_t v = 0; v < base.m_nVertexCount && position.IsPresent(); ++v) {
            float3 p, d;
            baseStream.ReadElement(v, position, &p, sizeof p);
            std::memcpy(&d, pShape->m_aData.GetData() + size_t(v) * kBlendShapeStride, sizeof d);
            if (IsValidFloat3(p + d))
                m_meshBounds.AddPoint(p + d);
        }
        // The name and the stream are added together, so an index into aNames is also the index of
        // the shape's stream. Skipped subsets take no index: after base, a_bs, pole, b_bs the
        // shapes are 0 and 1.
        aNames.push_back(subset.m_sName);
        VertexStreamSlot slot{nullptr, -1, 0, kBlendShapeStride};
        if (g_pAPI3D && nBytes > 0)
            g_pAPI3D->CreateVertexBuffer(slot.pBuffer, uint32_t(nBytes), kFlagDataStaticBuffer, pShape->m_aData.GetData());
        m_drawRecord.m_aBlendShapeStreams.Add(slot);
    }
    // A shape of zero offsets with the size and stride of the real ones, so it can take the place
    // of one without moving a vertex.
    m_restStream = VertexStreamSlot{nullptr, -1, 0, kBlendShapeStride};
    if (g_pAPI3D && nBytes > 0) {
        const std::vector<uint8_t> zeros(nBytes, 0);
        g_pAPI3D->CreateVertexBuffer(m_restStream.pBuffer, uint32_t(nBytes), kFlagDataStaticBuffer, zeros.data());
    }
    return true;
}

void CFlagSharedAnimationData::BuildSets(const XMesh& source, const std::vector<StringA>& aNames)
{
    for (const XAnimation& animation : source.m_aAnimations) {
        if (animation.m_aBlendShapeKeys.IsEmpty())
            continue;
        FlagAnimationSet set;
        set.sName = animation.m_sName;
        const float fLast = animation.m_aBlendShapeKeys[animation.m_aBlendShapeKeys.GetSize() - 1].m_fTime;
        // The last key's time is taken as the end, so keys are expected in time order. A last time
        // of 60 at speed 30 lasts 2 seconds; a speed of 0.001 or less gives 0 and avoids dividing
        // by almost nothing.
        set.fDuration = animation.m_fSpeed > 0.001f ? fLast / animation.m_fSpeed : 0.0f;
        if (!std::isfinite(set.fDuration))
            set.fDuration = 0.0f;
        for (const XBSKey& key : animation.m_aBlendShapeKeys) {
            std::vector<uint32_t> frame;
            // Target names become shape indices, ignoring case; the first match wins and unknown
            // names are passed over.
            for (const XBShapeNode& target : key.m_aTargets)
                for (uint32_t k = 0; k < aNames.size(); ++k)
                    if (target.m_sName.CompareNoCase(aNames[k].c_str()) == 0) {
                        frame.push_back(k);
                        break;
                    }
            // Keys that match no shape are dropped, so a frame's number can be lower than its
            // key's, while the duration still covers all keys.
            if (!frame.empty())
                set.aFrames.push_back(std::move(frame));
        }
        // Sets without frames are left out, so set indices can differ from the mesh's animation
        // indices.
        if (!set.aFrames.empty())
            m_aSets.push_back(std::move(set));
    }
}

int CFlagSharedAnimationData::FindSet(const StringA& sName) const
{
    // An empty name finds nothing, even if a set has no name. Otherwise the first match, ignoring
    // case, is returned.
    if (sName.IsEmpty())
        return -1;
    for (size_t i = 0; i < m_aSets.size(); ++i)
        if (m_aSets[i].sName.CompareNoCase(sName.c_str()) == 0)
            return int(i);
    return -1;
}
