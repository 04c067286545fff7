/*
 * Keeps the registered reader in one atomic pointer, so threads can swap and read it.
 */
#include "sound/VideoSoundTracks.h"

#include <atomic>

namespace {
std::atomic<IVideoSoundTracks*> g_pVideoSoundTracks{nullptr};
} // namespace

void SetVideoSoundTracks(IVideoSoundTracks* pTracks) { g_pVideoSoundTracks.store(pTracks); }

IVideoSoundTracks* GetVideoSoundTracks() { return g_pVideoSoundTracks.load(); }
