// Any text as a scene sound's record (not-a-number, negative and huge keys,
// empty path lists): loaded, played, ticked and sent, never a crash.
#include "config/FrameValues.h"
#include "soundscene/C3DSound.h"
#include "soundscene/C3DSoundRnd.h"
#include "soundscene/CEngineSound.h"

#include <cstdint>
#include <string>

namespace {

void Exercise(C3DSound& sound)
{
    sound.Play(false);
    for (float t : {0.0f, 0.5f, 3.0f, 1.0e6f}) {
        CurrentFrame().fGameTime = t;
        (void)sound.Update(float4x3::Identity());
        sound.SendParameters();
    }
    (void)sound.GetDuration();
    sound.FadeIn(1.0f, true);
    sound.FadeOut();
    sound.Stop(-1.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CurrentFrame().fStep = 0.1f;
    C3DSound plain;
    plain.LoadFromString(text.c_str());
    Exercise(plain);
    C3DSoundRnd random;
    random.LoadFromString(text.c_str());
    random.TakeNextPath();
    (void)random.UpdatePause();
    Exercise(random);
    CEngineSound engine;
    engine.LoadFromString(text.c_str());
    (void)engine.SetIdle(true);
    engine.SetDamaged();
    engine.SlideVolumeTo(-2000);
    Exercise(engine);
    return 0;
}
