#include "app/seams/ClientSeams.h"

namespace {

template <class Seam>
struct Slot {
    Seam* pRegistered = nullptr;
    Seam fallback;
    Seam& Get() { return pRegistered ? *pRegistered : fallback; }
};

Slot<GraphicsSeam> s_graphics;
Slot<PhysicsSeam> s_physics;
Slot<ParticleSeam> s_particles;
Slot<GuiSeam> s_gui;
Slot<SoundSeam> s_sound;
Slot<NetworkSeam> s_network;
Slot<CameraSeam> s_cameras;
Slot<GameServicesSeam> s_services;
Slot<IMissionHost> s_missions;

} // namespace

GraphicsSeam& ClientSeams::Graphics() { return s_graphics.Get(); }
PhysicsSeam& ClientSeams::Physics() { return s_physics.Get(); }
ParticleSeam& ClientSeams::Particles() { return s_particles.Get(); }
GuiSeam& ClientSeams::Gui() { return s_gui.Get(); }
SoundSeam& ClientSeams::Sound() { return s_sound.Get(); }
NetworkSeam& ClientSeams::Network() { return s_network.Get(); }
CameraSeam& ClientSeams::Cameras() { return s_cameras.Get(); }
GameServicesSeam& ClientSeams::Services() { return s_services.Get(); }
IMissionHost& ClientSeams::Missions() { return s_missions.Get(); }

void ClientSeams::SetGraphics(GraphicsSeam* pSeam) { s_graphics.pRegistered = pSeam; }
void ClientSeams::SetPhysics(PhysicsSeam* pSeam) { s_physics.pRegistered = pSeam; }
void ClientSeams::SetParticles(ParticleSeam* pSeam) { s_particles.pRegistered = pSeam; }
void ClientSeams::SetGui(GuiSeam* pSeam) { s_gui.pRegistered = pSeam; }
void ClientSeams::SetSound(SoundSeam* pSeam) { s_sound.pRegistered = pSeam; }
void ClientSeams::SetNetwork(NetworkSeam* pSeam) { s_network.pRegistered = pSeam; }
void ClientSeams::SetCameras(CameraSeam* pSeam) { s_cameras.pRegistered = pSeam; }
void ClientSeams::SetServices(GameServicesSeam* pSeam) { s_services.pRegistered = pSeam; }
void ClientSeams::SetMissions(IMissionHost* pSeam) { s_missions.pRegistered = pSeam; }

void ClientSeams::ResetAll() {
    SetGraphics(nullptr);
    SetPhysics(nullptr);
    SetParticles(nullptr);
    SetGui(nullptr);
    SetSound(nullptr);
    SetNetwork(nullptr);
    SetCameras(nullptr);
    SetServices(nullptr);
    SetMissions(nullptr);
}
