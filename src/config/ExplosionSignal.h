#pragma once
#include "core/Vector.h"

#include <sigc++/signal.h>

// What an explosion tells its listeners (cameras shake by it).
struct ExplosionEvent {
    float3 vcPosition;
    float fEnergy = 0.0f;
    float fRadius = 0.0f;
    // Reaches listeners however far they are within their own range.
    bool bUnconditional = false;
};

using ExplosionSignalType = sigc::signal<void(const ExplosionEvent&)>;

// The process-wide explosion signal: every exploding object emits it. It
// lives from the first use to process exit; the end of a mission empties it.
ExplosionSignalType& ExplosionSignal();
// Disconnects every slot (a running mission is being destroyed).
void DisconnectExplosionSlots();
