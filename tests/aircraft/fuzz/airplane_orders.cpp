// Reads arbitrary bytes as a script's orders to an aircraft and as the
// snapshots a network copy of it receives: raw float patterns (NaN,
// infinities, negative and huge values), long waypoint lists, orders in
// any order between pilot steps. Both poses must stay numbers; ASan and
// UBSan catch the rest.
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Gives both aircraft a main part, a manual and the course precision values, so each run starts
// from the same ordinary aircraft and the input shapes the orders alone.
constexpr const char* kDescription =
    "<root><name>plane</name><initial_hp val=\"100\"/>"
    "<part_main><clsid>CPart</clsid><name>body</name></part_main>"
    "<cruise_manual><clsid>SPlaneManual</clsid><speed val=\"60\"/><min_height val=\"50\"/>"
    "<max_height val=\"900\"/><cruise_height val=\"300\"/><max_roll val=\"1\"/></cruise_manual>"
    "<plane_characteristics><go_to_finish_line_length val=\"200\"/>"
    "<set_course_dir_precision val=\"0.05\"/><set_course_perpendicular_precision val=\"20\"/>"
    "</plane_characteristics></root>";

// Hands out the input from front to back without owning it. Past the end Byte gives 0, so an order
// cut short still gets all its arguments, the missing ones as zeros.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    bool Empty() const { return m_n == 0; }
    uint8_t Byte()
    {
        if (m_n == 0)
            return 0;
        --m_n;
        return *m_p++;
    }
    float Float()
    {
        // Braced initialisers run left to right, so the four bytes keep their input order.
        uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
        float f;
        // Copies the bit pattern as it stands, which lets NaN and infinities through. On a
        // little-endian machine 00 00 80 3F becomes 1.0.
        std::memcpy(&f, b, sizeof f);
        return f;
    }
    float3 Vector() { return {Float(), Float(), Float()}; }

private:
    const uint8_t* m_p;
    size_t m_n;
};

CAirPlane* Made(CRootObject& root, float fHeight)
{
    auto* pAirPlane = new CAirPlane();
    XmlDocument doc;
    doc.ParseText(kDescription);
    pAirPlane->LoadXml(doc);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, fHeight, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    root.AttachChild(pAirPlane);
    return pAirPlane;
}

// An aircraft the scene has already removed passes. A bad row aborts, which the fuzzer records as
// a crash together with its input.
void ExpectFinitePose(const ObjectPtr& kept)
{
    if (auto* p = dynamic_cast<CAirPlane*>(kept.Get())) {
        const float4x3& mx = p->GetLocalMatrix();
        for (int r = 0; r < 4; ++r)
            if (!IsValidFloat3(mx.Row(r)))
                std::abort();
    }
}

// The first byte modulo 20 picks the order. 18 and 19 have no case of their own and fall to the
// pilot steps, so byte 38 (38 % 20 = 18) runs steps.
void Order(CAirPlane& plane, CAirPlane& copy, CAbstractInteractiveObject& buoy, Reader& in)
{
    switch (in.Byte() % 20) {
    case 0:
        plane.GoTo(in.Vector(), in.Vector());
        break;
    case 1:
        plane.GoToPoint({in.Float(), in.Float()}, in.Float(), in.Float(), in.Float(), in.Float(), in.Float(),
                        in.Float());
        break;
    case 2:
        plane.Patrol(in.Vector());
        break;
    case 3:
        plane.PatrolPoints(in.Byte() & 1);
        break;
    case 4:
        // Up to 255 waypoints. Odd n reads a point from the input and even n computes one, for
        // example n = 2 gives (194, 300, -106), so a long list needs only about half its points
        // from the input.
        for (int n = in.Byte(); n > 0; --n)
            plane.AddWaypoint(n % 2 ? in.Vector() : float3{float(n) * 97.0f, 300.0f, float(n) * -53.0f});
        break;
    case 5:
        plane.Lift(in.Float(), in.Float(), in.Float());
        break;
    case 6:
        plane.Forward(in.Float(), in.Float(), in.Float(), in.Float(), in.Float());
        break;
    case 7:
        plane.TurnTo({in.Float(), in.Float()}, in.Float(), in.Float(), in.Float(), in.Float());
        break;
    case 8:
        plane.SetCourse(in.Vector(), in.Vector());
        break;
    case 9:
        plane.SetSpeed(in.Float());
        break;
    case 10:
        plane.StartCourseFire(in.Float());
        // The byte is promoted to int before the subtraction, so the mode ranges from -100 to 155.
        plane.SetHitMode(in.Byte() - 100);
        break;
    case 11:
        plane.WaterLanding(in.Vector(), in.Vector());
        break;
    case 12:
        plane.SitOnWater();
        break;
    case 13:
        plane.BombAttack(in.Byte() & 1 ? &buoy : nullptr);
        plane.Attack(&buoy);
        break;
    case 14: {
        SAirSnapshot s{in.Vector(), in.Vector(), in.Vector(), in.Vector(), in.Vector(), in.Vector(), in.Float()};
        if (copy.StoreSnapshot(s))
            copy.ApplySnapshot();
        break;
    }
    case 15: {
        // Unlike the raw snapshot above, this one carries the plane's own state and only the
        // interval is arbitrary.
        SAirSnapshot s = plane.CollectSendState();
        s.fInterval = in.Float();
        if (copy.StoreSnapshot(s))
            copy.ApplySnapshot();
        break;
    }
    case 16:
        plane.OrderAwaiting();
        break;
    case 17:
        plane.SetAirPortLandingMode(in.Byte() & 1);
        break;
    default: {
        // Steps of the pilot and the controller, as the physics step runs them.
        const int nSteps = 1 + in.Byte() % 8;
        // Runs one to eight steps with no scene update between them. After a step returns true the
        // plane is set falling and the remaining steps still run on it.
        for (int i = 0; i < nSteps; ++i)
            if (plane.ApplyFlight(1.0f / 30.0f))
                plane.SetFlightStateFalling();
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    CurrentFrame().bInLogic = true;
    CurrentFrame().fStep = 1.0f / 30.0f;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    CAirPlane* pPlane = Made(*pRoot, 300.0f);
    CAirPlane* pCopy = Made(*pRoot, 300.0f);
    pCopy->SetDamageLocked(true);
    pPlane->SetNetServer(true);
    auto* pBuoy = new CAbstractInteractiveObject();
    pRoot->AttachChild(pBuoy);
    // A scene update may remove either aircraft, so these handles tell whether the plain pointers
    // can still be used.
    const ObjectPtr keptPlane(pPlane), keptCopy(pCopy);
    Reader in(data, size);
    // The limit of 64 orders bounds the time one input can take, however long it is.
    for (int nOrder = 0; nOrder < 64 && !in.Empty(); ++nOrder) {
        Order(*pPlane, *pCopy, *pBuoy, in);
        CurrentFrame().fRealTime += 1.0f / 30.0f;
        pRoot->AdvanceClock();
        pRoot->UpdateScene();
        ExpectFinitePose(keptPlane);
        ExpectFinitePose(keptCopy);
        // Order dereferences both plain pointers, so the loop must end as soon as one aircraft is
        // gone.
        if (!keptPlane.Get() || !keptCopy.Get())
            break;
    }
    pRoot->Release();
    return 0;
}
