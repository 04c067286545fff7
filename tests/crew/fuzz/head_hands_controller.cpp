// Arbitrary text as a head- and a hands-controller file: both records are
// read, then a head without a body turns, shares turns in every direction
// and poses its eyes, and hands without a man point at nothing. Equal or
// inverted limits and odd rates must stay finite and never divide by zero.
// ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "crew/CHandsController.h"
#include "crew/CHeadController.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        CurrentFrame().fGameTime = 1.0f;
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CHeadController head;
    head.LoadFromString(text.c_str());
    (void)head.SaveToString();
    for (const float3& d : {float3{-1.0f, 0.0f, 0.0f}, float3{1.0f, 0.5f, 0.001f}, float3{0.0f, -1.0f, 0.0f}}) {
        head.ShareTurn(d, 0.05f);
        head.TurnHead(400.0f, -400.0f, 10.0f);
        head.PoseEyes();
    }
    head.LookAtPoint(float3{1.0f, 2.0f, 3.0f}, true);
    CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
    CurrentFrame().fGameTime += 0.05f;
    head.Update(0.05f);
    head.StopAim();
    head.Update(0.05f);

    CHandsController hands(nullptr);
    hands.LoadFromString(text.c_str());
    (void)hands.SaveToString();
    (void)hands.PointAt(nullptr, 1.0f);
    hands.Update(0.05f);
    return 0;
}
