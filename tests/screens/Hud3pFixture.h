#pragma once
// The in-game screen's third-person HUD over the real graphics API, with a
// GUI cursor, a tactical camera on the fixture's root, an input system whose
// mouse capture the tests set and camera keys that the tests hold.
#include "ScreenFixture.h"

#include "config/InputSystem.h"
#include "gui/Cursor.h"
#include "naval/CNavalObject.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/StaticPanel.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_Tactic.h"

#include <memory>
#include <set>
#include <vector>

namespace screenstest {

// The client's side: pause requests reach the root at once, and the
// mission's name is the test's.
class TestClientSide : public Gui::ScreensHost::Client {
public:
    void requestPause(bool pause) override
    {
        ++pauseRequests;
        if (!root)
            return;
        if (pause)
            root->Pause();
        else
            root->Resume();
    }
    StringA currentMissionName() const override { return mission; }

    CRootObject* root = nullptr;
    StringA mission = "torpedo_run";
    int pauseRequests = 0;
};

// A named, whole vessel of the type and relation in the scene (a vessel
// counts as alive while it is there); the list keeps it for the test's
// release.
template <class T = CNavalObject>
T* AddVessel(CRootObject& root, std::vector<CNavalObject*>& kept, const char* pszName, int32_t nType,
             int32_t nRelation)
{
    auto* p = new T();
    p->SetName(pszName);
    p->SetObjectType(nType);
    p->SetRelation(nRelation);
    p->SetHP(100.0f, 100.0f);
    root.AttachChild(p);
    kept.push_back(p);
    return p;
}

class Hud3pFixture : public ScreenFixture {
protected:
    // The camera commands whose keys the test holds.
    static std::set<uint32_t>& HeldCommands()
    {
        static std::set<uint32_t> s_held;
        return s_held;
    }
    static bool TestHeld(uint32_t dwCommand) { return HeldCommands().count(dwCommand) != 0; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        m_client.root = m_pRoot;
        Gui::ScreensHost::setClient(&m_client);
        HeldCommands().clear();
        Gui::Hud3p::setCommandHeldQuery(&TestHeld);
        m_input = std::make_unique<InputSystem>();
        m_cursor = Gui::Cursor::create();
        m_hud = m_screen->getContext()->m_pHud3p;
        ASSERT_TRUE(m_hud);
        m_panel = m_hud->getStaticPanel();
        m_camera = std::make_unique<CCamera>(1);
        m_camera->SetDirection(Normalize(float3(0.0f, -1.0f, 1.0f)));
        m_tactic = new CCameraPolicy_Tactic(0.0f);
        m_camera->PushPolicy(m_tactic, 0.0f);
        m_pRoot->SetCamera(m_camera.get());
    }
    void TearDown() override
    {
        m_pRoot->SetCamera(nullptr);
        m_camera.reset();
        m_panel.Reset();
        m_hud.Reset();
        m_cursor.Reset();
        m_input.reset();
        Gui::Hud3p::setCommandHeldQuery(nullptr);
        Gui::ScreensHost::setClient(nullptr);
        ScreenFixture::TearDown();
    }

    // One frame of the HUD alone, game time moving by the step.
    void HudFrame(float gameStep)
    {
        CurrentFrame().fStep = gameStep;
        CurrentFrame().fGameTime += gameStep;
        Begin();
        m_hud->render(*m_pRenderer);
        m_pRenderer->flush();
    }
    void CursorAt(float x, float y) { m_cursor->setPosition({x, y}); }
    void Hold(uint32_t dwCommand, bool held)
    {
        if (held)
            HeldCommands().insert(dwCommand);
        else
            HeldCommands().erase(dwCommand);
    }
    float2 Focus() const
    {
        const float3 f = m_tactic->m_target.mxLocal.Translation();
        return {f.x, f.z};
    }

    TestClientSide m_client;
    std::unique_ptr<InputSystem> m_input;
    RefPtr<Gui::Cursor> m_cursor;
    RefPtr<Gui::Hud3p> m_hud;
    RefPtr<Gui::StaticPanel> m_panel;
    std::unique_ptr<CCamera> m_camera;
    CCameraPolicy_Tactic* m_tactic = nullptr;
};

} // namespace screenstest
