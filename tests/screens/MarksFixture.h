#pragma once
// The in-game screen with a camera over the sea: the eye 10 m up, looking
// north along +z, and objects of the scene to mark placed around it. The
// marks are drawn on the real graphics API and read back.
#include "ScreenFixture.h"

#include "screens/Hud.h"
#include "view/CCamera.h"
#include "world/CAbstractInteractiveObject.h"

#include <memory>
#include <vector>

namespace screenstest {

// An object with a hull of a given height.
class MarkedObject : public CAbstractInteractiveObject {
public:
    explicit MarkedObject(float fHeight) { m_vcPhysBounds = AABB({-2.0f, 0.0f, -2.0f}, {2.0f, fHeight, 2.0f}); }
};

class MarksFixture : public ScreenFixture {
protected:
    static constexpr float kFov = 1.0f;
    static constexpr float kAspect = 4.0f / 3.0f;
    static constexpr float3 kEye{0.0f, 10.0f, 0.0f};

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        m_camera = std::make_unique<CCamera>(1);
        m_camera->SetProjection(kFov, kAspect, 1.0f, 20000.0f);
        m_camera->SetLookAt(kEye, kEye + float3{0.0f, 0.0f, 100.0f}, {0.0f, 1.0f, 0.0f});
        CurrentFrame().vcOrigin = float3{0.0f, 0.0f, 0.0f};
        m_camera->SetOrigin(CurrentFrame().vcOrigin);
        CurrentFrame().pCamera = m_camera.get();
        Context().m_nMode = Gui::Hud::kThirdPerson;
    }
    void TearDown() override
    {
        CurrentFrame().pCamera = nullptr;
        for (CAbstractInteractiveObject* pObject : m_objects)
            pObject->Release();
        m_objects.clear();
        ScreenFixture::TearDown();
        m_camera.reset();
    }

    Gui::Hud& Context() const { return *m_screen->getContext(); }
    // The camera's right: the look direction crossed with up.
    float3 Right() const { return Normalize(Cross(m_camera->GetLookVector(), m_camera->GetUpVector())); }

    MarkedObject* Place(const float3& vcPosition, int32_t nRelation = 1, float fHeight = 8.0f)
    {
        auto* pObject = new MarkedObject(fHeight);
        pObject->SetPosition(vcPosition);
        pObject->SetRelation(nRelation);
        m_objects.push_back(pObject);
        return pObject;
    }
    // Forgets an object the test released itself.
    void Forget(CAbstractInteractiveObject* pObject) { std::erase(m_objects, pObject); }

    // The colour at a point of the screen (GUI units).
    static uint32_t At(const dxut::BmpImage& shown, float2 point)
    {
        return shown.PixelRgb(int(point.x * float(shown.width) / 100.0f), int(point.y * float(shown.height) / 100.0f)) &
               0xFFFFFF;
    }

    std::unique_ptr<CCamera> m_camera;
    std::vector<CAbstractInteractiveObject*> m_objects;
};

} // namespace screenstest
