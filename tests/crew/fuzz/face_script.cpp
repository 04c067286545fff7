// Arbitrary text as an expresser description, as an animation script and
// as a crew template's script list: each is read, written back and read
// again; the face runs its blends and blinks without a body and the
// script's run is stepped through its end and its loop without a person.
// Odd durations (negative, zero, huge) must neither divide by zero nor
// loop forever.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "crew/CAnimationScript.h"
#include "crew/CExpresser.h"
#include "crew/CSentence.h"
#include "crew/CrewTemplateRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CurrentFrame().fGameTime = 1.0f;

    CExpresser face;
    face.LoadFromString(text.c_str());
    face.LoadFromString(face.SaveToString().c_str());
    face.RestartBlink();
    auto pLine = std::make_shared<CSentence>();
    pLine->m_fDuration = face.eye_blink_max;
    pLine->m_expressions.m_keys.Add(EXPR_KEY{face.eye_blink_duration, 3});
    face.Speak(pLine, -1.0f);
    for (float t : {1.0f, 1.05f, 2.0f, 1e6f}) {
        CurrentFrame().fGameTime = t;
        face.Update();
        face.ApplySentence(*pLine, t);
    }

    CAnimationScript script;
    script.LoadFromString(text.c_str());
    CAnimationScript again;
    again.LoadFromString(script.SaveToString().c_str());
    std::unique_ptr<CAnimationScript> pRun = script.Clone();
    pRun->Start(nullptr);
    pRun->m_bLoop = size > 0 && (data[0] & 1);
    for (float t : {1.0f, 2.0f, 100.0f, 1e9f}) {
        CurrentFrame().fGameTime = t;
        pRun->Update();
    }

    CREW_MANAGER crew;
    crew.LoadFromString(text.c_str());
    CREW_MANAGER copy;
    copy = crew;
    (void)copy.FindScript("walk");
    CurrentFrame().fGameTime = -1.0f;
    return 0;
}
