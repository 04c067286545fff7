/*
 * Keeps the count of living speech sounds, raised at construction and lowered at destruction.
 */
#include "soundscene/CSpeechSound.h"

std::atomic<int> CSpeechSound::s_nLive{0};

CSpeechSound::CSpeechSound(bool bGlobalVoice) : C3DSound(bGlobalVoice) { ++s_nLive; }

CSpeechSound::~CSpeechSound() { --s_nLive; }
