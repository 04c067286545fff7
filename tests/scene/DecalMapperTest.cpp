/*
 * Writes small material files and meshes into a test folder, loads them through the shared
 * DecalMapper, and checks the tables, mark meshes and log lines that result. The helpers build the
 * XML as text and the meshes in memory, and both must be on disk before LoadMapper runs. The
 * mapper is a singleton that keeps its tables between calls, so the fixture releases it after each
 * test. One test leaves the singleton alone and passes a record from one local mapper to another
 * as text.
 */
#include "scene/DecalMapper.h"
#include "scene/XMesh.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace scenetest {
namespace {

// A subset of three vertices whose first vertex sits at height y.
XSubset MarkPart(const char* pszName, float y)
{
    XSubset part;
    part.m_sName = pszName;
    part.m_nVertexCount = 3;
    XVertexStream& stream = *part.m_aStreams.AddNew();
    // The three elements take 12 + 12 + 8 = 32 bytes, which is one row of eight floats below:
    // position, normal, then texture coordinates. The declared order has to match the order in the
    // rows.
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    const float data[3][8] = {{1, y, 2, 0, 1, 0, 0.5f, 0.25f}, {2, y, 0, 0, 1, 0, 1, 0}, {0, y, 0, 0, 1, 0, 0, 1}};
    stream.m_aData.SetSize(sizeof data);
    std::memcpy(stream.m_aData.GetData(), data, sizeof data);
    // The three indices make one triangle and count from the part's own first vertex.
    for (uint32_t i : {0u, 1u, 2u})
        part.m_aIndices.Add(i);
    return part;
}

// Fixture that puts files where the mapper looks for them and hands out the shared instance. Each
// test writes its files first and loads afterwards.
class DecalMapperTest : public SceneFixture {
protected:
    // The folder is added here, so a material file names the mesh without it, as in hole.vq.
    void WriteMesh(const std::string& sName, XMesh& mesh) { m_folder.Write("Decals/" + sName, AsText(Bytes(mesh))); }
    void WriteMaterials(const std::string& sBody)
    {
        m_folder.Write("Decals/DecalMaterials.xml", "<root>" + sBody + "</root>");
    }
    DecalMapper& LoadMapper()
    {
        DecalMapper::Instance().Load(StringA("DecalMaterials.xml"));
        return DecalMapper::Instance();
    }
    void TearDown() override
    {
        // A test that works on local mappers may leave no shared instance, so its existence is
        // asked before it is released.
        if (DecalMapper::HasInstance())
            DecalMapper::Instance().Release();
    }
};

std::string Material(float fIntensity) { return "<vecMaterial><fSpecularIntensity val=\"" + std::to_string(fIntensity) + "\"/></vecMaterial>"; }
// The first argument is the element's tag and the second its text. Repeating a tag adds one more
// entry to that list.
std::string Name(const char* pszList, const char* pszName) { return std::string("<") + pszList + ">" + pszName + "</" + pszList + ">"; }

// Names and records are separate lists joined by position. Steel, Wood, Steel with 1, 2, 3 first
// gives Steel 1 and Wood 2, then the third pair replaces Steel's value with 3.
TEST_F(DecalMapperTest, ListsPairByIndexAndARepeatedNameKeepsTheLater)
{
    WriteMaterials(Name("vecMaterialName", "Steel") + Name("vecMaterialName", "Wood") + Name("vecMaterialName", "Steel") +
                   Material(1) + Material(2) + Material(3) + Name("vecBulletName", "AP") +
                   "<vecBulletData><vcTexCoords0><z val=\"0.5\"/><w val=\"0.5\"/></vcTexCoords0><fNumFrames val=\"4\"/></vecBulletData>");
    DecalMapper& mapper = LoadMapper();
    // The size has to be checked before Find is called, because looking up an unknown name adds a
    // Default entry to the table.
    ASSERT_EQ(mapper.m_Materials.size(), 2u);
    EXPECT_FLOAT_EQ(mapper.m_Materials[StringA("Steel")].fSpecularIntensity, 3.0f);
    EXPECT_FLOAT_EQ(mapper.m_Materials[StringA("Wood")].fSpecularIntensity, 2.0f);
    EXPECT_TRUE(mapper.m_bLoaded);

    MaterialData* pMaterial = nullptr;
    BulletData* pBullet = nullptr;
    mapper.Find(StringA("Glass"), StringA("AP"), pMaterial, pBullet);
    // Comparing addresses shows that Find hands out the table's own entry and not a copy.
    EXPECT_EQ(pMaterial, &mapper.m_Materials[StringA("Default")]);
    EXPECT_FLOAT_EQ(pBullet->fNumFrames, 4.0f);
    EXPECT_FLOAT_EQ(pBullet->vcTexCoords0.z, 0.5f);
    mapper.Find(StringA("Wood"), StringA("steel"), pMaterial, pBullet);   // names match exactly
    EXPECT_FLOAT_EQ(pMaterial->fSpecularIntensity, 2.0f);
    // The bullet table has only AP, so this name falls back to Default, whose record has neither a
    // mesh nor an emitter.
    EXPECT_EQ(pBullet, &mapper.m_Bullets[StringA("Default")]);
    EXPECT_FALSE(pBullet->HasMarkMesh());
    EXPECT_TRUE(pBullet->sEmitterName.IsEmpty());
}

TEST_F(DecalMapperTest, ThreeNamesAndThreeMaterialsGiveThreeEntries)
{
    WriteMaterials(Name("vecMaterialName", "A") + Name("vecMaterialName", "B") + Name("vecMaterialName", "C") +
                   Material(1) + Material(2) + Material(3));
    EXPECT_EQ(LoadMapper().m_Materials.size(), 3u);
}

TEST_F(DecalMapperTest, NamesBeyondTheRecordsAreDroppedWithALog)
{
    // Two names meet one material record, so one entry is left. The bullet name has no record at
    // all, and its table stays empty.
    WriteMaterials(Name("vecMaterialName", "A") + Name("vecMaterialName", "B") + Material(1) +
                   Name("vecBulletName", "X"));
    DecalMapper& mapper = LoadMapper();
    EXPECT_EQ(mapper.m_Materials.size(), 1u);
    EXPECT_TRUE(mapper.m_Bullets.empty());
    EXPECT_TRUE(m_log.Contains("2 material names for 1 records"));
    EXPECT_TRUE(m_log.Contains("1 bullet names for 0 records"));
}

TEST_F(DecalMapperTest, BrokenOrMissingFilesLeaveTheDefaultsLogged)
{
    // The three texts are an empty file, a root element that is never closed, and bytes that are
    // not XML.
    for (const char* pszText : {"", "<root><vecMaterialName>A</vecMaterialName", "\x01\xff<<<"}) {
        m_folder.Write("Decals/DecalMaterials.xml", pszText);
        DecalMapper& mapper = LoadMapper();
        // This must come before Find, which would put a Default entry into the empty table.
        EXPECT_TRUE(mapper.m_Materials.empty()) << pszText;
        EXPECT_EQ(mapper.sDecalTexture, StringA("decal.dds"));
        MaterialData* pMaterial = nullptr;
        BulletData* pBullet = nullptr;
        mapper.Find(StringA("A"), StringA("B"), pMaterial, pBullet);
        EXPECT_FLOAT_EQ(pMaterial->fSpecularIntensity, 0.0f);
        EXPECT_FALSE(pBullet->HasMarkMesh());
        // The next round loads into the same shared instance, so it is released to start from the
        // defaults again.
        mapper.Release();
    }
    EXPECT_TRUE(m_log.Contains("DecalMaterials.xml"));
}

TEST_F(DecalMapperTest, SavedRecordLoadsBackEqual)
{
    DecalMapper saved;
    saved.sReliefTechnique = "Decals/relief";
    // Each material sets a different field, so records paired with the wrong name after loading
    // would show up in the values.
    saved.m_Materials[StringA("Steel")].fSpecularPower = 12.0f;
    saved.m_Materials[StringA("Wood")].fSpecularIntensity = 0.5f;
    BulletData& bullet = saved.m_Bullets[StringA("AP")];
    bullet.vcTexCoords1 = {0.25f, 0.5f, 0.75f, 1.0f};
    bullet.fPeriod = 2.0f;
    bullet.sEmitterName = "sparks";
    const StringA sText = saved.SaveToString();
    EXPECT_EQ(std::string(sText.c_str()).find("material_name"), std::string::npos);

    DecalMapper loaded;
    loaded.LoadFromString(sText.c_str());
    EXPECT_EQ(loaded.sReliefTechnique, saved.sReliefTechnique);
    ASSERT_EQ(loaded.m_Materials.size(), 2u);
    EXPECT_FLOAT_EQ(loaded.m_Materials[StringA("Steel")].fSpecularPower, 12.0f);
    EXPECT_FLOAT_EQ(loaded.m_Materials[StringA("Wood")].fSpecularIntensity, 0.5f);
    ASSERT_EQ(loaded.m_Bullets.size(), 1u);
    const BulletData& back = loaded.m_Bullets[StringA("AP")];
    EXPECT_FLOAT_EQ(back.vcTexCoords1.z, 0.75f);
    EXPECT_FLOAT_EQ(back.fPeriod, 2.0f);
    EXPECT_EQ(back.sEmitterName, StringA("sparks"));
}

TEST_F(DecalMapperTest, MarkMeshMergesTwoPartsLowerFirstAtScaleOneForZero)
{
    XMesh mesh;
    XLevel& level = *mesh.m_aLevels.AddNew();
    // The higher part is added first on purpose, so that the loader has to swap the two.
    level.m_aSubsets.Add(MarkPart("outer", 1.0f));
    level.m_aSubsets.Add(MarkPart("inner", -1.0f));
    mesh.m_Bounds = AABB({-1, -1, -2}, {1, 1, 2});
    XAnimation& animation = *mesh.m_aAnimations.AddNew();
    // The locator is a named transform in the first key of the animation, not a node of the mesh
    // hierarchy.
    XTransform& locator = *animation.m_aKeys.AddNew()->m_aTransforms.AddNew();
    locator.m_sName = "Ln_Emitter";
    locator.m_mxTransform = float4x4::Identity();
    // Row 3 holds the translation, so this moves the emitter up by 0.5.
    locator.m_mxTransform.m[3][1] = 0.5f;
    WriteMesh("hole.vq", mesh);
    // No scale is given in the record, and the loaded bullet must still end up with a scale of 1.
    WriteMaterials(Name("vecBulletName", "AP") + "<vecBulletData><sMeshName>hole.vq</sMeshName></vecBulletData>");

    BulletData& bullet = LoadMapper().m_Bullets[StringA("AP")];
    ASSERT_TRUE(bullet.HasMarkMesh());
    EXPECT_FLOAT_EQ(bullet.fMeshScale, 1.0f);
    EXPECT_EQ(bullet.m_bTwoParts, 1u);
    ASSERT_EQ(bullet.m_aVertices.GetSize(), 6u);
    EXPECT_FLOAT_EQ(bullet.m_aVertices[0].vPosition.y, -1.0f);   // the part below swapped first
    EXPECT_FLOAT_EQ(bullet.m_aVertices[3].vPosition.y, 1.0f);
    // The value is u from the first row of MarkPart, which shows that texture coordinates are
    // merged along with positions.
    EXPECT_FLOAT_EQ(bullet.m_aVertices[0].u, 0.5f);
    EXPECT_EQ(bullet.m_nFirstIndexCount, 3u);
    EXPECT_EQ(bullet.m_nSecondTriangleCount, 1u);
    // The second part starts at index 3 of the merged list, but its value is 0 and not 3. Whoever
    // draws it must therefore add the first part's vertex count as an offset.
    EXPECT_EQ(bullet.m_aIndices[3], 0u);   // each part counts from its own first vertex
    EXPECT_FLOAT_EQ(bullet.m_Bounds.m_vcMax.z, 2.0f);
    EXPECT_FLOAT_EQ(bullet.m_mxEmitter.m[3][1], 0.5f);
}

TEST_F(DecalMapperTest, ScaleMultipliesPositionsAndBounds)
{
    XMesh mesh;
    mesh.m_aLevels.AddNew()->m_aSubsets.Add(MarkPart("only", 1.0f));
    mesh.m_Bounds = AABB({-1, -1, -1}, {1, 1, 1});
    WriteMesh("hole.vq", mesh);
    // At scale 2 the first vertex goes from x = 1 to 2 and the lower bound from -1 to -2.
    WriteMaterials(Name("vecBulletName", "AP") +
                   "<vecBulletData><sMeshName>hole.vq</sMeshName><fMeshScale val=\"2\"/></vecBulletData>");
    BulletData& bullet = LoadMapper().m_Bullets[StringA("AP")];
    ASSERT_TRUE(bullet.HasMarkMesh());
    // A single subset is a valid mark mesh, with no second part.
    EXPECT_EQ(bullet.m_bTwoParts, 0u);
    EXPECT_FLOAT_EQ(bullet.m_aVertices[0].vPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(bullet.m_Bounds.m_vcMin.x, -2.0f);
    EXPECT_FLOAT_EQ(bullet.m_mxEmitter.m[3][1], 0.0f);   // no locator: identity
}

TEST_F(DecalMapperTest, UnusableMarkMeshesGiveNoneLogged)
{
    // The unusable meshes are one without levels, one whose level has no subsets, and one whose
    // index points outside its vertices.
    XMesh noLevels;
    WriteMesh("empty.vq", noLevels);
    XMesh noSubsets;
    noSubsets.m_aLevels.AddNew();
    WriteMesh("bare.vq", noSubsets);
    XMesh wildIndex;
    XSubset& part = *wildIndex.m_aLevels.AddNew()->m_aSubsets.Add(MarkPart("only", 0.0f));
    // The part has three vertices, so 70000 is out of range. It is also above 65535 and would turn
    // into another number if cut to 16 bits.
    part.m_aIndices[2] = 70000;
    WriteMesh("wild.vq", wildIndex);
    // Four names pair with four records in order, and D refers to a mesh that was never written.
    WriteMaterials(Name("vecBulletName", "A") + Name("vecBulletName", "B") + Name("vecBulletName", "C") +
                   Name("vecBulletName", "D") + "<vecBulletData><sMeshName>empty.vq</sMeshName></vecBulletData>" +
                   "<vecBulletData><sMeshName>bare.vq</sMeshName></vecBulletData>" +
                   "<vecBulletData><sMeshName>wild.vq</sMeshName></vecBulletData>" +
                   "<vecBulletData><sMeshName>absent.vq</sMeshName></vecBulletData>");
    DecalMapper& mapper = LoadMapper();
    for (const char* pszName : {"A", "B", "C", "D"})
        EXPECT_FALSE(mapper.m_Bullets[StringA(pszName)].HasMarkMesh()) << pszName;
    EXPECT_TRUE(m_log.Contains("empty.vq is unusable"));
    EXPECT_TRUE(m_log.Contains("bare.vq is unusable"));
    EXPECT_TRUE(m_log.Contains("wild.vq is unusable"));
}

} // namespace
} // namespace scenetest
