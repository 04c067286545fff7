#pragma once
// The shared human body of the built game data on the real drawing path
// (Xvfb): a person that can be seen or not, a human mesh under it, and a
// camera drawing into a small target that is read back.
#include "crew/CHumanMesh.h"
#include "crew/IHumanMeshOwner.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "platform/gpu/Formats.h"
#include "render/API3DTexture.h"
#include "render/CAPID3D.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCamera.h"
#include "view/TargetParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace crewtest {

// A person as far as its meshes ask: whether it is seen.
class TestPerson : public CAbstract3DObject, public IHumanMeshOwner {
public:
    bool IsVisible() const override { return m_bSeen; }
    bool m_bSeen = true;
};

class HumanMeshFixture : public testsupport::Dx9ApiFixture {
protected:
    static constexpr uint32_t kSide = 64;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        m_saved = CurrentFrame();
        CurrentFrame().pRoot = nullptr;
        CurrentFrame().pEnvironment = nullptr;
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fGameTime = 10.0f;
        CurrentFrame().fStep = 0.0f;
        m_pPerson = new TestPerson();
        m_pMesh = MakeMesh("HUMANS/Meshes/body.vq", CHumanMesh::kMainBody);
        ASSERT_TRUE(m_pMesh->GetMesh());
    }
    void TearDown() override
    {
        if (m_pPerson)
            m_pPerson->Release();
        m_pCamera.reset();
        ClearSceneObjectRegistry();
        CurrentFrame() = m_saved;
        Dx9ApiFixture::TearDown();
    }

    // A mesh of a shared mesh file under the person.
    CHumanMesh* MakeMesh(const char* pszFile, int nKind)
    {
        auto* pMesh = new CHumanMesh(GetSceneObject(pszFile), nKind);
        m_pPerson->AttachChild(pMesh);
        return pMesh;
    }
    int Level(const char* pszName) const { return m_pMesh->FindLevelUpper(pszName); }
    // The subset of a name in the shared mesh, -1 when none.
    int Subset(const char* pszName) const
    {
        const CSceneObject& mesh = *m_pMesh->GetMesh();
        for (uint32_t i = 0; i < mesh.m_aSubsets.GetSize(); ++i)
            if (mesh.m_aSubsets[i].m_sName == pszName)
                return int(i);
        return -1;
    }
    // The subsets a render list holds, in no set order.
    static std::vector<uint32_t> Queued(const RenderList& list)
    {
        std::vector<uint32_t> subsets;
        for (uint32_t b = 0; b < list.GetBucketCount(); ++b)
            for (const RenderTextureGroup& group : list.GetBucket(b).m_aGroups)
                for (const QueuedDraw& draw : group.m_aDraws)
                    subsets.push_back(draw.m_dwParam2);
        std::sort(subsets.begin(), subsets.end());
        return subsets;
    }
    std::vector<uint32_t> LevelSubsets(const char* pszLevel) const
    {
        const int n = Level(pszLevel);
        if (n < 0)
            return {};
        const auto& subsets = m_pMesh->GetMesh()->m_aLevels[uint32_t(n)].m_aSubsets;
        std::vector<uint32_t> out(subsets.begin(), subsets.end());
        std::sort(out.begin(), out.end());
        return out;
    }

    CCamera& Camera()
    {
        if (!m_pCamera) {
            m_pCamera = std::make_unique<CCamera>(1);
            m_pCamera->SetDynamicCapacity(20000, 200000);
            RefPtr<API3DBaseTexture> pTarget;
            m_pApi->CreateTextureDesc(pTarget, MakeTargetParams(kSide, kSide, gpu::FMT_A8R8G8B8));
            m_pCamera->SetRenderTargets(RenderTargetSet(pTarget, true, -1));
        }
        return *m_pCamera;
    }
    void Look(const float3& vcEye, const float3& vcTarget)
    {
        Camera().SetLookAt(vcEye, vcTarget, {0.0f, 1.0f, 0.0f});
        Camera().SetOrigin({0.0f, 0.0f, 0.0f});
    }
    // The camera's turn: draws what was handed to it, reads the target back.
    std::vector<uint32_t> Draw()
    {
        CCamera& camera = Camera();
        camera.Render();
        if (camera.WantsLateCollect())
            camera.CollectRenderList();
        camera.ResetRenderList();
        API3DTexture* p = camera.GetTargets().GetTarget(0)->AsTexture();
        API3DLockedRect locked;
        std::vector<uint32_t> words(size_t(kSide) * kSide);
        if (!p || !p->LockRect(0, locked, nullptr, 0x10000000))
            return {};
        for (uint32_t y = 0; y < kSide; ++y)
            std::memcpy(&words[size_t(y) * kSide], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kSide * 4);
        p->UnlockRect(0);
        return words;
    }

    testsupport::LogCapture m_log;
    FrameValues m_saved;
    TestPerson* m_pPerson = nullptr;
    CHumanMesh* m_pMesh = nullptr;
    std::unique_ptr<CCamera> m_pCamera;
};

} // namespace crewtest
