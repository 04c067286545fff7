/*
 * Runs physics, particles, drawing, the GUI step and the logic steps strictly one after another;
 * without a scene root the whole frame is skipped.
 */
#include "app/Multithreading/SingleThreadedFrameScheduler.h"

#include "app/GameClient.h"
#include "app/seams/ClientSeams.h"
#include "config/ISceneRoot.h"

namespace MultithreadingFramework {

void SingleThreadedFrameScheduler::Tick() {
    ISceneRoot* pRoot = BindLastRoot();
    if (!pRoot)
        return;
    CGameClient& client = *m_pClient;
    // Pausing stops only the physics step here; drawing, GUI and logic steps still run.
    if (!pRoot->Clock().bPaused)
        ClientSeams::Physics().Step();
    if (!client.IsNotDrawn()) {
        ParticleSeam& particles = ClientSeams::Particles();
        if (particles.IsEnabled())
            particles.PreStep();
        particles.Update();
        pRoot->ApplyLights();
        particles.PrepareCameras(client.GetCameras());
        client.CollectCameras();
        client.RenderCameras();
    }
    client.StepGui();
    RunLogicSteps();
}

} // namespace MultithreadingFramework
