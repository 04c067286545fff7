/*
 * Shares one function-static signal, which takes new connections after being cleared.
 */
#include "config/ExplosionSignal.h"

ExplosionSignalType& ExplosionSignal() {
    static ExplosionSignalType s_explosionSignal;
    return s_explosionSignal;
}

void DisconnectExplosionSlots() { ExplosionSignal().clear(); }
