#pragma once
// A sea scene over a sea floor, with the built game's data folders, in which
// the torpedo boat is sent at full speed at what lies ahead of it.
#include "../naval/SeaSceneFixture.h"

#include "world/ObjectPtr.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace environmenttest {

class AgroundFixture : public navaltest::SeaSceneFixture {
protected:
    // How a run went: the boat's hit points once under way and the farthest
    // it came along +z.
    struct Run {
        float fFullHP = 0.0f;
        float fFarthest = 0.0f;
    };

    void StartWithBuiltData(std::initializer_list<const char*> folders)
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        for (const char* pszFolder : folders)
            std::filesystem::copy(built / pszFolder, m_data.GameData() / pszFolder,
                                  std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        m_boat.Reset();
        SeaSceneFixture::TearDown();
    }

    // The torpedo boat from the origin at full speed ahead for the seconds
    // of game time, or until it is gone.
    Run DriveTorpedoBoatAhead(float fSeconds)
    {
        CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
        m_boat.Reset(pBoat);
        pBoat->SetSpeedOrder(CNavalObject::FullForward);
        Frames(1);
        Run run{pBoat->GetHP(), 0.0f};
        for (int i = 0; i < FramesFor(fSeconds) && m_boat.Get(); ++i) {
            Frames(1);
            run.fFarthest = std::max(run.fFarthest, pBoat->GetPosition().z);
        }
        return run;
    }
    // The boat of the last run; null once it is gone.
    CNavalObject* Boat() const { return static_cast<CNavalObject*>(m_boat.Get()); }

private:
    ObjectPtr m_boat;
};

} // namespace environmenttest
