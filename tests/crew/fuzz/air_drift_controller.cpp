// Arbitrary text as an air- and a drift-controller file: both records are
// read, then a man without a body jumps, is blown up, bails out high and
// low, is hit in the air, and drifts, swims and dies in the water. Empty
// lists, a jump index past its list and odd depths must neither divide by
// zero nor read past a list. ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "crew/CAirController.h"
#include "crew/CDriftController.h"
#include "crew/HUMAN_HIT.h"

#include <cstdint>
#include <string>

namespace {

void Run(CHumanAIController& c, int nFrames)
{
    for (int i = 0; i < nFrames; ++i) {
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime += 0.25f;
        CurrentFrame().fStep = 0.25f;
        c.Update();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        CurrentFrame().fGameTime = 1.0f;
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CAirController air;
    air.LoadFromString(text.c_str());
    (void)air.SaveToString();
    for (int32_t nIndex : {0, 1, 7, -1}) {
        air.JumpOut(float3{0.0f, 5.0f, 0.0f}, float3{0.0f, 0.0f, 1.0f}, float3{1.0f, 0.0f, 0.0f}, nIndex);
        Run(air, 3);
    }
    air.BlowUpLaunch(float3{}, float3{0.0f, 0.0f, 1.0f}, float3{0.0f, 3.0f, 0.0f}, float3{1.0f, 0.0f, 0.0f});
    Run(air, 3);
    for (float fHeight : {50.0f, 400.0f}) {
        air.StartParachuteJump(float3{0.0f, fHeight, 0.0f}, float3{0.0f, 0.0f, 1.0f}, float3{});
        Run(air, 4);
    }
    HUMAN_HIT hit;
    hit.type = 4;
    air.OnHit(&hit);
    Run(air, 3);

    CDriftController drift;
    drift.LoadFromString(text.c_str());
    (void)drift.SaveToString();
    drift.StartDrift(float4x3::Identity(), float3{});
    Run(drift, 3);
    drift.Swim(float3{1.0f, 0.0f, 0.0f});
    Run(drift, 2);
    drift.OnHit(&hit);
    Run(drift, 50);
    return 0;
}
