// Hull marks on the real drawing path (Xvfb): the transport's hull seen
// broadside, hit on its near side, drawn before and after the mark.
#include "AllocationCounter.h"
#include "BroadsideCamera.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Surface.h"
#include "platform/gpu/Texture.h"
#include "render/CAPID3D.h"
#include "scene/CSceneObject.h"
#include "scene/DecalMapper.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "view/RenderListDraw.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/DecalSet.h"
#include "world/GeometricDecal.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Metres seen from the middle to each edge: 4 pixels a metre.
constexpr float kHalfSize = 8.0f;
// World x from -20 to 20 maps to depth x / 40 + 0.5, that is 0 to 1, so the near side of the hull
// at negative x gets the smaller depth.
constexpr float kDepth = 40.0f;
constexpr int kSize = 64;

struct Frame {
    std::vector<uint8_t> bgra;
    std::vector<float> depth;

    // Sum of three colour channels, 0 to 765, with the fourth byte left out. The thresholds in the
    // tests are in this unit and not an average.
    int Grey(int x, int y) const
    {
        const uint8_t* p = &bgra[size_t(y * kSize + x) * 4];
        return p[0] + p[1] + p[2];
    }
    bool SameColour(const Frame& other, int x, int y) const
    {
        // The fourth byte is not compared, so a change in alpha alone counts as the same colour.
        for (int c = 0; c < 3; ++c)
            if (bgra[size_t(y * kSize + x) * 4 + c] != other.bgra[size_t(y * kSize + x) * 4 + c])
                return false;
        return true;
    }
};

// The broadside camera's view from the hull's port side (-x), looking
// along +x: z to the left, y up, x into the screen.
float4x4 PortViewProjection()
{
    float4x4 m = BroadsideCamera::ViewProjection(kHalfSize, kDepth);
    m.m[2][0] = -1.0f / kHalfSize;
    return m;
}

// Screen column and row of a point in the object's space (it lies at the
// origin unturned).
float2 ToScreen(const float3& p)
{
    // Must keep the signs and the scale of PortViewProjection, or the tests look at the wrong
    // pixels. Rows count downwards from the top: y = -2 with z = 0 gives column 32 and row (1 +
    // 0.25) * 0.5 * 64 = 40.
    return {(1.0f - p.z / kHalfSize) * 0.5f * kSize, (1.0f - p.y / kHalfSize) * 0.5f * kSize};
}

bool InsideTriangle(const float2& p, const float2& a, const float2& b, const float2& c)
{
    auto side = [](const float2& o, const float2& u, const float2& v) {
        return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
    };
    const float d0 = side(p, a, b), d1 = side(p, b, c), d2 = side(p, c, a);
    // The three values share a sign when the point lies on the same side of each edge. Both signs
    // are accepted because projected triangles may wind either way, and a zero, a point on an
    // edge, counts as inside.
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

class HullMarkDrawTest : public BroadsideSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BroadsideSceneTest::SetUp());
        DecalMapper::Instance().Load(StringA("DecalMaterials.xml"));
        m_pHull = new CGameObject(GetSceneObject("NAVALS/Transport/hull.vq"));
        ASSERT_NE(m_pHull->GetMesh(), nullptr);
        m_pRoot->AttachChild(m_pHull);
    }
    // The base TearDown calls this after releasing the root, so the mapper is let go only once the
    // scene that drew with it has been.
    void ReleaseServices() override { DecalMapper::Instance().Release(); }

    // One frame of the root through the broadside camera: colour and depth.
    Frame Draw()
    {
        m_pRoot->UpdateScene();
        DrawBroadsideFrame(*m_pApi, *m_pRoot, PortViewProjection());
        Frame frame;
        uint32_t w = 0, h = 0;
        // Read straight from the render target, since DrawBroadsideFrame ends the scene without
        // presenting it.
        EXPECT_TRUE(m_device->ReadRenderTarget(frame.bgra, w, h));
        EXPECT_EQ(w, uint32_t(kSize));
        frame.depth = ReadDepth();
        return frame;
    }

    std::vector<float> ReadDepth()
    {
        // -1 lies outside the 0 to 1 range of a depth buffer, so a value that was not read stands
        // out.
        std::vector<float> depth(size_t(kSize * kSize), -1.0f);
        gpu::Surface* pDepth = m_device->GetDepthStencil();
        if (!pDepth)
            return depth;
        // The read binding is state of the current context, which the device also draws with, so
        // it is saved here and put back once the depth has been copied.
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               pDepth->GetTexture().GetGlName(), 0);
        // This framebuffer has a depth-stencil attachment and no colour. With a colour read buffer
        // still selected, GL may treat it as incomplete and refuse the read.
        glReadBuffer(GL_NONE);
        glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &fbo);
        return depth;
    }

    // A bullet "wide" whose mark mesh is far wider than its bounds claim, a
    // little inside the hull: the patch alone decides where it shows. Both
    // windings, one faces out.
    void AddWideMarkBullet()
    {
        BulletData& shell = DecalMapper::Instance().m_Bullets[StringA("wide")];
        shell.sMeshName = "wide.vq";
        // The quad runs 60 units across while the bounds set below claim 1, so it overshoots the
        // patch on every side. Its height of -0.3 stays within the claimed -0.5 to 0.1.
        const float w = 30.0f;
        for (const float3& p :
             {float3{-w, -0.3f, -w}, float3{w, -0.3f, -w}, float3{-w, -0.3f, w}, float3{w, -0.3f, w}})
            shell.m_aVertices.Add(BulletData::MARKVERTEX{p, {0, 1, 0}, 0.5f, 0.5f});
        for (uint16_t i : {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1})
            shell.m_aIndices.Add(i);
        // Both counts cover the whole mesh, so they are taken after the arrays have been filled.
        shell.m_nFirstIndexCount = shell.m_aIndices.GetSize();
        shell.m_nFirstVertexCount = shell.m_aVertices.GetSize();
        shell.m_Bounds = AABB({-0.5f, -0.5f, -0.5f}, {0.5f, 0.1f, 0.5f});
        g_pAPI3D->CreateVertexBuffer(shell.m_pVertexBuffer,
                                     shell.m_aVertices.GetSize() * sizeof(BulletData::MARKVERTEX),
                                     CAPID3D::kQuadAccessClass, shell.m_aVertices.GetData());
        g_pAPI3D->CreateIndexBuffer(shell.m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, shell.m_aIndices.GetSize(),
                                    CAPID3D::kQuadAccessClass, shell.m_aIndices.GetData());
    }

    // The hull's near side (facing the camera) struck level at (y, z).
    CSceneObject::RayHit Strike(float y, float z)
    {
        // The ray starts far out on the camera's side, so it meets the hull from the side that is
        // on show. The mesh is asked directly, which works because the hull is unturned at the
        // origin and object space equals world space. A miss is recorded as a failure, but the
        // caller still gets the hit back.
        CSceneObject::RayHit hit;
        EXPECT_TRUE(m_pHull->GetMesh()->IntersectRay({-50.0f, y, z}, {1.0f, 0.0f, 0.0f}, hit));
        return hit;
    }

    testsupport::LogCapture m_log;
    // Attached to the root in SetUp and not released by this class; TearDown releases the root
    // alone.
    CGameObject* m_pHull = nullptr;
};

TEST_F(HullMarkDrawTest, AReliefMarkDarkensTheHullOnlyAroundTheHit)
{
    const Frame before = Draw();
    const CSceneObject::RayHit hit = Strike(-2.0f, 0.0f);
    const float fSize = 2.0f;
    ASSERT_TRUE(DecalSet::MarkObject(*m_pHull, StringA("Default"), hit.sSubset, hit.vPoint, hit.vNormal, fSize));
    ASSERT_NE(m_pHull->GetDecalSet(), nullptr);
    // No geometric decal means that "Default" took the relief path, which is the one this test is
    // about.
    ASSERT_EQ(m_pHull->GetDecalSet()->GetGeometricCount(), 0u);
    const Frame after = Draw();

    const float2 centre = ToScreen(hit.vPoint);
    const int cx = int(centre.x), cy = int(centre.y);
    ASSERT_GT(before.Grey(cx, cy), 30) << "the hull shows at the hit";
    EXPECT_LT(after.Grey(cx, cy), before.Grey(cx, cy) / 2) << "the mark darkens the hit";
    // Here 2 * 64 / 16 + 1 = 9 pixels. The mark's full size serves as the radius, which leaves
    // room around it.
    const float fReach = fSize * kSize / (2.0f * kHalfSize) + 1.0f;   // the mark's size in pixels, and one
    int nDarker = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres lie at half coordinates, hence the 0.5 added to both.
            const float d = std::hypot(float(x) + 0.5f - centre.x, float(y) + 0.5f - centre.y);
            if (d > fReach)
                EXPECT_TRUE(after.SameColour(before, x, y)) << "away from the hit at " << x << "," << y;
            else
                nDarker += after.Grey(x, y) < before.Grey(x, y);
            // This check and the depth check run for pixels within reach as well: a relief mark
            // may only darken, and it must leave the depth exactly as it was.
            EXPECT_LE(after.Grey(x, y), before.Grey(x, y)) << x << "," << y;
            EXPECT_EQ(after.depth[size_t(y * kSize + x)], before.depth[size_t(y * kSize + x)]) << x << "," << y;
        }
    EXPECT_GT(nDarker, 20) << "a round mark, not a dot";
}

// Cuts the expected patch a second time with GeometricDecal::Build, projects its triangles with
// ToScreen and sorts the pixels by them. Outside, colour and depth must be untouched; inside, each
// pixel must have changed.
TEST_F(HullMarkDrawTest, AGeometricMarkShowsOnlyInsideItsPatchAndLeavesDepthOutsideIt)
{
    AddWideMarkBullet();
    const Frame before = Draw();
    const CSceneObject::RayHit hit = Strike(-2.0f, 0.0f);
    ASSERT_TRUE(DecalSet::MarkObject(*m_pHull, StringA("wide"), hit.sSubset, hit.vPoint, hit.vNormal, 1.0f));
    DecalSet* pSet = m_pHull->GetDecalSet();
    ASSERT_NE(pSet, nullptr);
    ASSERT_EQ(pSet->GetGeometricCount(), 1u);
    const Frame after = Draw();

    // The patch's triangles on the screen, from a decal cut the same way.
    CCollisionSurface& surface = *m_pHull->GetMesh()->m_pCollision;
    ARRAY<CCollisionSurface::RAYHIT> hits;
    // The ray starts half a unit off the surface and runs back against the normal. This call takes
    // the direction before the origin, the reverse of the mesh's IntersectRay in Strike.
    ASSERT_TRUE(surface.IntersectRay(hits, hit.vNormal * -1.0f, hit.vPoint + hit.vNormal * 0.5f));
    DECAL patch;
    patch.fSize = 0.5f;   // half the mark mesh's bounds across
    ASSERT_TRUE(GeometricDecal::Build(surface, patch, hit.vNormal * -1.0f, MaterialData(), BulletData(), hits, false));
    auto inPatch = [&](int x, int y) {
        const float2 p{float(x) + 0.5f, float(y) + 0.5f};
        // Written as i + 2 < size because the size is unsigned: for an empty patch, size - 2 would
        // wrap round to a huge number.
        for (uint32_t i = 0; i + 2 < patch.aIndices.GetSize(); i += 3)
            if (InsideTriangle(p, ToScreen(patch.aVertices[patch.aIndices[i]].vPosition),
                               ToScreen(patch.aVertices[patch.aIndices[i + 1]].vPosition),
                               ToScreen(patch.aVertices[patch.aIndices[i + 2]].vPosition)))
                return true;
        return false;
    };
    int nInside = 0, nMarked = 0;
    for (int y = 1; y < kSize - 1; ++y)
        for (int x = 1; x < kSize - 1; ++x) {
            // Pixels on a patch edge may go either way.
            const bool bInside = inPatch(x, y) && inPatch(x - 1, y) && inPatch(x + 1, y) && inPatch(x, y - 1) &&
                                 inPatch(x, y + 1);
            const bool bOutside = !inPatch(x, y) && !inPatch(x - 1, y) && !inPatch(x + 1, y) &&
                                  !inPatch(x, y - 1) && !inPatch(x, y + 1);
            const size_t i = size_t(y * kSize + x);
            if (bOutside) {
                EXPECT_TRUE(after.SameColour(before, x, y)) << "outside the patch at " << x << "," << y;
                // The quad reaches far past the patch, so depth written there would show up here
                // even where the colour stayed hidden.
                EXPECT_EQ(after.depth[i], before.depth[i]) << "depth outside the patch at " << x << "," << y;
            } else if (bInside) {
                ++nInside;
                nMarked += !after.SameColour(before, x, y);
            }
        }
    // Without this floor an empty patch would pass the next check as 0 equal to 0.
    ASSERT_GT(nInside, 20) << "the patch shows";
    EXPECT_EQ(nMarked, nInside) << "the mark mesh shows all over its patch";
}

TEST_F(HullMarkDrawTest, FramesOfAMarkedHullAllocateNothingOnceWarm)
{
    AddWideMarkBullet();
    // The hits lie 8 metres apart along the hull, so two marks of size 1 do not overlap.
    for (const auto& [sBullet, fZ] : {std::pair{"Default", -4.0f}, std::pair{"wide", 4.0f}}) {
        const CSceneObject::RayHit hit = Strike(-2.0f, fZ);
        ASSERT_TRUE(DecalSet::MarkObject(*m_pHull, StringA(sBullet), hit.sSubset, hit.vPoint, hit.vNormal, 1.0f));
    }
    // One mark of each kind, so both ways of drawing run inside the counted frames. GetDecalCount
    // leaves the geometric mark out.
    ASSERT_EQ(m_pHull->GetDecalSet()->GetDecalCount(), 1u);
    ASSERT_EQ(m_pHull->GetDecalSet()->GetGeometricCount(), 1u);
    // One camera serves all frames because its list keeps its storage when reset. The
    // DrawBroadsideFrame overload without a camera would start with a new list each time.
    BroadsideCamera camera;
    const float4x4 viewProj = PortViewProjection();
    // Three uncounted frames let lists and caches grow to their working size before the window
    // opens.
    for (int i = 0; i < 3; ++i) {
        m_pRoot->UpdateScene();
        DrawBroadsideFrame(*m_pApi, *m_pRoot, viewProj, camera);
    }
    testsupport::AllocationWindow window;
    for (int i = 0; i < 50; ++i) {
        m_pRoot->UpdateScene();
        DrawBroadsideFrame(*m_pApi, *m_pRoot, viewProj, camera);
    }
    // Stopped before anything is printed or checked, so the report's own allocations are not
    // counted.
    const int nAllocations = window.Stop();
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
}

} // namespace
