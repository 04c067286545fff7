// The sea in the frame: collected for the scene root's current camera, its
// surface is finished and queued on that camera right before it draws.
#include "EnvironmentFixture.h"

#include "config/StartParameters.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include "../water/WaterTestCamera.h"

namespace {

using environmenttest::EnvironmentGl;

// A main camera with a render list of its own.
class ListCamera : public watertest::TestCamera {
public:
    ListCamera() : TestCamera({0, 10, -50}, {0, 0, 100}) {}
    RenderList* GetRenderList() override { return &m_list; }

    // The draws queued by an object.
    int DrawsOf(const CAbstract3DObject* pObject) {
        int n = 0;
        for (uint32_t i = 0; i < m_list.GetBucketCount(); ++i)
            for (const RenderTextureGroup& group : m_list.GetBucket(i).m_aGroups)
                for (const QueuedDraw& draw : group.m_aDraws)
                    n += draw.m_pObject == pObject;
        return n;
    }

    RenderList m_list;
};

// The first water surface, as the shipped start.ini forces it: this device
// could draw the projected-grid sea.
struct FirstSeaForced {
    FirstSeaForced()
    {
        LoadStartParameters(params);
        params.force_water_mode = 1;
    }
    ~FirstSeaForced() { ResetStartParameters(); }
    INITIAL_PARAMS params;
};

TEST_F(EnvironmentGl, TheSeaIsQueuedOnTheRootsCurrentCameraRightBeforeItDraws)
{
    FirstSeaForced forced;
    auto pEnvironment = Load("Ocean.xml");
    CWaterObject* pSea = pEnvironment->GetSea();
    ASSERT_TRUE(pSea->IsInitializedFlag());
    ASSERT_EQ(pSea->m_dwWaterMode, 1u);
    auto* pSurface = dynamic_cast<CAbstract3DObject*>(pSea->GetSurface(1));
    ASSERT_NE(pSurface, nullptr);
    auto* pRoot = new CRootObject();
    pEnvironment->SetRootObject(pRoot);
    ListCamera current, other;
    pRoot->SetCamera(&current);
    CurrentFrame().Bind(*pRoot);
    for (ICamera* pCamera : {static_cast<ICamera*>(&current), static_cast<ICamera*>(&other)})
        pEnvironment->AddToRenderCycle(*pCamera, 0, -1);
    EXPECT_EQ(current.DrawsOf(pSurface), 0) << "nothing is queued before the camera draws";
    pRoot->BeginRender(other);
    pRoot->EndRender();
    EXPECT_EQ(other.DrawsOf(pSurface), 0) << "only the current camera's frame was started";
    pRoot->BeginRender(current);
    pRoot->EndRender();
    EXPECT_GT(current.DrawsOf(pSurface), 0);

    // An environment that left the root hears no more of its cameras.
    current.m_list.Reset();
    pEnvironment->SetRootObject(nullptr);
    pEnvironment->AddToRenderCycle(current, 0, -1);
    pRoot->BeginRender(current);
    pRoot->EndRender();
    EXPECT_EQ(current.DrawsOf(pSurface), 0);
    pSea->WaitForSurface(current);
    current.m_list.Reset();

    CurrentFrame().Unbind();
    pRoot->SetCamera(nullptr);
    pRoot->Release();
}

} // namespace
