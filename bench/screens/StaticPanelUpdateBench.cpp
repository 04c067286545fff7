// The static panel's refresh as the third-person HUD runs it every frame,
// with the most units a group holds (16) selected, each vessel behind a real
// naval AI with a gun in its attack rows: once with one vessel's speed
// changing every frame (the totals and labels rewrite their text), against
// the same panel over the same selection with nothing changed since the last
// frame. Read the pair as a ratio: the rest is the work a change causes.
// Measured (Release, machine at load about 10): 8.2 us against 7.8 us,
// about 1.06x.
#include "ai/CAttackControl.h"
#include "ai/CNavalAI.h"
#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kSelected = Gui::GroupManager::kMaxUnits;

struct PanelAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

// The in-game screen current, as the program's framework has it in a mission.
struct PanelScreen : Gui::ScreensHost::Framework {
    Gui::IngameScreen* ingameScreen() const override { return screen; }
    bool isIngameScreenCurrent() const override { return true; }
    Gui::IngameScreen* screen = nullptr;
};

// A vessel whose speed over the water the benchmark sets.
class PanelBenchVessel : public CNavalObject {
public:
    void SetVelocity(const float3& v) { m_velocity = v; }
};

struct PanelScene {
    PanelScene()
    {
        NavalServices::Register(&services);
        pRoot = new CRootObject();
        CurrentFrame().Bind(*pRoot);
        pRoot->Resume();
        CurrentFrame().bInLogic = true;
        screen = Gui::IngameScreen::create();
        host.screen = screen.Get();
        Gui::ScreensHost::setFramework(&host);
        panel = screen->getContext()->m_pHud3p->getStaticPanel();
        Gui::GroupManager& manager = panel->m_pGroupsPanel->manager();
        Gui::GroupManager::Units units;
        for (size_t i = 0; i < kSelected; ++i) {
            auto* p = new PanelBenchVessel();
            p->SetName(("unit " + std::to_string(i)).c_str());
            p->SetObjectType(9);
            p->SetRelation(RELATION_FRIEND);
            p->SetHP(100.0f, 100.0f);
            p->SetVelocity({0.0f, 0.0f, 4.0f + float(i % 3)});
            pRoot->AttachChild(p);
            auto* pGun = new CWeaponObject(WorldTypeIds::kLightGun);
            pGun->AddClip()->ammo_count = 50;
            Gui::GroupManager::aiOf(p)->GetAttackControl()->AddWeapon(pGun, NAI::AttackLightGun);
            weapons.push_back(pGun);
            vessels.push_back(p);
            units.push_back(p);
        }
        manager.setUnits(units);
        manager.selectRequested(units);
        panel->update();
    }

    PanelAIServices services;
    PanelScreen host;
    RefPtr<Gui::IngameScreen> screen;
    RefPtr<Gui::StaticPanel> panel;
    CRootObject* pRoot = nullptr;
    std::vector<PanelBenchVessel*> vessels;
    std::vector<CWeaponObject*> weapons;
};

PanelScene& ThePanelScene()
{
    static auto* s_pScene = new PanelScene();
    return *s_pScene;
}

void BM_StaticPanelUpdateSixteenSelectedChanging(benchmark::State& state)
{
    PanelScene& scene = ThePanelScene();
    float fSpeed = 4.0f;
    for (auto _ : state) {
        // One vessel speeds up a little every frame: the speed total moves.
        fSpeed = fSpeed > 20.0f ? 4.0f : fSpeed + 0.5f;
        scene.vessels.front()->SetVelocity({0.0f, 0.0f, fSpeed});
        scene.panel->update();
    }
    state.counters["selected"] = double(scene.panel->m_pGroupsPanel->manager().getSelection().size());
}
BENCHMARK(BM_StaticPanelUpdateSixteenSelectedChanging);

void BM_StaticPanelUpdateSixteenSelectedUnchanged(benchmark::State& state)
{
    PanelScene& scene = ThePanelScene();
    scene.vessels.front()->SetVelocity({0.0f, 0.0f, 4.0f});
    scene.panel->update();
    for (auto _ : state)
        scene.panel->update();
    state.counters["selected"] = double(scene.panel->m_pGroupsPanel->manager().getSelection().size());
}
BENCHMARK(BM_StaticPanelUpdateSixteenSelectedUnchanged);

} // namespace
