#pragma once

// The own body of "_sound": sounds in the scene and flat ones, speech,
// music, interface clicks, the engine's volume and pitch channels and its
// listeners, the script classes "SoundObject" and "SpeechSound", and the
// enumeration "SoundSample" (SoundEngineDetails::SOUND_SAMPLE, sound/SoundSample.h).
// Bindings in other modules that take or give an interface sound use that
// engine type as it is: its script type is the one registered here.
void RegisterSoundModule();
