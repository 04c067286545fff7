// The mesh editor's view object drawn on the real graphics API (Xvfb): the
// levels it draws, and the selected subset drawn again with "Gui/selitem",
// seen in the pixels read back.
#include "editors/CMEMainDlg.h"
#include "editors/CMEMesh.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "scene/SceneObjectRegistry.h"
#include "world/RenderList.h"

#include "platform/dialogs/Desktop.h"

#include "Dx9ApiFixture.h"
#include "DrawRecordingApi.h"
#include "ListFrameDraw.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Serves only to hand its own render list to the view object. What the picture shows is set by the
// matrix from SetUp.
class FrontCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    RenderList* GetRenderList() override { return &list; }
    float3 GetEyePosition() const override { return {0.0f, 0.5f, 10.0f}; }

    RenderList list;
};

// Meshes enter through the dialog, as in use, and the view object it makes for them is drawn
// directly. Each frame is judged twice: by the primitive counts the recorder kept and by the
// pixels read back.
class MeshEditorDrawTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // Later steps need the graphics API, so a fatal failure in the base must end this SetUp
        // too.
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        CurrentFrame().Unbind();
        dialogs::Desktop::Instance().Reset();
        // x and y across and up at 0.4 per metre, looking down -z.
        float4x4 viewProj;
        viewProj.m[0][0] = 0.4f;
        viewProj.m[1][1] = 0.4f;
        // Depth becomes 0.5 - 0.1 * z: z = 5 lands on 0 and z = -5 on 1, so a larger z is nearer.
        // Across, 0.4 per metre puts the edge of the picture at 2.5 metres.
        viewProj.m[2][2] = -0.1f;
        viewProj.m[3][2] = 0.5f;
        viewProj.m[3][3] = 1.0f;
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
        const char* bin = std::getenv("KORVANE_BIN");
        const fs::path sample = fs::path(bin ? bin : ".") / "gamedata" / "OBJECTS" / "editor";
        // The texture goes along with the mesh into the temporary folder, so the test works on
        // copies.
        for (const char* name : {"sample.vq", "crate.dds"})
            fs::copy_file(sample / name, m_dir.path() / name);
        ASSERT_TRUE(m_dlg.Create(nullptr));
        m_dlg.AddMesh((m_dir.path() / "sample.vq").string().c_str());
        // AddMesh's outcome is read from the count, which must be checked before View() takes mesh
        // 0.
        ASSERT_EQ(m_dlg.GetMeshCount(), 1u);
    }
    void TearDown() override
    {
        // The dialog is a member and is destroyed only after TearDown, so its meshes are removed
        // here, before the base class ends its part.
        while (m_dlg.GetMeshCount() > 0)
            m_dlg.RemoveMesh(0);
        ClearSceneObjectRegistry();
        CurrentFrame().Unbind();
        dialogs::Desktop::Instance().Reset();
        Dx9ApiFixture::TearDown();
    }
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        auto pApi = std::make_unique<testsupport::DrawRecordingApi>(pSettings);
        // The caller takes ownership of the object. This plain pointer only lets the tests read
        // the counts, and is valid as long as the API lives.
        m_pRecorder = pApi.get();
        return pApi;
    }

    CMEMesh& View() { return *m_dlg.Mesh(0).View(); }
    dxut::BmpImage DrawFrame()
    {
        // A new camera for each frame brings an empty list, so nothing from an earlier frame is
        // drawn again.
        FrontCamera camera;
        View().Update(float4x3::Identity());
        View().AddToRenderCycle(camera, 1, -1);
        // Cleared just before drawing, so the counts belong to this frame alone.
        m_pRecorder->primitives.clear();
        return testsupport::DrawListOverBlack(*m_pApi, camera, camera.list);
    }
    // Pixels over the box's front that lean to magenta: red and blue well
    // above green.
    static int MagentaPixels(const dxut::BmpImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint32_t c = image.PixelRgb(x, y);
                const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
                // The comparison adds 1 or 0. With green at 100, red and blue must both pass 160:
                // (200, 100, 200) counts and (150, 100, 200) does not.
                n += r > g + 60 && b > g + 60;
            }
        return n;
    }

    testsupport::TempDir m_dir;
    CMEMainDlg m_dlg;
    testsupport::DrawRecordingApi* m_pRecorder = nullptr;
};

TEST_F(MeshEditorDrawTest, AnEmptyLevelListDrawsTheFirstLevelAndChosenLevelsReplaceIt)
{
    DrawFrame();
    // One entry per draw call: a box has six faces of two triangles, hence 12.
    EXPECT_EQ(m_pRecorder->primitives, (std::vector<uint32_t>{12, 12, 12})) << "MAIN's three boxes";
    XMesh& mesh = *m_dlg.Mesh(0).pMesh;
    // Selecting the level in the tree is what passes it to the view object; the test does not set
    // it there directly.
    m_dlg.Tree().SelectItem(m_dlg.Tree().FindItem(&mesh.m_aLevels[1]));
    DrawFrame();
    EXPECT_EQ(m_pRecorder->primitives, (std::vector<uint32_t>{12})) << "LOW alone";
}

TEST_F(MeshEditorDrawTest, TheSelectedSubsetIsDrawnAgainInTheHighlight)
{
    const dxut::BmpImage plain = DrawFrame();
    // No magenta without a selection, so the pixels found later must come from the highlight.
    EXPECT_EQ(MagentaPixels(plain), 0);
    XMesh& mesh = *m_dlg.Mesh(0).pMesh;
    m_dlg.Tree().SelectItem(m_dlg.Tree().FindItem(&mesh.m_aLevels[0].m_aSubsets[0]));
    ASSERT_EQ(View().GetSelectedSubsets().GetSize(), 1u);
    const dxut::BmpImage selected = DrawFrame();
    // The highlight adds a fourth draw and does not replace the subset's own.
    EXPECT_EQ(m_pRecorder->primitives.size(), 4u) << "the three subsets and the highlight";
    EXPECT_GT(MagentaPixels(selected), 100) << "the box's face shows the highlight";
}

} // namespace
