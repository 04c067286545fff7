// Placing the items of every kind over the land and merging them per patch.
#include "environment/LandItem.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "environment/LandMesh.h"
#include "environment/LandObject.h"
#include "platform/os/Random.h"
#include "scene/XMesh.h"
#include "water/WaterTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace landitem {

constexpr float kRadiansToDegrees = 57.29582f;
constexpr float kTwoPi = 6.2831855f;

float Lerp(float a, float b, float t)
{
    // t is not clamped, so values outside 0 to 1 run on past the ends.
    return a + (b - a) * t;
}

float Draw(const LandItemSources& sources)
{
    // Either source is divided by os::Random::kMax, so a caller's fnRandom has to deliver the same
    // range of integers. A repeatable fnRandom makes the whole placement repeatable.
    const int n = sources.fnRandom ? sources.fnRandom() : os::Random::Next();
    return float(n) / float(os::Random::kMax);
}

// The tilt that stands an item on ground of normal n: a turn by acos(n.y)
// about the level axis across the slope. The axis is normalised, so the
// item turns rigidly instead of shearing.
float3x3 SlopeTilt(const float3& n)
{
    // This is the cross product of the up vector with n, so it lies level and at right angles to
    // the slope.
    float3 a(n.z, 0.0f, -n.x);
    const float fLength = std::sqrt(a.x * a.x + a.z * a.z);
    // On level ground the axis has no length and normalising would divide by zero. Writing the
    // test as a negation sends a NaN length here as well.
    if (!(fLength > 1e-5f))
        return float3x3::Identity();
    a = a * (1.0f / fLength);
    // Rounding can leave n.y a little above 1, where acos would return NaN.
    const float fAngle = std::acos(std::clamp(n.y, -1.0f, 1.0f));
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const float t = 1.0f - c;
    // The axis-angle rotation for column vectors. For n = (0.6, 0.8, 0) the axis is (0, 0, -1), c
    // is 0.8 and s is 0.6, and the matrix takes (0, 1, 0) to (0.6, 0.8, 0), which is n.
    return float3x3({c + t * a.x * a.x, -s * a.z + t * a.x * a.y, s * a.y + t * a.x * a.z},
                    {s * a.z + t * a.y * a.x, c + t * a.y * a.y, -s * a.x + t * a.y * a.z},
                    {-s * a.y + t * a.z * a.x, s * a.x + t * a.z * a.y, c + t * a.z * a.z});
}

// A mesh file's levels flattened: the first subset of each, by its position
// and first texture coordinate. An unreadable file gives no levels.
LandItemMesh FlattenMesh(const StringA& sFile)
{
    LandItemMesh out;
    if (sFile.IsEmpty())
        return out;
    ScopedSearchPath folder(sFile);
    XMesh mesh;
    if (!mesh.LoadFromFile(sFile)) {
        Logger::Instance().Log(Logger::Error, CLandItem::kLogSource, __LINE__, "Item mesh '%s' could not be read",
                               sFile.c_str());
        return out;
    }
    out.box = mesh.m_Bounds;
    for (const XLevel& level : mesh.m_aLevels) {
        // The level is added before its data is checked, so an unusable one stays as an empty
        // entry and the later levels keep their numbers.
        LandItemMesh::Level& flat = out.aLevels.emplace_back();
        if (level.m_aSubsets.IsEmpty() || level.m_aSubsets[0].m_aStreams.IsEmpty())
            continue;
        const XSubset& subset = level.m_aSubsets[0];
        const XVertexStream& stream = subset.m_aStreams[0];
        const int nPosition = stream.FindElementOffset(XVertexStream::Position, 0);
        const int nTexCoord = stream.FindElementOffset(XVertexStream::TexCoord, 0);
        const uint32_t dwStride = stream.m_wStride;
        // The stream must hold every vertex, and the 12 bytes of position and 8 of texture
        // coordinate must lie inside one stride. With a stride of 20, a coordinate at offset 12
        // just fits and one at 16 doesn't. Texture coordinates may be absent, a position may not.
        if (nPosition < 0 || dwStride == 0 || size_t(subset.m_nVertexCount) * dwStride > stream.m_aData.GetSize() ||
            uint32_t(nPosition) + 12 > dwStride || (nTexCoord >= 0 && uint32_t(nTexCoord) + 8 > dwStride))
            continue;
        for (uint32_t v = 0; v < subset.m_nVertexCount; ++v) {
            const uint8_t* pVertex = stream.m_aData.GetData() + size_t(v) * dwStride;
            float3 p;
            // The element may sit at an unaligned address, so it is copied instead of read through
            // a float3 pointer.
            std::memcpy(&p, pVertex + nPosition, sizeof(p));
            float2 uv;
            if (nTexCoord >= 0)
                std::memcpy(&uv, pVertex + nTexCoord, sizeof(uv));
            // Both lists grow together even when the file has no texture coordinates, because
            // MergePatchLevels reads them with the same index.
            flat.aPositions.push_back(p);
            flat.aTexCoords.push_back(uv);
        }
        // One or two indices left at the end are passed over. A triangle that points outside the
        // vertices is dropped whole, so the list stays a multiple of three.
        for (uint32_t i = 0; i + 2 < subset.m_aIndices.GetSize(); i += 3) {
            const uint32_t* pTriangle = subset.m_aIndices.GetData() + i;
            if (pTriangle[0] < subset.m_nVertexCount && pTriangle[1] < subset.m_nVertexCount &&
                pTriangle[2] < subset.m_nVertexCount)
                flat.aIndices.insert(flat.aIndices.end(), pTriangle, pTriangle + 3);
        }
    }
    return out;
}

// An 8-bit map from a texture file: one channel of its texels (the red one;
// a luminance file gives the same value in every channel).
LandItemMap ReadMap(const StringA& sName)
{
    LandItemMap map;
    WaterTexels texels;
    // A map that can't be read stays empty, and At then answers 0 everywhere, which as a
    // probability places nothing.
    if (sName.IsEmpty() || !ReadWaterTexels(sName, texels))
        return map;
    map.dwWidth = texels.dwWidth;
    map.dwHeight = texels.dwHeight;
    map.aBytes.resize(size_t(texels.dwWidth) * texels.dwHeight);
    // Texels are stored as blue, green, red, alpha, which puts red at byte 2 of each four.
    for (size_t i = 0; i < map.aBytes.size(); ++i)
        map.aBytes[i] = texels.bgra[i * 4 + 2];
    return map;
}

} // namespace landitem

uint8_t LandItemMap::At(float u, float v) const noexcept
{
    if (dwWidth == 0 || dwHeight == 0 || aBytes.size() < size_t(dwWidth) * dwHeight)
        return 0;
    // Coordinates the land's turn carries off the map take its edge.
    auto cell = [](float f, uint32_t n) -> uint32_t {
        // With 256 columns, 0.5 gives column 128, 1.0 gives 256 and is pulled back to 255, and
        // -0.1 gives 0. The negated test also catches NaN, whose conversion to an integer would be
        // undefined.
        const float c = std::floor(f * float(n));
        if (!(c > 0.0f))
            return 0;
        return c >= float(n) ? n - 1 : uint32_t(c);
    };
    return aBytes[size_t(cell(v, dwHeight)) * dwWidth + cell(u, dwWidth)];
}

LandItemSources CLandItem::GatherSources() const
{
    LandItemSources sources;
    for (const LANDITEM& kind : land_items) {
        // A mesh and a map are added for each kind even when they come out empty, so that the
        // index of a kind fits both lists.
        sources.aMeshes.push_back(landitem::FlattenMesh(kind.mesh));
        sources.aProbability.push_back(landitem::ReadMap(kind.prob_map));
    }
    if (!m_pLand)
        return sources;
    sources.colourRed = landitem::ReadMap(m_pLand->m_sTextureColorMap);
    sources.mxLand = m_pLand->GetLocalMatrix();
    if (const CLandMesh* pMesh = m_pLand->GetLandMesh()) {
        sources.landBox = pMesh->GetLandBounds();
        sources.bHasLand = !pMesh->GetPieces().empty();
    }
    const CLandObject* pLand = m_pLand;
    // The function keeps a plain pointer to the land, so the sources must not be used after the
    // land is gone. The four floats are the normal followed by the height.
    sources.fnSurface = [pLand](float x, float z, float3& vcNormal, float& fHeight) {
        float afGround[4];
        pLand->GetSurfaceAt(afGround, float2(x, z));
        vcNormal = float3(afGround[0], afGround[1], afGround[2]);
        fHeight = afGround[3];
    };
    return sources;
}

// Replaces the whole item set. The jitter has to be made before the patches, since GeneratePatch
// reads it, and the order of the random draws decides the result for a given generator.
void CLandItem::Generate(const LandItemSources& sources)
{
    m_aPatches.clear();
    m_aJitter.clear();
    m_nItems = 0;
    const AABB bounds = sources.bHasLand ? TransformAABB(sources.landBox, sources.mxLand) : AABB::Empty();
    const float3& vcMin = bounds.m_vcMin;
    const float3& vcMax = bounds.m_vcMax;
    const uint32_t nCells = patch_size * patch_size;
    m_vcCentre = float2((vcMin.x + vcMax.x) * 0.5f, (vcMin.z + vcMax.z) * 0.5f);
    // The size of one cell on the ground. A land 1024 wide with xsz 8 and patch_size 16 has 128
    // cells in a row, each 8 wide.
    m_vcCellSize = float2((vcMax.x - vcMin.x) * SafeReciprocal(float(xsz) * float(patch_size)),
                          (vcMax.z - vcMin.z) * SafeReciprocal(float(ysz) * float(patch_size)));
    for (uint32_t k = 0; k < land_items.GetSize(); ++k) {
        // There is one offset per kind and cell, shared by all patches: the same cell of each
        // patch is shifted alike.
        std::vector<float2>& jitter = m_aJitter.emplace_back(nCells);
        for (float2& offset : jitter) {
            // The draws are separate statements because C++ leaves the order of argument
            // evaluation open. The first goes to z and the second to x.
            const float r = landitem::Draw(sources);
            const float r2 = landitem::Draw(sources);
            offset = float2(r2 * m_vcCellSize.x, r * m_vcCellSize.y);
        }
    }
    for (uint32_t py = 0; py < ysz; ++py)
        for (uint32_t px = 0; px < xsz; ++px) {
            auto pPatch = std::make_unique<LandItemPatch>();
            pPatch->nColumn = px;
            pPatch->nRow = py;
            // The half moves from the patch's edge to its middle: column 0 of 4 lies at 0.125 of
            // the width.
            pPatch->vcCentre = float2(landitem::Lerp(vcMin.x, vcMax.x, (float(px) + 0.5f) / float(xsz)),
                                      landitem::Lerp(vcMin.z, vcMax.z, (float(py) + 0.5f) / float(ysz)));
            GeneratePatch(sources, *pPatch, vcMin, vcMax);
            // Patches without items are left out, so a position in m_aPatches says nothing about
            // the place on the land; nColumn and nRow do.
            if (pPatch->nItems == 0)
                continue;
            m_nItems += pPatch->nItems;
            MergePatchLevels(sources, *pPatch);
            // The instances are needed only for the merge. Afterwards the patch is in the state
            // that Read also leaves, with none.
            pPatch->aInstances = {};
            m_aPatches.push_back(std::move(pPatch));
        }
}

void CLandItem::GeneratePatch(const LandItemSources& sources, LandItemPatch& patch, const float3& vcMin,
                              const float3& vcMax) const
{
    const uint32_t nCells = patch_size * patch_size;
    float3 vcExtent;
    for (uint32_t k = 0; k < land_items.GetSize() && k < sources.aMeshes.size(); ++k) {
        const AABB& box = sources.aMeshes[k].box;
        if (sources.aMeshes[k].aLevels.empty() || box.m_vcMax.x < box.m_vcMin.x)
            continue;
        // The largest size that any usable kind can reach, taken at its greatest scale; it widens
        // the patch box at the end. Kinds with an inverted box were skipped because their size
        // would be negative.
        const float3 vcSize = box.Size() * (land_items[k].max_scale * land_items[k].item_scale);
        vcExtent = float3(std::max(vcExtent.x, vcSize.x), std::max(vcExtent.y, vcSize.y),
                          std::max(vcExtent.z, vcSize.z));
    }
    // A scale of 0 marks a cell without an item of that kind.
    patch.aScaleGrids.assign(land_items.GetSize(), std::vector<float>(nCells, 0.0f));
    for (uint32_t k = 0; k < land_items.GetSize(); ++k) {
        const LANDITEM& kind = land_items[k];
        const LandItemMap* pMap = k < sources.aProbability.size() ? &sources.aProbability[k] : nullptr;
        for (uint32_t j = 0; j < patch_size; ++j)
            for (uint32_t i = 0; i < patch_size; ++i) {
                const uint32_t nCell = j * patch_size + i;
                // The cell's low corner as a fraction of the whole land. With patch_size 16 and
                // xsz 8, cell 4 of column 3 lies at (0.25 + 3) / 8 = 0.40625. GetCellCorner
                // repeats this formula, so the two must change together.
                const float fu = (float(i) / float(patch_size) + float(patch.nColumn)) / float(xsz);
                const float fv = (float(j) / float(patch_size) + float(patch.nRow)) / float(ysz);
                const float p = pMap ? float(pMap->At(fu, fv)) / 255.0f : 0.0f;
                // Drawn before the test, so a cell that stays empty uses up a number too. The item
                // is kept up to prob_factor * p: a map byte of 51 is p = 0.2, which with a factor
                // of 0.5 keeps draws up to 0.1.
                const float r = landitem::Draw(sources);
                // Zero probability places nothing, whatever the draw.
                if (!(p > 0.0f) || r > kind.prob_factor * p)
                    continue;
                const float2& jitter = m_aJitter[k][nCell];
                const float x = landitem::Lerp(vcMin.x, vcMax.x, fu) + jitter.x;
                const float z = landitem::Lerp(vcMin.z, vcMax.z, fv) + jitter.y;
                // Without a surface function the ground counts as level at height 0.
                float3 n(0.0f, 1.0f, 0.0f);
                float h = 0.0f;
                if (sources.fnSurface)
                    sources.fnSurface(x, z, n, h);
                // The slope is the ground's, whichever way its faces are wound.
                if (n.y < 0.0f)
                    n = -n;
                // The height limit applies to the bare ground, before item_height_offs. The angle
                // is in degrees from the vertical: n.y of 0.866 is about 30.
                if (h < kind.min_height ||
                    std::acos(std::clamp(n.y, -1.0f, 1.0f)) * landitem::kRadiansToDegrees > kind.max_angle)
                    continue;
                float3x3 mxOrientation = float3x3::Identity();
                // About three items in ten keep the heading of their mesh file; the others get a
                // random turn, which takes a second draw.
                if (landitem::Draw(sources) > 0.3f)
                    mxOrientation = MatrixRotationY3x3(landitem::kTwoPi * landitem::Draw(sources));
                // The transpose brings the tilt into row-vector form, where the left factor acts
                // first: the item is turned about the vertical and then leaned with the slope.
                if (kind.rotate)
                    mxOrientation = mxOrientation * Transpose(landitem::SlopeTilt(n));
                LandItemInstance& item = patch.aInstances.emplace_back();
                item.vcPosition = float3(x, h, z);
                item.vcNormal = n;
                item.vcLand = float2(fu, fv);
                item.mxOrientation = mxOrientation;
                item.fProbability = p;
                item.nKind = k;
                // Denser places grow larger items. With p 0.25, scales from 0.5 to 1.5 and an
                // item_scale of 2, the result is (0.375 + 0.375) * 2 = 1.5.
                item.fScale = ((1.0f - p) * kind.min_scale + p * kind.max_scale) * kind.item_scale;
                patch.aScaleGrids[k][nCell] = item.fScale;
                patch.box.AddPoint(item.vcPosition);
                ++patch.nItems;
            }
    }
    // The box so far encloses only the items' positions, so it is widened on each side by the
    // largest item size.
    patch.box.m_vcMin = patch.box.m_vcMin - vcExtent;
    patch.box.m_vcMax = patch.box.m_vcMax + vcExtent;
}

// Writes the vertices and indices of all instances level by level into two shared lists. The
// instances must still be present, and the vertex and index lists empty, when this starts.
void CLandItem::MergePatchLevels(const LandItemSources& sources, LandItemPatch& patch) const
{
    size_t nLevels = 0;
    for (const LandItemMesh& mesh : sources.aMeshes)
        nLevels = std::max(nLevels, mesh.aLevels.size());
    patch.aVertexOffsets.clear();
    patch.aIndexOffsets.clear();
    const float4x3& m = sources.mxLand;
    for (size_t l = 0; l < nLevels; ++l) {
        const uint32_t nFirstVertex = uint32_t(patch.aVertices.size());
        // The start of each level is noted before its items are added, also when the level then
        // gets none.
        patch.aVertexOffsets.push_back(nFirstVertex);
        patch.aIndexOffsets.push_back(uint32_t(patch.aIndices.size()));
        for (const LandItemInstance& item : patch.aInstances) {
            if (item.nKind >= sources.aMeshes.size() || sources.aMeshes[item.nKind].aLevels.empty())
                continue;
            const LANDITEM& kind = land_items[item.nKind];
            const std::vector<LandItemMesh::Level>& levels = sources.aMeshes[item.nKind].aLevels;
            // A mesh with fewer levels shows its last one farther out.
            const LandItemMesh::Level& level = levels[std::min(l, levels.size() - 1)];
            // The land's turn goes around the middle of the map, so the coordinates are centred
            // first and moved back by 0.5 after. With an identity matrix they come out unchanged.
            const float fu = item.vcLand.x - 0.5f;
            const float fv = item.vcLand.y - 0.5f;
            const float u = m.m[0][0] * fu + m.m[0][2] * fv + 0.5f;
            const float v = m.m[2][0] * fu + m.m[2][2] * fv + 0.5f;
            // Without a readable colour map the items keep their texture's own light.
            const float fBrightness =
                sources.colourRed.aBytes.empty() ? 1.0f : 2.0f * float(sources.colourRed.At(u, v)) / 255.0f;
            // Each vertex of an item carries this same point, the item's own place with the height
            // offset included.
            const float3 vcInstance(item.vcPosition.x, item.vcPosition.y + kind.item_height_offs, item.vcPosition.z);
            // Indices restart with each level. If the level began at vertex 400 and 460 exist now,
            // this item's index 0 becomes 60. The cache reader checks for just this numbering.
            const uint32_t nBase = uint32_t(patch.aVertices.size()) - nFirstVertex;
            for (size_t i = 0; i < level.aPositions.size(); ++i) {
                const float3 p = kind.rotate ? Transform(level.aPositions[i], item.mxOrientation)
                                             : level.aPositions[i];
                LandItemVertex& vertex = patch.aVertices.emplace_back();
                // The mesh is rotated about its own origin, then scaled, and only then moved into
                // place; another order would shift or stretch it.
                vertex.vcPosition = p * item.fScale + item.vcPosition;
                vertex.vcPosition.y += kind.item_height_offs;
                vertex.vcInstance = vcInstance;
                vertex.vcTexCoord = level.aTexCoords[i];
                // Doubling puts neutral light near the middle of the map's range: byte 128 gives
                // about 1.0, 255 gives 2.0 and 0 gives black.
                vertex.fBrightness = fBrightness;
            }
            for (const uint32_t nIndex : level.aIndices)
                patch.aIndices.push_back(nIndex + nBase);
        }
    }
    // The closing totals let the end of the last level be read like that of the others, as the
    // entry after it.
    patch.aVertexOffsets.push_back(uint32_t(patch.aVertices.size()));
    patch.aIndexOffsets.push_back(uint32_t(patch.aIndices.size()));
}

// Rebuilds the land's extent from the centre and cell size, which the cache stores, so it works
// without the land. With centre 0, cells 8 wide, xsz 8 and patch_size 16 the width is 1024, and
// cell 4 of column 3 starts at -512 + 416 = -96. The jitter is not included.
float2 CLandItem::GetCellCorner(const LandItemPatch& patch, uint32_t nCell) const
{
    // With patch_size at zero the remainder below would be an integer division by zero, so the
    // patch centre stands in.
    if (patch_size == 0 || xsz == 0 || ysz == 0)
        return patch.vcCentre;
    const float fu = (float(nCell % patch_size) / float(patch_size) + float(patch.nColumn)) / float(xsz);
    const float fv = (float(nCell / patch_size) / float(patch_size) + float(patch.nRow)) / float(ysz);
    const float fWidth = m_vcCellSize.x * float(xsz) * float(patch_size);
    const float fDepth = m_vcCellSize.y * float(ysz) * float(patch_size);
    return float2(m_vcCentre.x - 0.5f * fWidth + fWidth * fu, m_vcCentre.y - 0.5f * fDepth + fDepth * fv);
}
