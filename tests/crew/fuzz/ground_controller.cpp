// Arbitrary text as a ground-controller file: the record is read, and the
// controller dies both ways, waits, idles and walks a route of a climb, a
// hatch and a jump; empty lists and zero speeds must neither divide by zero
// nor read past a list. ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "crew/CGroundController.h"
#include "crew/CRoute.h"
#include "crew/HUMAN_HIT.h"

#include <cstdint>
#include <string>

namespace {

ROUTE_POINT Point(const char* pszAction, const float3& vcAt)
{
    ROUTE_POINT point;
    point.name = "hatch_1";
    point.action = pszAction;
    point.position = vcAt;
    return point;
}

void Run(CGroundController& g, int nFrames)
{
    for (int i = 0; i < nFrames; ++i) {
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime += 0.25f;
        g.Update();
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
    CGroundController g;
    g.LoadFromString(text.c_str());
    (void)g.SaveToString();
    g.SetActive(1);
    g.Die(0);
    Run(g, 2);
    g.SetActive(1);
    g.Die(1);
    g.Wait(0.5f);
    g.Idle(1, 0.25f);
    Run(g, 3);
    CRoute* pRoute = new CRoute(nullptr, "fuzz");
    pRoute->SetAutoDelete(true);
    pRoute->AddHolder();
    for (const char* pszAction : {"", "$LADDER_UP", "", "$HATCH", "$DOOR", "$JUMP"})
        pRoute->Points().push_back(Point(pszAction, float3{0.0f, 2.0f, 1.0f}));
    g.SetRoute(pRoute);
    pRoute->Release();
    Run(g, 12);
    HUMAN_HIT hit;
    hit.type = 2;
    g.OnHit(&hit);
    Run(g, 8);
    return 0;
}
