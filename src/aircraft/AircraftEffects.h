#pragma once
// What the effect components of aircraft parts share: emitters made in the
// current scene, hung on a part, and one-shot sounds picked from a list.
#include "aircraft/CAirPlane.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"

class CAbstract3DObject;
class CParticleEmitter;

namespace aircrafteffects {

// The current scene root; null without one.
CAbstract3DObject* SceneRoot();
// A new emitter of a named effect in the current scene, not started; null
// for an empty or unknown name.
CParticleEmitter* MakeEmitter(const StringA& sEffect);
// Hangs the emitter on the part's mesh at a node (the mesh itself for none),
// or on the part when it has no mesh.
void HangOnPart(CAirPlane::CPart& part, CParticleEmitter& emitter, const StringA& sLocator);
// One of the files, picked at random, played once at a point.
void PlayOneOf(const ARRAY<StringA>& files, const float3& vcAt, float fNearDistance);

} // namespace aircrafteffects
