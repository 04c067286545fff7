#include "scene/VQChunk.h"
#include "scene/XMesh.h"

#include "SceneTestSupport.h"

#include "platform/os/Files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace scenetest {
namespace {

// Little-endian byte builder for hand-made chunks.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    ByteWriter& Word(uint16_t v) { return Raw(&v, 2); }
    ByteWriter& Dword(uint32_t v) { return Raw(&v, 4); }
    ByteWriter& Float(float v) { return Raw(&v, 4); }
    ByteWriter& Text(const char* psz) { return Raw(psz, uint32_t(std::strlen(psz) + 1)); }
    ByteWriter& Raw(const void* p, uint32_t n)
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    ByteWriter& Chunk(uint16_t tag, const std::vector<uint8_t>& payload)
    {
        Word(tag).Dword(uint32_t(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
};

std::vector<uint8_t> FileOf(uint32_t format, const std::vector<uint8_t>& rootPayload)
{
    ByteWriter w;
    w.Dword(format).Chunk(0, rootPayload);
    return w.bytes;
}

// A record whose fields cover the typed transfers not used by the meshes.
struct ProbeRecord : VQStruct {
    uint16_t word = 7;
    float2 pair{1, 2};
    ARRAY<uint32_t> plain;
    ARRAY<StringA> strings;
    void Transfer(VQArchive& ar) override
    {
        VQChunk::TransferWord(word, ar);
        VQChunk::TransferFloat2(2, pair, ar);
        VQChunk::TransferArray(3, plain, ar);
        VQChunk::TransferStringArray(4, strings, ar);
    }
};

TEST(MeshFileTest, DefaultMeshWritesTheGoldenBytes)
{
    XMesh mesh;
    EXPECT_EQ(mesh.Measure(), 129u);
    ByteWriter box;
    for (float v : {-20000.0f, -20000.0f, -20000.0f, 20000.0f, 20000.0f, 20000.0f})
        box.Float(v);
    ByteWriter count0;
    count0.Dword(0);
    ByteWriter root;
    root.Chunk(1, box.bytes).Chunk(2, count0.bytes);
    ByteWriter node;
    node.Chunk(1, ByteWriter().Text("root").bytes).Chunk(2, count0.bytes);
    root.Chunk(3, node.bytes).Chunk(4, count0.bytes);
    root.Chunk(5, ByteWriter().Chunk(1, count0.bytes).Chunk(2, count0.bytes).bytes);
    root.Chunk(6, ByteWriter().Chunk(1, count0.bytes).bytes);
    root.Chunk(7, count0.bytes);
    const std::vector<uint8_t> golden = FileOf(VQArchive::kFormatVersion3, root.bytes);
    ASSERT_EQ(golden.size(), 139u);
    EXPECT_EQ(Bytes(mesh), golden);
}

TEST(MeshFileTest, EveryRecordRoundTripsByteForByte)
{
    XMesh mesh = MakeFullMesh();
    const std::vector<uint8_t> first = Bytes(mesh);
    EXPECT_EQ(first.size(), mesh.Measure() + 10u);
    XMesh read;
    ASSERT_TRUE(read.LoadFromMemory(first.data(), first.size(), "full"));
    EXPECT_EQ(Bytes(read), first);

    EXPECT_EQ(read.m_Bounds, AABB({-1, -2, -3}, {4, 5, 6}));
    ASSERT_EQ(read.m_aLevels.GetSize(), 2u);
    const XLevel& level = read.m_aLevels[0];
    ASSERT_EQ(level.m_aSubsets.GetSize(), 2u);
    const XSubset& mast = level.m_aSubsets[1];
    EXPECT_EQ(mast.m_sName, "mast");
    EXPECT_EQ(mast.m_aBoneNames[0], "bone_a");
    EXPECT_EQ(mast.nWeightsPerVertex, 2u);
    EXPECT_EQ(mast.m_Material.Diffuse, float4(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(mast.m_Material.Power, 12.0f);
    EXPECT_EQ(mast.m_PrtInfo.m_dwPrtParam1, 10u);
    EXPECT_EQ(mast.m_aStreams[0].m_aData.GetSize(), 3u * 32u);
    EXPECT_EQ(mast.m_aStreams[0].m_aDeclaration.GetSize(), 3u);
    EXPECT_EQ(level.m_aLods[0].m_fDistance, 2.0f);
    EXPECT_EQ(level.m_CollisionSurface.m_aCorners[0].m_dwSource, 3u);
    EXPECT_EQ(level.m_CollisionSurface.m_aTree[0].m_fRadius, 2.0f);
    EXPECT_EQ(read.m_Hierarchy.m_aChildren[0].m_aChildren[0].m_sName, "torpedo_tube");
    EXPECT_EQ(read.m_aAnimations[0].m_fSpeed, 2.0f);
    EXPECT_EQ(read.m_aAnimations[0].m_aKeys[1].m_aTransforms[0].m_mxTransform.m[3][1], 1.0f);
    EXPECT_EQ(read.m_aAnimations[1].m_aBlendShapeKeys[0].m_aTargets[0].m_sName, "flag_bs");
    EXPECT_EQ(read.m_PhysicsLevel.m_aVertices[0], float3(1, 2, 3));
    EXPECT_EQ(read.m_aWaypoints[0].m_sName3, "third");
    EXPECT_EQ(read.m_aWaypoints[0].m_aLinks[0], "stern");
    ASSERT_TRUE(read.m_LandData.m_pSecondTree);
    EXPECT_EQ(read.m_LandData.m_pSecondTree->m_aFaces.GetSize(), 2u);

    // Copies are deep: the copy writes the same bytes after the original dies.
    auto pCopy = std::make_unique<XMesh>(read);
    read = XMesh();
    EXPECT_EQ(Bytes(*pCopy), first);
}

TEST(MeshFileTest, SaveToFileWritesWholeAndReadsBack)
{
    testsupport::GameDataFolder folder;
    testsupport::LogCapture log;
    XMesh mesh = MakeFullMesh();
    std::filesystem::create_directories(folder.GameData() / "NAVALS");
    ASSERT_TRUE(mesh.SaveToFile(folder.DataPath("NAVALS/hull.vq")));
    const std::string onDisk = testsupport::readFile(folder.GameData() / "NAVALS" / "hull.vq");
    EXPECT_EQ(onDisk, AsText(Bytes(mesh)));
    XMesh read;
    ASSERT_TRUE(read.LoadFromFile("navals\\HULL.vq"));
    EXPECT_EQ(AsText(Bytes(read)), onDisk);
    // A save that cannot be made leaves the old file as it was.
    std::filesystem::create_directories(folder.GameData() / "taken.vq");
    EXPECT_FALSE(mesh.SaveToFile(folder.DataPath("taken.vq")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.GameData() / "taken.vq"));
}

TEST(MeshFileTest, TrimExportedNameTable)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"ns:hull__LOD0", "hull"}, {"hull", "hull"}, {"ns:hull", "hull"}, {"hull__suffix", "hull"},
        {"a__b:c", "c"}, {"a__b:c__d", "c__d"}, {"", ""}, {":", ""}, {"x:__y", ""}, {"a:b:c", "b:c"},
    };
    for (const Case& c : cases) {
        StringA s(c.in);
        TrimExportedName(s);
        EXPECT_EQ(std::string(s.c_str()), c.out) << c.in;
    }
    // Node, transform and subset names come back trimmed; animation names do not.
    XMesh mesh;
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_sName = "ns:hull__1";
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = "lean__idle__15";
    XTransform& tr = *anim.m_aKeys.AddNew()->m_aTransforms.AddNew();
    tr.m_sName = "ns:mast";
    XSubset& subset = *mesh.m_aLevels.AddNew()->m_aSubsets.AddNew();
    subset.m_sNodeName = "ns:deck__x";
    const std::vector<uint8_t> bytes = Bytes(mesh);
    EXPECT_EQ(mesh.m_Hierarchy.m_aChildren[0].m_sName, "hull");  // trimmed after writing too
    XMesh read;
    ASSERT_TRUE(read.LoadFromMemory(bytes.data(), bytes.size(), "names"));
    EXPECT_EQ(read.m_aAnimations[0].m_sName, "lean__idle__15");
    EXPECT_EQ(read.m_aAnimations[0].m_aKeys[0].m_aTransforms[0].m_sName, "mast");
    EXPECT_EQ(read.m_aLevels[0].m_aSubsets[0].m_sNodeName, "deck");
}

TEST(MeshFileTest, NamesThatAnotherCutWouldShortenAreCutOnceAndSaved)
{
    XMesh mesh;
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_sName = "a:b:c";
    XTransform& tr = *mesh.m_aAnimations.AddNew()->m_aKeys.AddNew()->m_aTransforms.AddNew();
    tr.m_sName = "p:q:r__s";
    XSubset& subset = *mesh.m_aLevels.AddNew()->m_aSubsets.AddNew();
    subset.m_sNodeName = "w:x:y:z";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mesh.SaveToMemory(bytes));
    EXPECT_EQ(mesh.m_Hierarchy.m_aChildren[0].m_sName, "b:c");
    EXPECT_EQ(tr.m_sName, "q:r");
    EXPECT_EQ(subset.m_sNodeName, "x:y:z");
    XMesh read;
    ASSERT_TRUE(read.LoadFromMemory(bytes.data(), bytes.size(), "colons"));
    EXPECT_EQ(read.m_Hierarchy.m_aChildren[0].m_sName, "c");
    // Each save cuts once more, as a read does.
    std::vector<uint8_t> again;
    ASSERT_TRUE(mesh.SaveToMemory(again));
    EXPECT_EQ(mesh.m_Hierarchy.m_aChildren[0].m_sName, "c");
    EXPECT_EQ(again.size(), mesh.Measure() + 10u);

    testsupport::GameDataFolder folder;
    XMesh file;
    file.m_Hierarchy.m_aChildren.AddNew()->m_sName = "a:b:c";
    ASSERT_TRUE(file.SaveToFile(folder.DataPath("colons.vq")));
    XMesh fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(folder.DataPath("colons.vq")));
    EXPECT_EQ(fromFile.m_Hierarchy.m_aChildren[0].m_sName, "c");
}

TEST(MeshFileTest, AddElementNumbersUsagesAndFindsOffsets)
{
    XVertexStream stream;
    struct Step {
        uint8_t usage;
        uint8_t type;
        uint16_t size;
        uint8_t index;
        uint16_t offset;
    };
    const Step steps[] = {
        {XVertexStream::Position, XVertexStream::Float3, 12, 0, 0},
        {XVertexStream::ColorUsage, XVertexStream::Color, 4, 0, 12},
        {XVertexStream::ColorUsage, XVertexStream::Color, 4, 1, 16},
        {XVertexStream::TexCoord, XVertexStream::Float2, 8, 0, 20},
        {XVertexStream::TexCoord, XVertexStream::Float2, 8, 1, 28},
        {XVertexStream::TexCoord, XVertexStream::Float2, 8, 2, 36},
    };
    uint16_t stride = 0;
    for (const Step& s : steps) {
        stream.AddElement(s.usage, 0, s.type, s.size);
        const VertexElement& e = stream.m_aDeclaration[stream.m_aDeclaration.GetSize() - 1];
        EXPECT_EQ(e.UsageIndex, s.index);
        EXPECT_EQ(e.Offset, s.offset);
        EXPECT_EQ(e.Type, s.type);
        EXPECT_EQ(e.Method, 0);
        stride = uint16_t(stride + s.size);
        EXPECT_EQ(stream.m_wStride, stride);
        EXPECT_EQ(stream.FindElementOffset(s.usage, s.index), s.offset);
    }
    EXPECT_EQ(stream.FindElementOffset(XVertexStream::Normal, 0), -1);
    EXPECT_EQ(stream.FindElementOffset(XVertexStream::TexCoord, 3), -1);
}

TEST(MeshFileTest, AppendJoinsIndicesAndStreams)
{
    XSubset a = MakeSubset("a", 10, 12);
    const XSubset b = MakeSubset("b", 4, 6);
    const uint32_t aBytes = a.m_aStreams[0].m_aData.GetSize();
    EXPECT_TRUE(a.Append(b));
    EXPECT_EQ(a.m_nVertexCount, 14u);
    ASSERT_EQ(a.m_aIndices.GetSize(), 18u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(a.m_aIndices[12 + i], b.m_aIndices[i] + 10) << i;
    ASSERT_EQ(a.m_aStreams[0].m_aData.GetSize(), aBytes + b.m_aStreams[0].m_aData.GetSize());
    EXPECT_EQ(std::memcmp(a.m_aStreams[0].m_aData.GetData() + aBytes, b.m_aStreams[0].m_aData.GetData(),
                          b.m_aStreams[0].m_aData.GetSize()), 0);
    // Joining a subset with itself doubles it.
    XSubset c = MakeSubset("c", 3, 3);
    c.Append(c);
    EXPECT_EQ(c.m_nVertexCount, 6u);
    EXPECT_EQ(c.m_aIndices[5], 5u);
}

TEST(MeshFileTest, SpeedIsReadFromVersionThreeOnly)
{
    XMesh mesh;
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = "wave";
    anim.m_fSpeed = 2.0f;
    anim.m_aBlendShapeKeys.AddNew()->m_fTime = 4.0f;
    std::vector<uint8_t> bytes = Bytes(mesh);
    struct Case {
        uint32_t format;
        float speed;
    };
    for (const Case& c : {Case{VQArchive::kFormatVersion3, 2.0f}, Case{VQArchive::kFormatVersion2, 1.0f}}) {
        VQChunkCursor::WriteDword(bytes.data(), c.format);
        XMesh read;
        ASSERT_TRUE(read.LoadFromMemory(bytes.data(), bytes.size(), "speed"));
        EXPECT_EQ(read.m_aAnimations[0].m_fSpeed, c.speed) << std::hex << c.format;
        EXPECT_EQ(read.m_aAnimations[0].m_aBlendShapeKeys[0].m_fTime, 4.0f);
    }
}

TEST(MeshFileTest, DeepHierarchyKeepsItsOrder)
{
    XMesh mesh;
    XHierarchy* pNode = &mesh.m_Hierarchy;
    for (int depth = 0; depth < 20; ++depth) {
        for (int k = 0; k < 2; ++k)
            pNode->m_aChildren.AddNew()->m_sName = FormatString("n%d_%d", depth, k);
        pNode = &pNode->m_aChildren[1];
    }
    const std::vector<uint8_t> bytes = Bytes(mesh);
    XMesh read;
    ASSERT_TRUE(read.LoadFromMemory(bytes.data(), bytes.size(), "deep"));
    const XHierarchy* pRead = &read.m_Hierarchy;
    for (int depth = 0; depth < 20; ++depth) {
        ASSERT_EQ(pRead->m_aChildren.GetSize(), 2u) << depth;
        EXPECT_EQ(pRead->m_aChildren[0].m_sName, FormatString("n%d_0", depth));
        EXPECT_EQ(pRead->m_aChildren[1].m_sName, FormatString("n%d_1", depth));
        pRead = &pRead->m_aChildren[1];
    }
    EXPECT_EQ(pRead->m_aChildren.GetSize(), 0u);
}

TEST(MeshFileTest, ConstructorWeightKeepsAllItsBits)
{
    XBShapeNode node;
    EXPECT_EQ(std::bit_cast<uint32_t>(node.m_fWeight), 0xFFFFFFFFu);
    XMesh mesh;
    mesh.m_aAnimations.AddNew()->m_aBlendShapeKeys.AddNew()->m_aTargets.AddNew()->m_sName = "bs";
    const std::vector<uint8_t> bytes = Bytes(mesh);
    XMesh read;
    ASSERT_TRUE(read.LoadFromMemory(bytes.data(), bytes.size(), "nan"));
    EXPECT_EQ(std::bit_cast<uint32_t>(read.m_aAnimations[0].m_aBlendShapeKeys[0].m_aTargets[0].m_fWeight),
              0xFFFFFFFFu);
}

TEST(MeshFileTest, PrtTableReferenceIsNeitherFollowedNorWritten)
{
    XSubsetPRTInfo info;
    info.m_dwFlags = XSubsetPRTInfo::kHasParameters;
    info.m_dwPrtParam0 = 5;
    const std::vector<uint8_t> bytes = Bytes(info);
    // Root payload: tag 1, then tag 2 holding eight zero bytes, then tags 3 and 4.
    ASSERT_EQ(bytes.size(), 10u + 10 + 14 + 10 + 10);
    const uint8_t* pTable = bytes.data() + 10 + 10;
    EXPECT_EQ(VQChunkCursor::ReadWord(pTable), 2);
    EXPECT_EQ(VQChunkCursor::ReadDword(pTable + 2), 8u);
    EXPECT_EQ(std::vector<uint8_t>(pTable + 6, pTable + 14), std::vector<uint8_t>(8, 0));
    // A stored process address (here an absurd one) is ignored when read.
    std::vector<uint8_t> hostile = bytes;
    VQChunkCursor::WriteDword(hostile.data() + 26, 0xDEADBEEF);
    VQChunkCursor::WriteDword(hostile.data() + 30, 0x7FFFFFFF);
    XSubsetPRTInfo read;
    EXPECT_EQ(read.ReadFromMemory(hostile.data(), hostile.size()), VQStruct::ReadResult::Ok);
    EXPECT_EQ(read.m_dwPrtParam0, 5u);
}

TEST(MeshFileTest, UnknownChunksAreSkippedAndMissingFieldsKeepDefaults)
{
    // A level holding only a name, between two chunks of unknown tags.
    ByteWriter level;
    level.Chunk(9, {1, 2, 3}).Chunk(1, ByteWriter().Text("COLL").bytes).Chunk(15, {});
    ByteWriter levels;
    levels.Dword(1).Chunk(2, level.bytes);
    ByteWriter root;
    root.Chunk(2, levels.bytes).Chunk(77, std::vector<uint8_t>(40, 0xAB));
    const std::vector<uint8_t> file = FileOf(VQArchive::kFormatVersion3, root.bytes);
    XMesh read;
    ASSERT_TRUE(read.LoadFromMemory(file.data(), file.size(), "sparse"));
    EXPECT_EQ(read.m_Bounds, AABB::World());
    EXPECT_EQ(read.m_Hierarchy.m_sName, "root");
    ASSERT_EQ(read.m_aLevels.GetSize(), 1u);
    EXPECT_EQ(read.m_aLevels[0].m_sName, "COLL");
    EXPECT_EQ(read.m_aLevels[0].m_aSubsets.GetSize(), 0u);
    EXPECT_EQ(read.m_aAnimations.GetSize(), 0u);

    // A subset without tags 14 and 15.
    XSubset subset;
    subset.m_sName = "old";
    subset.m_PrtInfo.m_dwFlags = 3;
    ByteWriter sparseSubset;
    sparseSubset.Chunk(4, ByteWriter().Text("lit").bytes);
    const std::vector<uint8_t> subsetFile = FileOf(VQArchive::kFormatVersion3, sparseSubset.bytes);
    XSubset readSubset;
    ASSERT_EQ(readSubset.ReadFromMemory(subsetFile.data(), subsetFile.size()), VQStruct::ReadResult::Ok);
    EXPECT_EQ(readSubset.m_sName, "");
    EXPECT_EQ(readSubset.m_PrtInfo.m_dwFlags, 0u);
    EXPECT_EQ(readSubset.m_sMaterial, "lit");
}

TEST(MeshFileTest, EmptyArraysLeavePlainArraysAndEmptyStringArrays)
{
    ProbeRecord empty;
    const std::vector<uint8_t> bytes = Bytes(empty);
    ProbeRecord read;
    read.word = 1;
    read.plain.Add(5u);
    read.strings.Add(StringA("gone"));
    ASSERT_EQ(read.ReadFromMemory(bytes.data(), bytes.size()), VQStruct::ReadResult::Ok);
    EXPECT_EQ(read.word, 7);
    EXPECT_EQ(read.pair, float2(1, 2));
    ASSERT_EQ(read.plain.GetSize(), 1u);
    EXPECT_EQ(read.plain[0], 5u);
    EXPECT_EQ(read.strings.GetSize(), 0u);
}

TEST(MeshFileTest, LandTreesReadWithFaceListsAndNormals)
{
    XMesh noLand;
    const std::vector<uint8_t> plain = Bytes(noLand);
    XMesh readPlain;
    ASSERT_TRUE(readPlain.LoadFromMemory(plain.data(), plain.size(), "plain"));
    EXPECT_FALSE(readPlain.m_LandData.m_pFirstTree);
    EXPECT_FALSE(readPlain.m_LandData.m_pSecondTree);

    XMesh mesh = MakeFullMesh();
    // Three leaves under two inner nodes: (leaf 0, (leaf 1, leaf 2)).
    auto pRoot = std::make_unique<LANDCIRCLENODE>();
    pRoot->m_pChild0 = std::move(mesh.m_LandData.m_pFirstTree);
    pRoot->m_pChild1 = std::make_unique<LANDCIRCLENODE>(*mesh.m_LandData.m_pSecondTree);
    // Collinear corners in the last leaf.
    LANDFACE& flat = pRoot->m_pChild1->m_pChild1->m_Face;
    flat.m_Vertex1.m_vPosition = {3, 0, 0};
    flat.m_Vertex2.m_vPosition = {4, 0, 0};
    mesh.m_LandData.m_pFirstTree = std::move(pRoot);
    const std::vector<uint8_t> bytes = Bytes(mesh);

    XMesh read = MakeFullMesh();  // holds trees already: reading replaces them
    ASSERT_TRUE(read.LoadFromMemory(bytes.data(), bytes.size(), "land"));
    const LANDCIRCLENODE& root = *read.m_LandData.m_pFirstTree;
    ASSERT_EQ(root.m_aFaces.GetSize(), 3u);
    EXPECT_EQ(root.m_aFaces[0]->m_Vertex0.m_vPosition.x, 0.0f);
    EXPECT_EQ(root.m_aFaces[1]->m_Vertex0.m_vPosition.x, 1.0f);
    EXPECT_EQ(root.m_aFaces[2]->m_Vertex0.m_vPosition.x, 2.0f);
    EXPECT_EQ(root.m_aFaces[0], &root.m_pChild0->m_Face);
    EXPECT_EQ(root.m_aFaces[0]->m_vNormal, float3(0, 1, 0));
    EXPECT_EQ(root.m_aFaces[2]->m_vNormal, float3(0, 0, 0));
    EXPECT_EQ(root.m_pChild0->m_fRadiusSq, 1.0f);
    EXPECT_EQ(root.m_aFaces[1]->m_Vertex2.m_vTexCoord, float2(0.5f, 0.25f));
    EXPECT_EQ(read.m_LandData.m_pSecondTree->m_aFaces.GetSize(), 2u);
}

TEST(MeshFileTest, LandChunkWithoutLandHoldsOnlyTheFlag)
{
    XLandData land;
    EXPECT_EQ(land.Measure(), 10u);
    // A flagged record missing its trees still writes a readable file.
    land.m_bHasLand = 1;
    const std::vector<uint8_t> bytes = Bytes(land);
    XLandData read;
    ASSERT_EQ(read.ReadFromMemory(bytes.data(), bytes.size()), VQStruct::ReadResult::Ok);
    ASSERT_TRUE(read.m_pFirstTree && read.m_pSecondTree);
    EXPECT_EQ(read.m_pFirstTree->m_aFaces.GetSize(), 1u);
}

class MeshFileBadInputTest : public SceneFixture {};

TEST_F(MeshFileBadInputTest, RefusedFilesAreLoggedAndLeaveDefaults)
{
    XMesh full = MakeFullMesh();
    std::vector<uint8_t> version4 = Bytes(full);
    VQChunkCursor::WriteDword(version4.data(), 0x00047176);
    m_folder.Write("v4.vq", AsText(version4));
    m_folder.Write("text.vq", "<mesh>not a mesh</mesh>\n");
    m_folder.Write("empty.vq", "");
    std::vector<uint8_t> v1 = {0x76, 0x71, 0x01, 0x00, 1, 2, 3};
    m_folder.Write("old.vq", AsText(v1));
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"v4.vq", "bad file version. Probably is not Korvane mesh (format word 0x00047176)"},
                          Case{"text.vq", "bad file version. Probably is not Korvane mesh (format word 0x73656D3C)"},
                          Case{"empty.vq", "is cut short: 0 bytes hold no format word"},
                          Case{"missing.vq", "is not found!"},
                          Case{"old.vq", "is damaged: the file ends at offset 7, 1 bytes short of an item"}}) {
        XMesh mesh;
        EXPECT_FALSE(mesh.LoadFromFile(c.name)) << c.name;
        EXPECT_TRUE(m_log.Contains(std::string(c.name) + " " + c.message) || m_log.Contains(c.message)) << c.name;
        EXPECT_EQ(mesh.m_aLevels.GetSize(), 0u);
        EXPECT_NE(std::string(mesh.m_sPath.c_str()).find(c.name), std::string::npos);
    }
}

TEST_F(MeshFileBadInputTest, EveryCutOfAValidFileFailsCleanly)
{
    XMesh full = MakeFullMesh();
    const std::vector<uint8_t> bytes = Bytes(full);
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A copy of exactly n bytes, so ASan sees any read past the cut.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
        XMesh mesh;
        EXPECT_FALSE(mesh.LoadFromMemory(cut.data(), cut.size(), "cut")) << n;
        EXPECT_EQ(mesh.m_aLevels.GetSize(), 0u) << n;
        EXPECT_EQ(mesh.m_Hierarchy.m_sName, "root") << n;
    }
    EXPECT_EQ(m_log.Lines().size(), bytes.size());
}

TEST_F(MeshFileBadInputTest, InconsistentChunksAreRefused)
{
    ByteWriter count0;
    count0.Dword(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> root;
        const char* fault;
    };
    // A child longer than its parent: a level array chunk claiming 50 bytes inside 10.
    ByteWriter overlong;
    overlong.Word(2).Dword(50).Dword(1).Word(2).Dword(0);
    ByteWriter missingNul;
    missingNul.Chunk(3, ByteWriter().Chunk(1, {'r', 'o', 'o', 't'}).bytes);
    ByteWriter hugeCount;
    hugeCount.Chunk(2, ByteWriter().Dword(0x40000000).bytes);
    ByteWriter shortBox;
    shortBox.Chunk(1, {0, 0, 0, 0});
    ByteWriter hugePlain;
    hugePlain.Chunk(5, ByteWriter().Chunk(1, ByteWriter().Dword(1000).Float(1).bytes).bytes);
    ByteWriter fewerElements;
    fewerElements.Chunk(7, ByteWriter().Dword(2).Chunk(7, {}).bytes);
    ByteWriter shortCount;
    shortCount.Chunk(4, {1, 0});
    ByteWriter badStrings;
    badStrings.Chunk(7, ByteWriter().Dword(1).Chunk(7, ByteWriter().Chunk(3, ByteWriter().Dword(2).Text("a").bytes).bytes).bytes);
    // The root's payload starts at offset 10; the line names what is wrong where.
    const Case cases[] = {
        {"overlong child", overlong.bytes, "chunk 2 at offset 10 needs 50 bytes, its parent holds only 10 more"},
        {"string without NUL", missingNul.bytes, "chunk 1 at offset 16 holds a name without its terminating NUL"},
        {"count beyond the bytes", hugeCount.bytes,
         "chunk 2 at offset 10 counts 1073741824 elements of at least 6 bytes in 0 bytes"},
        {"short value", shortBox.bytes, "chunk 1 at offset 10 holds 4 bytes, its value needs 24"},
        {"plain array beyond the bytes", hugePlain.bytes,
         "chunk 1 at offset 16 counts 1000 elements of at least 12 bytes in 4 bytes"},
        {"fewer elements than counted", fewerElements.bytes,
         "chunk 7 at offset 10 counts 2 elements of at least 6 bytes in 6 bytes"},
        {"short count", shortCount.bytes, "chunk 4 at offset 10 holds 2 bytes, too few for its count"},
        {"strings short of their count", badStrings.bytes, "chunk 3 at offset 26 holds 1 of its 2 names"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = FileOf(VQArchive::kFormatVersion3, c.root);
        XMesh mesh;
        EXPECT_FALSE(mesh.LoadFromMemory(file.data(), file.size(), c.what)) << c.what;
        EXPECT_TRUE(m_log.Contains(std::string("Mesh: ") + c.what + " is damaged: " + c.fault)) << c.what;
    }
    // The root chunk itself longer than the file: the chunks are read up to
    // the cut, and the line names the chunk the file ends in.
    std::vector<uint8_t> file = FileOf(VQArchive::kFormatVersion3, count0.bytes);
    VQChunkCursor::WriteDword(file.data() + 6, 1000);
    XMesh mesh;
    EXPECT_FALSE(mesh.LoadFromMemory(file.data(), file.size(), "root"));
    EXPECT_TRUE(m_log.Contains("Mesh: root is damaged: the file ends inside a chunk header at offset 10"));
    XMesh fullMesh = MakeFullMesh();
    const std::vector<uint8_t> full = Bytes(fullMesh);
    const std::vector<uint8_t> cut(full.begin(), full.begin() + 60);
    EXPECT_FALSE(mesh.LoadFromMemory(cut.data(), cut.size(), "cut"));
    EXPECT_TRUE(m_log.Contains("Mesh: cut is damaged: chunk 2 at offset 40 needs"));
    EXPECT_TRUE(m_log.Contains("the file ends after 14 of them"));
}

TEST_F(MeshFileBadInputTest, ATruncatedHullNamesItsFileAndWhereItWasCut)
{
    // A hull mesh of the game cut short (the mesh reader's fuzz seed; its
    // first byte marks it as a whole file).
    const std::filesystem::path seedPath = std::filesystem::path(std::getenv("KORVANE_TEST_DATA")).parent_path() /
                                           "fuzz" / "mesh_reader.corpus" / "truncated_hull.bin";
    const std::string seed = testsupport::readFile(seedPath);
    ASSERT_GT(seed.size(), 1u) << seedPath;
    m_folder.Write("NAVALS/ELCO/Elco_hull.vq", seed.substr(1));
    XMesh mesh;
    EXPECT_FALSE(mesh.LoadFromFile("NAVALS/ELCO/Elco_hull.vq"));
    EXPECT_EQ(mesh.m_aLevels.GetSize(), 0u);
    ASSERT_EQ(m_log.Lines().size(), 1u);
    const std::string& line = m_log.Lines()[0];
    EXPECT_NE(line.find("ELCO/Elco_hull.vq is damaged: chunk "), std::string::npos) << line;
    EXPECT_NE(line.find("bytes, the file ends after"), std::string::npos) << line;
}

TEST_F(MeshFileBadInputTest, NestingDeeperThanTheLimitIsRefused)
{
    XMesh mesh;
    XHierarchy* pNode = &mesh.m_Hierarchy;
    for (uint32_t depth = 0; depth < VQArchiveState::kMaxDepth + 5; ++depth)
        pNode = pNode->m_aChildren.AddNew();
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(mesh.SaveToMemory(bytes));
    EXPECT_EQ(mesh.Measure(), 0u);
}

} // namespace
} // namespace scenetest
