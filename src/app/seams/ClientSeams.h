#pragma once
#include "app/seams/CameraSeam.h"
#include "app/seams/GameServicesSeam.h"
#include "app/seams/GraphicsSeam.h"
#include "app/seams/GuiSeam.h"
#include "app/seams/IMissionHost.h"
#include "app/seams/NetworkSeam.h"
#include "app/seams/ParticleSeam.h"
#include "app/seams/PhysicsSeam.h"
#include "app/seams/SoundSeam.h"

// Where the client reaches the subsystems above and beside it. Each getter
// returns the registered implementation, or a base object that does nothing.
// Registration does not pass ownership; the start-up wires these before the
// game client is created and clears them after it is gone.
class ClientSeams {
public:
    static GraphicsSeam& Graphics();
    static PhysicsSeam& Physics();
    static ParticleSeam& Particles();
    static GuiSeam& Gui();
    static SoundSeam& Sound();
    static NetworkSeam& Network();
    static CameraSeam& Cameras();
    static GameServicesSeam& Services();
    static IMissionHost& Missions();
    // Whether a GUI is registered (without one, input goes to the mission).
    static bool HasGui();

    static void SetGraphics(GraphicsSeam* pSeam);
    static void SetPhysics(PhysicsSeam* pSeam);
    static void SetParticles(ParticleSeam* pSeam);
    static void SetGui(GuiSeam* pSeam);
    static void SetSound(SoundSeam* pSeam);
    static void SetNetwork(NetworkSeam* pSeam);
    static void SetCameras(CameraSeam* pSeam);
    static void SetServices(GameServicesSeam* pSeam);
    static void SetMissions(IMissionHost* pSeam);
    // Back to the do-nothing defaults.
    static void ResetAll();
};
