#pragma once

class CAbstractInteractiveObject;
class CCamera;
class ISceneRoot;

// The own body of "_camera": "getCamera" and the class "Camera" with its
// getters, zoom, shake, detail switch, projection and the policy setters.
void RegisterCameraModule();

// Where "getCamera" finds its scene root (the mission manager's, handed over
// by the program); without a source it takes the root bound for the frame.
using CameraModuleRootSource = ISceneRoot* (*)();
void SetCameraModuleRootSource(CameraModuleRootSource pfnSource);

// What runs when the object a substituted lock-on follows is released (the
// program's next-actor line in the current mission); nothing without one.
using CameraNextActorAction = void (*)();
void SetCameraNextActorAction(CameraNextActorAction pfnAction);

// Centres the scene camera's tactical view on the object when that view is
// the one shown (as "focusOn" does); nothing in any other view.
void CentreTacticViewOn(CAbstractInteractiveObject& object);

// The scripts' fixed view ("setFixedPolicy"): the camera looks from the
// object's camera mount, turning at the rate (degrees a second) the player
// moves it; nothing for an object without a mount.
void PushFixedCameraPolicy(CCamera& camera, CAbstractInteractiveObject& object, float fTurnRate);
