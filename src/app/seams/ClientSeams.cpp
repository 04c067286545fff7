/*
 * Keeps one slot for each subsystem seam, holding the registered pointer and a built-in fallback
 * object. The getters choose between the two on every call, so callers need no null test and a new
 * registration shows from the next getter call on. References fetched earlier still point at the
 * old object.
 */
#include "app/seams/ClientSeams.h"

namespace {

// Seam must be default-constructible and not abstract, since the fallback is a real object of that
// type.
template <class Seam>
struct ClientSeamSlot {
    Seam* pRegistered = nullptr;
    Seam fallback;
    Seam& Get() { return pRegistered ? *pRegistered : fallback; }
};

ClientSeamSlot<GraphicsSeam> s_seam_graphics;
ClientSeamSlot<PhysicsSeam> s_seam_physics;
ClientSeamSlot<ParticleSeam> s_seam_particles;
ClientSeamSlot<GuiSeam> s_seam_gui;
ClientSeamSlot<SoundSeam> s_seam_sound;
ClientSeamSlot<NetworkSeam> s_seam_network;
ClientSeamSlot<CameraSeam> s_seam_cameras;
ClientSeamSlot<GameServicesSeam> s_seam_services;
ClientSeamSlot<IMissionHost> s_seam_missions;

} // namespace

GraphicsSeam& ClientSeams::Graphics() { return s_seam_graphics.Get(); }
PhysicsSeam& ClientSeams::Physics() { return s_seam_physics.Get(); }
ParticleSeam& ClientSeams::Particles() { return s_seam_particles.Get(); }
// The signals are members of each GuiSeam object, so handlers connected to the fallback do not
// move to a GUI registered later.
GuiSeam& ClientSeams::Gui() { return s_seam_gui.Get(); }
// Gui() cannot tell, as it returns the fallback when nothing is registered.
bool ClientSeams::HasGui() { return s_seam_gui.pRegistered != nullptr; }
SoundSeam& ClientSeams::Sound() { return s_seam_sound.Get(); }
NetworkSeam& ClientSeams::Network() { return s_seam_network.Get(); }
CameraSeam& ClientSeams::Cameras() { return s_seam_cameras.Get(); }
GameServicesSeam& ClientSeams::Services() { return s_seam_services.Get(); }
IMissionHost& ClientSeams::Missions() { return s_seam_missions.Get(); }

void ClientSeams::SetGraphics(GraphicsSeam* pSeam) { s_seam_graphics.pRegistered = pSeam; }
void ClientSeams::SetPhysics(PhysicsSeam* pSeam) { s_seam_physics.pRegistered = pSeam; }
void ClientSeams::SetParticles(ParticleSeam* pSeam) { s_seam_particles.pRegistered = pSeam; }
void ClientSeams::SetGui(GuiSeam* pSeam) { s_seam_gui.pRegistered = pSeam; }
void ClientSeams::SetSound(SoundSeam* pSeam) { s_seam_sound.pRegistered = pSeam; }
void ClientSeams::SetNetwork(NetworkSeam* pSeam) { s_seam_network.pRegistered = pSeam; }
void ClientSeams::SetCameras(CameraSeam* pSeam) { s_seam_cameras.pRegistered = pSeam; }
void ClientSeams::SetServices(GameServicesSeam* pSeam) { s_seam_services.pRegistered = pSeam; }
void ClientSeams::SetMissions(IMissionHost* pSeam) { s_seam_missions.pRegistered = pSeam; }

// Drops the pointers without deleting the objects; the fallbacks keep their state, signal
// connections included.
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
