/*
 * Builds scene objects on a Direct3D 9 device and compares what reached the card with the mesh it
 * came from. The fixture brings up the device and registers the MAIN level kind; each test then
 * gets an object from the registry or from CSceneObject::Create and checks its subsets, streams,
 * textures and materials. Two helpers lock a buffer and copy it back into memory for comparison.
 * Conditions such as a missing texture or an unsupported stream do not stop a build, so they are
 * checked through the build info and the captured log.
 */
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace scenetest {
namespace {

// Passed with both kinds of buffer lock below, as the tests read the buffers back and do not write
// to them.
constexpr uint32_t kReadOnlyLock = 0x10000000;

// Scene objects built through the graphics API's Direct3D 9 back end on a
// real device, with the effects and textures of the built game data.
class SceneObjectGpuTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns from here at once, so nothing further is set
        // up without a device.
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        RegisterLevelKind("MAIN", 0x0F);
    }
    void TearDown() override
    {
        // The registry is cleared before the base fixture shuts down, so that buffers and textures
        // held by its objects are given up while the graphics API is still there.
        ClearSceneObjectRegistry();
        ClearLevelKinds();
        Dx9ApiFixture::TearDown();
    }

    // T has to match the index width of the buffer, uint16_t or uint32_t, and the buffer must hold
    // at least nCount indices; neither is checked here.
    template <class T>
    std::vector<T> ReadIndices(const RefPtr<API3DIndexBuffer>& pBuffer, uint32_t nCount)
    {
        void* p = nullptr;
        m_pApi->LockIndexBuffer(pBuffer, 0, 0, &p, kReadOnlyLock);
        EXPECT_NE(p, nullptr);
        std::vector<T> out(nCount);
        // EXPECT_NE records a failed lock but does not leave the function, so the pointer is
        // tested again before the copy. The caller then gets zeros.
        if (p)
            std::memcpy(out.data(), p, nCount * sizeof(T));
        m_pApi->UnlockIndexBuffer(pBuffer, &p);
        return out;
    }

    std::vector<uint8_t> ReadVertices(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t nBytes)
    {
        void* p = nullptr;
        m_pApi->LockVertexBuffer(pBuffer, 0, 0, &p, kReadOnlyLock);
        EXPECT_NE(p, nullptr);
        std::vector<uint8_t> out(nBytes);
        if (p)
            std::memcpy(out.data(), p, nBytes);
        m_pApi->UnlockVertexBuffer(pBuffer, &p);
        return out;
    }

    // A mesh at the path with one "MAIN" level.
    static XMesh OneLevelMesh(const StringA& sPath)
    {
        XMesh mesh;
        mesh.m_sPath = sPath;
        mesh.m_aLevels.AddNew()->m_sName = "MAIN";
        return mesh;
    }

    testsupport::LogCapture m_log;
};

TEST_F(SceneObjectGpuTest, GeneratedHullBuildsItsSubsetsOnTheCard)
{
    // The object comes from the registry by its path in the game data, so file lookup and loading
    // are covered as well as the build.
    CSceneObject* pHull = GetSceneObject("NAVALS\\Elco\\hull.vq");
    ASSERT_NE(pHull, nullptr);
    ASSERT_EQ(pHull->m_aSubsets.GetSize(), 2u);
    EXPECT_EQ(pHull->m_aVertexBuffers.GetSize(), 2u);
    EXPECT_EQ(pHull->m_aIndexBuffers.GetSize(), 2u);
    EXPECT_EQ(pHull->SelectLevel(0.0f, 0x0F), 0);
    // The same file is read a second time, directly into a mesh, to serve as the reference for
    // what was uploaded.
    XMesh source;
    ASSERT_TRUE(source.LoadFromFile("NAVALS\\Elco\\hull.vq"));
    const XSubset& imported = source.m_aLevels[0].m_aSubsets[0];
    const SceneObjectSubset& subset = pHull->m_aSubsets[0];
    EXPECT_EQ(subset.m_nNode, pHull->FindNode("hull"));
    ASSERT_TRUE(subset.m_pMaterial);
    EXPECT_EQ(subset.m_pMaterial->m_sName, "lit");
    ASSERT_EQ(subset.m_aStreams.GetSize(), 1u);
    EXPECT_EQ(subset.m_aStreams[0].dwStride, 32u);
    // Three indices make one triangle, so the count times three must account for the whole
    // imported index list.
    EXPECT_EQ(subset.m_nTriangleCount * 3, int(imported.m_aIndices.GetSize()));
    ASSERT_EQ(subset.m_aTextures.GetSize(), 1u);
    // A texture that cannot be found is replaced by the default one, so being different from it
    // shows that a file was loaded.
    EXPECT_NE(subset.m_aTextures[0], m_pApi->GetDefaultTexture()) << "hull.dds beside the mesh";
    const std::vector<uint16_t> indices = ReadIndices<uint16_t>(subset.m_pIndexBuffer, imported.m_aIndices.GetSize());
    for (uint32_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(indices[i], imported.m_aIndices[i]) << i;
    // One vertex takes 32 bytes, the stride checked above, and the copy is compared byte for byte
    // with the imported stream.
    const std::vector<uint8_t> vertices = ReadVertices(subset.m_aStreams[0].pBuffer, imported.m_nVertexCount * 32);
    EXPECT_EQ(std::memcmp(vertices.data(), imported.m_aStreams[0].m_aData.GetData(), vertices.size()), 0)
        << "lit's layout is the generated layout";
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(SceneObjectGpuTest, LargeSubsetsKeepEveryIndex)
{
    XMesh mesh = OneLevelMesh("large.vq");
    XLevel& level = mesh.m_aLevels[0];
    // 70000 vertices are more than 16-bit indices can address, so the build has to use 32-bit
    // ones. The subset starts without indices; they are added below.
    XSubset& subset = *level.m_aSubsets.Add(MakeSubset("large", 70000, 0));
    subset.m_sMaterial = "lit";
    // The values sit on both sides of the 16-bit limit. Cut to 16 bits, 65536 would turn into 0
    // and 69999 into 4463, and the comparison would fail.
    for (uint32_t i : {0u, 65535u, 65536u, 69999u, 1u, 68000u})
        subset.m_aIndices.Add(i);
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_EQ(pObject->m_aSubsets.GetSize(), 1u);
    const std::vector<uint32_t> indices = ReadIndices<uint32_t>(pObject->m_aSubsets[0].m_pIndexBuffer, 6);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 65535, 65536, 69999, 1, 68000}));
}

TEST_F(SceneObjectGpuTest, MissingTexturesTryTheOtherExtensionThenReport)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "models");
    gpu::Image image;
    image.info.width = image.info.height = 4;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    ASSERT_TRUE(gpu::WriteDds((dir.path() / "models" / "rock.dds").string(), image));
    // The mesh itself is not written to disk; its path places it in the folder where rock.dds
    // lies.
    XMesh mesh = OneLevelMesh((dir.str() + "/models/rock.vq").c_str());
    XLevel& level = mesh.m_aLevels[0];
    XSubset& subset = *level.m_aSubsets.Add(MakeSubset("rock", 3, 3));
    // Empties the list first, so that slots 0 and 1 are the two names added next.
    subset.m_aTextures.SetSize(0);
    subset.m_aTextures.Add(StringA("rock.tga"));
    subset.m_aTextures.Add(StringA("stone.tga"));
    subset.m_sMaterial = "";   // the device's shared material, with a line
    SceneObjectBuildInfo info;
    CSceneObject* pObject = CSceneObject::Create(mesh, &info, false);
    const SceneObjectSubset& built = pObject->m_aSubsets[0];
    ASSERT_EQ(built.m_aTextures.GetSize(), 2u);
    EXPECT_NE(built.m_aTextures[0], m_pApi->GetDefaultTexture()) << "rock.dds found for rock.tga";
    EXPECT_EQ(built.m_aTextures[1], m_pApi->GetDefaultTexture());
    // Slot 0 was satisfied by the other extension, so just slot 1 is reported, under the name the
    // mesh gave and with its level.
    ASSERT_EQ(info.aMissingTextures.GetSize(), 1u);
    EXPECT_EQ(info.aMissingTextures[0].sName, "stone.tga");
    EXPECT_EQ(info.aMissingTextures[0].nLevel, 0);
    EXPECT_EQ(info.aMissingTextures[0].nSlot, 1);
    EXPECT_TRUE(info.bBoundsValid);
    EXPECT_EQ(built.m_pMaterial, m_pApi->m_pSharedMaterial);
    EXPECT_TRUE(m_log.Contains("Material in 0 subset of MAIN level for mesh: "));
}

TEST_F(SceneObjectGpuTest, ExtraStreamsBindByName)
{
    XMesh mesh = OneLevelMesh("streams.vq");
    XLevel& level = mesh.m_aLevels[0];
    XSubset& subset = *level.m_aSubsets.Add(MakeSubset("streams", 3, 3));
    // Five extra streams, each with a different fate: foam is bound, FOAM repeats it when case is
    // ignored, prt is refused for this effect, flag_bs goes to the blend shape list and other is
    // bound nowhere.
    for (const char* pszName : {"foam", "FOAM", "prt", "flag_bs", "other"}) {
        XVertexStream& stream = *subset.m_aStreams.AddNew();
        stream.m_sName = pszName;
        stream.AddElement(XVertexStream::Position, 1, XVertexStream::Float3, 12);
        stream.AddElement(XVertexStream::Normal, 1, XVertexStream::Float3, 12);
        // Three vertices of 24 bytes each, a position and a normal of three floats, make 72 bytes.
        stream.m_aData.SetSize(3 * 24);
        std::memset(stream.m_aData.GetData(), 0, stream.m_aData.GetSize());
    }
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    const SceneObjectSubset& built = pObject->m_aSubsets[0];
    ASSERT_EQ(built.m_aStreams.GetSize(), 2u);  // the converted stream and "foam"
    EXPECT_EQ(built.m_aStreams[1].nStream, 1);
    EXPECT_EQ(built.m_aStreams[1].dwStride, 24u);
    ASSERT_EQ(built.m_aBlendShapeStreams.GetSize(), 1u);
    // A blend shape stream has no fixed stream number yet, which -1 marks.
    EXPECT_EQ(built.m_aBlendShapeStreams[0].nStream, -1);
    EXPECT_EQ(built.m_dwFlags, 0u);
    EXPECT_TRUE(m_log.Contains("PRT is unsupportable for effect: \"lit\""));
}

TEST_F(SceneObjectGpuTest, TangentAndSkinnedMaterialsShapeTheirVertices)
{
    XMesh mesh = OneLevelMesh("frames.vq");
    XLevel& level = mesh.m_aLevels[0];
    level.m_aSubsets.Add(MakeSubset("tangent", 4, 6))->m_sMaterial = "lit_tangent";
    XSubset& skinned = *level.m_aSubsets.Add(MakeSubset("skinned", 4, 6));
    skinned.m_sMaterial = "lit_skinned";
    // The count is 0 although the material is a skinned one, to show that the material decides the
    // vertex layout.
    skinned.nWeightsPerVertex = 0;
    XSubset& plain = *level.m_aSubsets.Add(MakeSubset("plain", 4, 6));
    // The opposite case: weights on a subset whose material does no skinning, which is built all
    // the same but logged.
    plain.nWeightsPerVertex = 2;
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_EQ(pObject->m_aSubsets.GetSize(), 3u);
    // Create writes the generated frames back into the caller's mesh and marks it as modified, so
    // the mesh passed in must be writable.
    EXPECT_EQ(mesh.m_bModified, 1u) << "tangent frames were generated";
    EXPECT_GE(mesh.m_aLevels[0].m_aSubsets[0].m_aStreams[0].m_wStride, 56);
    // The tangent layout adds 24 bytes to the basic 32, and the skinned one adds 12 and 4.
    EXPECT_EQ(pObject->m_aSubsets[0].m_aStreams[0].dwStride, 32u + 24u);
    EXPECT_EQ(pObject->m_aSubsets[1].m_aStreams[0].dwStride, 32u + 12u + 4u);
    EXPECT_TRUE(m_log.Contains("nWeightsPerVertex != 0 in non skinning technique 'lit'"));
}

} // namespace
} // namespace scenetest
