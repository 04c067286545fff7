// The human mesh on the real drawing path (Xvfb): the face shows its blend
// shapes in the pixels read back; drawing into a render pass skips a body
// under the sea and a mesh with a huge box.
#include "HumanMeshFixture.h"

#include "world/ShadowPassRecord.h"

namespace crewtest {
namespace {

// A render pass as the shadow map hands it out: its record and the
// visibility answers the pass drawing asks for.
class PassCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    ShadowPassRecord* GetShadowPass() override { return m_bHasRecord ? &m_pass : nullptr; }
    bool IsSegmentVisible(const float3&, float, const float3&, float) const override
    {
        ++m_nSegmentAsks;
        return true;
    }
    int32_t IsSphereVisibleRelative(const float3&, float) const override
    {
        ++m_nSphereAsks;
        return 0;
    }
    ShadowPassRecord m_pass;
    bool m_bHasRecord = true;
    mutable int m_nSegmentAsks = 0;
    mutable int m_nSphereAsks = 0;
};

class HumanMeshDrawTest : public HumanMeshFixture {};

TEST_F(HumanMeshDrawTest, MouthWeightsChangeThePixelsOfTheFace)
{
    m_pMesh->AddPart("Head", Level("HEAD_01"), true);
    m_pMesh->Update(float4x3::Identity());
    // A narrow view from 3 m: the head fills about half of it.
    Camera().SetProjection(0.15f, 1.0f, 0.25f, 100.0f);
    Look({0.0f, 1.65f, 3.0f}, {0.0f, 1.65f, 0.0f});
    const auto drawn = [&] {
        EXPECT_NE(m_pMesh->AddToRenderCycle(Camera(), 0, -1), -1);
        return Draw();
    };
    const std::vector<uint32_t> still = drawn();
    ASSERT_EQ(still.size(), size_t(kSide) * kSide);
    int nCovered = 0;
    for (const uint32_t w : still)
        nCovered += (w & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_GT(nCovered, int(kSide * kSide / 5)) << "the head fills much of the view";
    for (const auto& line : m_log.Lines()) std::printf("LOG %s\n", line.c_str());
    const int a = m_pMesh->GetMesh()->FindAnimation("face_shapes");
    const BLEND_WEIGHT open[] = {{a, 0, 1.0f}, {a, 1, 1.0f}};
    m_pMesh->SetBlendShapes(open, 2);
    const std::vector<uint32_t> speaking = drawn();
    EXPECT_NE(speaking, still) << "the open, wide mouth shows";
    const BLEND_WEIGHT shut[] = {{a, 0, 0.0f}, {a, 1, 0.0f}};
    m_pMesh->SetBlendShapes(shut, 2);
    EXPECT_EQ(drawn(), still) << "weights of 0 show the face at rest";
}

TEST_F(HumanMeshDrawTest, PassDrawingSkipsABodyUnderTheSeaAndAHugeBox)
{
    PassCamera pass;
    pass.m_pass.fNear = -1000.0f;
    pass.m_pass.fFar = 1000.0f;
    const int nSkin = Level("SKIN_01");
    const auto drawnAt = [&](CHumanMesh& mesh, float fY, int32_t nHint, int nLevel) {
        pass.m_pass.ResetCasters();
        mesh.SetLocalMatrix(float4x3(MatrixRotationX3x3(0.0f), float3{0.0f, fY, 0.0f}));
        mesh.Update(float4x3::Identity());
        mesh.Render(pass, nHint, nLevel, true);
        return Queued(pass.m_pass.m_CasterList).size();
    };
    EXPECT_EQ(drawnAt(*m_pMesh, 5.0f, -1, nSkin), LevelSubsets("SKIN_01").size()) << "above the sea";
    EXPECT_EQ(pass.m_nSegmentAsks, 1);
    EXPECT_EQ(pass.m_pass.m_aCasterBoxes.GetSize(), 1u) << "the bounds are reported";
    EXPECT_EQ(drawnAt(*m_pMesh, -5.0f, -1, nSkin), 0u) << "wholly under the sea";
    EXPECT_EQ(drawnAt(*m_pMesh, -0.5f, -1, nSkin), LevelSubsets("SKIN_01").size()) << "across the surface";
    EXPECT_EQ(pass.m_nSphereAsks, 1);
    EXPECT_EQ(drawnAt(*m_pMesh, -5.0f, 1, nSkin), LevelSubsets("SKIN_01").size()) << "a hint of 1 skips the sea test";
    EXPECT_EQ(drawnAt(*m_pMesh, 5.0f, 1, -1), 0u) << "no level, nothing";

    CHumanMesh* pHands = MakeMesh("HUMANS/Meshes/first_person.vq", CHumanMesh::kFirstPerson);
    EXPECT_EQ(pHands->m_nPassMask, 10);
    EXPECT_EQ(drawnAt(*pHands, 5.0f, 1, pHands->FindLevelUpper("SKIN_FIRSTPERSON")), 0u)
        << "a half diagonal above 200 is never drawn";
    pass.m_bHasRecord = false;
    EXPECT_EQ(drawnAt(*m_pMesh, 5.0f, 1, nSkin), 0u);
}

} // namespace
} // namespace crewtest
