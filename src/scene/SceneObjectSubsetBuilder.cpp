/*
 * Appends one imported subset to the scene object under construction and creates its vertex and
 * index buffers. Build picks the material first, because its vertex declaration decides the target
 * layout, then validates the subset, may split vertices for tangents, and only then records counts
 * and creates buffers. The helpers fill the same new SceneObjectSubset, while bounds and missing
 * textures gather in the build info, which may be null. BuildTextures, BuildIndices and
 * BuildExtraStreams rely on Build having returned early when there is no graphics API.
 */
#include "scene/SceneObjectSubsetBuilder.h"

#include "scene/CSceneObject.h"
#include "scene/SubsetVertexConverter.h"
#include "scene/TangentFrames.h"
#include "scene/XMesh.h"

#include "render/CAPID3D.h"
#include "render/VERTEXDECLARATION.h"

#include "core/FileSystem.h"
#include "core/Logger.h"

#include <vector>

void SceneObjectSubsetBuilder::Log(int nLine, const StringA& sText) const
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Warning))
        log.Write(Logger::Warning, CSceneObject::kLogSource, nLine, sText);
}

void SceneObjectSubsetBuilder::Build(XLevel& level, uint32_t nPosition, SceneObjectLevel& target)
{
    XSubset& subset = level.m_aSubsets[nPosition];
    CAPID3D* pApi = g_pAPI3D;
    RefPtr<API3DMaterial> pMaterial;
    if (pApi) {
        if (subset.m_sMaterial.IsEmpty()) {
            Log(__LINE__, FormatString("Material in %u subset of %s level for mesh: %s is empty!!", nPosition,
                                       level.m_sName.c_str(), m_mesh.m_sPath.c_str()));
            pMaterial = pApi->m_pSharedMaterial;
        } else {
            pMaterial = pApi->GetMaterial(subset.m_sMaterial, nullptr);
        }
    }
    const VERTEXDECLARATION* pDecl = pMaterial ? pMaterial->m_pDecl.Get() : nullptr;
    SubsetVertexConverter::TargetLayout layout;
    if (pDecl)
        layout = SubsetVertexConverter::LayoutOf(*pDecl);
    // Runs before anything is added to the object, so a refused subset leaves no entry in it or in
    // the target level. A weight count of 0, for an unskinned or missing declaration, skips the
    // bone index check.
    const StringA sFault = SubsetVertexConverter::Validate(subset, layout.IsSkinned() ? layout.nWeights : 0);
    if (!sFault.IsEmpty()) {
        Log(__LINE__, FormatString("Subset \"%s\" of %s level for mesh: %s is refused: %s", subset.m_sName.c_str(),
                                   level.m_sName.c_str(), m_mesh.m_sPath.c_str(), sFault.c_str()));
        return;
    }
    // Usage 6 is the tangent: frames are made only when the material's stream 0 asks for them.
    // This may split vertices and renumber indices, so it has to come before the counts are stored
    // and the buffers are built.
    if (pDecl && GetElementType(*pDecl, 6, 0, 0) >= 0 && GenerateTangentFrames(subset))
        m_mesh.m_bModified = 1;

    // The size before AddNew is the index the new subset gets: with 4 subsets present, the level
    // lists 4.
    target.m_aSubsets.Add(m_object.m_aSubsets.GetSize());
    SceneObjectSubset& out = *m_object.m_aSubsets.AddNew();
    out.m_sName = subset.m_sName;
    out.m_nPrimitiveKind = SceneObjectSubset::kTriangleList;
    out.m_nTriangleCount = int(subset.m_aIndices.GetSize() / 3);
    out.m_nVertexCount = int(subset.m_nVertexCount);
    out.m_nNode = m_object.FindNode(subset.m_sNodeName);
    out.m_pMaterial = pMaterial;
    BuildBones(subset, out);
    if (!pApi)
        return;
    BuildTextures(subset, out);
    BuildIndices(subset, out);
    if (pDecl) {
        if (!layout.IsSkinned() && subset.nWeightsPerVertex != 0)
            Log(__LINE__, "nWeightsPerVertex != 0 in non skinning technique '" + pMaterial->m_sName + "'");
        std::vector<uint8_t> vertices;
        // The box starts from what the build info already holds and is stored back after Convert,
        // so it grows over the subsets built with the same info.
        bool bBoundsValid = m_pInfo && m_pInfo->bBoundsValid;
        AABB bounds(m_pInfo ? m_pInfo->vMin : float3(), m_pInfo ? m_pInfo->vMax : float3());
        SubsetVertexConverter::Convert(subset, layout, true, vertices, m_pInfo ? &bounds : nullptr, &bBoundsValid);
        if (m_pInfo) {
            m_pInfo->bBoundsValid = bBoundsValid;
            m_pInfo->vMin = bounds.m_vcMin;
            m_pInfo->vMax = bounds.m_vcMax;
        }
        VertexStreamSlot& slot = *out.m_aStreams.AddNew();
        pApi->CreateVertexBuffer(slot.pBuffer, uint32_t(vertices.size()), kBufferAccess, vertices.data());
        slot.nStream = 0;
        slot.dwStride = layout.dwStride;
        m_object.m_aVertexBuffers.Add(slot.pBuffer);
    }
    BuildExtraStreams(subset, out);
}

void SceneObjectSubsetBuilder::BuildBones(const XSubset& subset, SceneObjectSubset& out) const
{
    auto worldOf = [this](int nNode) {
        return nNode >= 0 && uint32_t(nNode) < m_worlds.GetSize() ? m_worlds[nNode] : float4x3::Identity();
    };
    // Needs out.m_nNode, which Build sets first. A node number that is negative or beyond the
    // world list stands for the identity matrix.
    const float4x3 toSubset = InverseAdjugate(worldOf(out.m_nNode));
    for (const StringA& sBone : subset.m_aBoneNames) {
        const int nBone = m_object.FindNode(sBone);
        // A bone whose node is not found still gets an entry, so both lists keep the order that
        // the vertices' blend indices refer to. The offset equals the node's world matrix times
        // the inverse of the bone's.
        out.m_aBoneNodes.Add(uint32_t(nBone));
        out.m_aBoneOffsets.Add(InverseAdjugate(worldOf(nBone) * toSubset));
    }
}

// Names stay as written when absolute, when the mesh folder is at most 2 characters long, or when
// it lies in the game data. Otherwise the folder's last part gives way to Textures:
// "D:\meshes\tank\" and "hull.dds" give "D:/meshes/Textures/hull.dds".
StringA SceneObjectSubsetBuilder::ResolveTextureName(const StringA& sName) const
{
    const StringA& sFolder = m_mesh.m_sFolder;
    if (IsAbsolutePath(sName) || sFolder.GetLength() <= 2)
        return sName;
    const StringA sGameData = GetGameDataPath();
    StringA sSlashed = sGameData;
    sSlashed.ReplaceChar('\\', '/');
    StringA sFolderSlashed = sFolder;
    sFolderSlashed.ReplaceChar('\\', '/');
    auto startsNoCase = [](const StringA& s, const StringA& prefix) {
        return s.GetLength() >= prefix.GetLength() && s.Left(prefix.GetLength()).CompareNoCase(prefix.c_str()) == 0;
    };
    if (startsNoCase(sFolder, sGameData) || startsNoCase(sFolderSlashed, sSlashed))
        return sName;
    // Drops the last character, taken to be the trailing separator; otherwise the search below
    // would find that slash and keep the mesh's own folder.
    StringA sParent = sFolderSlashed.Left(sFolderSlashed.GetLength() - 1);
    const int nSlash = sParent.View().rfind('/') == std::string_view::npos ? -1 : int(sParent.View().rfind('/'));
    sParent = nSlash < 0 ? StringA() : sParent.Left(uint32_t(nSlash));
    return sParent + "/Textures/" + sName;
}

void SceneObjectSubsetBuilder::BuildTextures(const XSubset& subset, SceneObjectSubset& out)
{
    CAPID3D& api = *g_pAPI3D;
    TextureLoadParams params;
    params.Usage = TextureLoadParams::USAGE_DETAIL_REDUCE;
    const RefPtr<API3DBaseTexture> pDefault = api.GetDefaultTexture();
    for (const StringA& sWritten : subset.m_aTextures) {
        StringA sName = ResolveTextureName(sWritten);
        RefPtr<API3DBaseTexture> pTexture;
        api.GetTexture(pTexture, sName, params);
        // A miss shows as null or as the default texture. One retry swaps the last three letters:
        // "tga" becomes "dds", anything else, "png" or "dds" alike, becomes "tga".
        if ((!pTexture || pTexture == pDefault) && sName.GetLength() >= 3) {
            const bool bTga = sName.Right(3).CompareNoCase("tga") == 0;
            sName = sName.Left(sName.GetLength() - 3) + (bTga ? "dds" : "tga");
            api.GetTexture(pTexture, sName, params);
        }
        if (!pTexture)
            pTexture = pDefault;   // drawn with the default, reported below
        // Taken before the Add below, the size of m_aTextures is this texture's own slot. The
        // level number is that of the object's last level, so the level must already be listed
        // there when Build runs.
        if (pTexture == pDefault && m_pInfo)
            m_pInfo->aMissingTextures.Add(
                MissingTexture{sWritten, int(m_object.m_aLevels.GetSize()) - 1, int(out.m_aTextures.GetSize())});
        out.m_aTextures.Add(pTexture);
    }
}

void SceneObjectSubsetBuilder::BuildIndices(const XSubset& subset, SceneObjectSubset& out)
{
    const uint32_t nIndices = subset.m_aIndices.GetSize();
    if (nIndices == 0)
        return;
    // A 16-bit buffer cannot address the vertices of a large subset.
    if (subset.m_nVertexCount > 0xFFFF) {
        g_pAPI3D->CreateIndexBuffer(out.m_pIndexBuffer, kIndexFormat32, nIndices, kBufferAccess,
                                    subset.m_aIndices.GetData());
    } else {
        // Narrowing loses nothing: each index is below the vertex count, so with 0xFFFF vertices
        // the highest is 0xFFFE.
        std::vector<uint16_t> words(subset.m_aIndices.begin(), subset.m_aIndices.end());
        g_pAPI3D->CreateIndexBuffer(out.m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, nIndices, kBufferAccess,
                                    words.data());
    }
    m_object.m_aIndexBuffers.Add(out.m_pIndexBuffer);
}

void SceneObjectSubsetBuilder::BuildExtraStreams(const XSubset& subset, SceneObjectSubset& out)
{
    CAPID3D& api = *g_pAPI3D;
    const VERTEXDECLARATION* pDecl = out.m_pMaterial ? out.m_pMaterial->m_pDecl.Get() : nullptr;
    for (uint32_t i = 1; i < subset.m_aStreams.GetSize(); ++i) {
        const XVertexStream& stream = subset.m_aStreams[i];
        VertexStreamSlot slot;
        ARRAY<VertexStreamSlot>* pSlots = &out.m_aStreams;
        uint32_t dwBytes = subset.m_nVertexCount * stream.m_wStride;
        if (stream.m_sName.CompareNoCase("PRT") == 0) {
            if (!pDecl || GetStreamStride(*pDecl, 1) != stream.m_wStride) {
                Log(__LINE__, "PRT is unsupportable for effect: \"" +
                                  (out.m_pMaterial ? out.m_pMaterial->m_sName : StringA()) + "\"");
                continue;
            }
            slot = {nullptr, 1, 0, stream.m_wStride};
            out.m_dwFlags |= SceneObjectSubset::kHasPrt;
        } else if (stream.m_sName.Find(StringA("_bs")) >= 0) {
            // Validate vouches for count times the declared stride, but this buffer takes 24 bytes
            // a vertex, so it needs a check of its own: 100 vertices need 2400 bytes.
            dwBytes = subset.m_nVertexCount * 24;
            if (dwBytes > stream.m_aData.GetSize()) {
                Log(__LINE__, "Blend-shape stream \"" + stream.m_sName + "\" is shorter than its vertices");
                continue;
            }
            slot = {nullptr, -1, 0, 24};
            pSlots = &out.m_aBlendShapeStreams;
        } else if (stream.m_sName == "foam") {
            slot = {nullptr, 1, 0, stream.m_wStride};
        } else {
            continue;
        }
        api.CreateVertexBuffer(slot.pBuffer, dwBytes, kBufferAccess, stream.m_aData.GetData());
        m_object.m_aVertexBuffers.Add(slot.pBuffer);
        pSlots->Add(slot);
    }
}
