// The aircraft's orders with optional numbers: each registered once for
// every length of its argument list from its shortest form on, the omitted
// arguments taking their defaults (numbers 0, flags False, modes 0, the
// final whole number 1).
#include "script/AirModule.h"

#include "aircraft/CAirPlane.h"
#include "script/AirPilotOrders.h"
#include "script/ScriptArguments.h"
#include "world/WorldObjectRegistry.h"

#include <boost/mpl/vector.hpp>
#include <boost/python.hpp>

#include <string>
#include <tuple>
#include <utility>

namespace bp = boost::python;

namespace airforms {

using Target = CAbstractInteractiveObject*;

const char* OrderName(AirPilotOrder::Kind eKind)
{
    switch (eKind) {
    case AirPilotOrder::FastTorpedoAttackAt:
    case AirPilotOrder::FastTorpedoAttack: return "fastTorpedoAttack";
    case AirPilotOrder::TopMastBombingTarget:
    case AirPilotOrder::TopMastBombingPoint: return "topMastBombing";
    case AirPilotOrder::Lift: return "lift";
    case AirPilotOrder::Barrel: return "barrel";
    case AirPilotOrder::Forward: return "forward";
    case AirPilotOrder::TurnTo: return "turnTo";
    case AirPilotOrder::GoToPoint: return "goTo";
    }
    return "order";
}

// Every number of an order must mean something to the pilot: its points lie
// in the world and its other numbers are finite (NaN would fly the aircraft
// into the physics' bounds for good). A refused order raises in the script.
void RequireSaneOrder(const AirPilotOrder& order)
{
    const char* pszCall = OrderName(order.eKind);
    RequireWorldPoint(order.vcPoint, pszCall, "point");
    RequireWorldPoint(float3(order.vcSeaPoint.x, 0.0f, order.vcSeaPoint.y), pszCall, "point");
    const std::string sNumber = std::string(pszCall) + ": number";
    for (const float f : order.x)
        RequireFiniteArgument(f, sNumber.c_str());
    RequireFiniteArgument(order.fLast, sNumber.c_str());
}

// A dead aircraft takes no orders.
void Hand(CAirPlane& airPlane, const AirPilotOrder& order)
{
    RequireSaneOrder(order);
    if (!airPlane.IsDead())
        AirPilotOrders::Get().Give(airPlane, order);
}

AirPilotOrder Order(AirPilotOrder::Kind eKind)
{
    AirPilotOrder order;
    order.eKind = eKind;
    return order;
}

// Copies the tuple's numbers from the index on into the order's numbers.
template <size_t kFirst, class Tuple, size_t... I>
void CopyNumbers(AirPilotOrder& order, const Tuple& values, std::index_sequence<I...>)
{
    ((order.x[I] = std::get<kFirst + I>(values)), ...);
}
template <size_t kFirst, size_t kCount, class Tuple>
void CopyNumbers(AirPilotOrder& order, const Tuple& values)
{
    CopyNumbers<kFirst>(order, values, std::make_index_sequence<kCount>());
}

// Each form: its whole argument list, the count its shortest form takes, the
// defaults, and the order it gives.
struct FastTorpedoAttackAt {
    using Values = std::tuple<float3, float, float, float, float>;
    static constexpr size_t kShortest = 1;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::FastTorpedoAttackAt);
        o.vcPoint = std::get<0>(v);
        CopyNumbers<1, 4>(o, v);
        Hand(a, o);
    }
};

// Only at a vessel; None and every other kind are ignored.
struct FastTorpedoAttack {
    using Values = std::tuple<Target, bool, float, float, float, float>;
    static constexpr size_t kShortest = 1;
    static void Give(CAirPlane& a, const Values& v)
    {
        Target pTarget = std::get<0>(v);
        if (!pTarget || pTarget->GetTypeId() != WorldTypeIds::kNaval)
            return;
        AirPilotOrder o = Order(AirPilotOrder::FastTorpedoAttack);
        o.pTarget = pTarget;
        o.bFlag = std::get<1>(v);
        CopyNumbers<2, 4>(o, v);
        Hand(a, o);
    }
};

// The sixth number is taken and not passed on; the pilot always drops its
// maneuvers first.
struct TopMastBombingTarget {
    using Values = std::tuple<Target, int, bool, float, float, float, float, float, float, float, float, float, int>;
    static constexpr size_t kShortest = 1;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::TopMastBombingTarget);
        o.pTarget = std::get<0>(v);
        o.nMode = std::get<1>(v);
        o.bFlag = std::get<2>(v);
        o.x = {std::get<3>(v), std::get<4>(v), std::get<5>(v), std::get<6>(v), std::get<7>(v),
               std::get<9>(v), std::get<10>(v), std::get<11>(v), 0.0f};
        o.fLast = static_cast<float>(std::get<12>(v));
        Hand(a, o);
    }
};

struct TopMastBombingPoint {
    using Values = std::tuple<float3, int, bool, float, float, float, float, float, float, float, float, int>;
    static constexpr size_t kShortest = 1;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::TopMastBombingPoint);
        o.vcPoint = std::get<0>(v);
        o.nMode = std::get<1>(v);
        o.bFlag = std::get<2>(v);
        CopyNumbers<3, 8>(o, v);
        o.bClear = std::get<11>(v) != 0;
        Hand(a, o);
    }
};

struct Lift {
    using Values = std::tuple<float, float, float, int>;
    static constexpr size_t kShortest = 1;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::Lift);
        CopyNumbers<0, 3>(o, v);
        o.bClear = std::get<3>(v) != 0;
        Hand(a, o);
    }
};

struct Barrel {
    using Values = std::tuple<float, float, int>;
    static constexpr size_t kShortest = 1;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::Barrel);
        CopyNumbers<0, 2>(o, v);
        o.bClear = std::get<2>(v) != 0;
        Hand(a, o);
    }
};

struct Forward {
    using Values = std::tuple<float, float, float, float, float, int>;
    static constexpr size_t kShortest = 0;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::Forward);
        CopyNumbers<0, 5>(o, v);
        o.bClear = std::get<5>(v) != 0;
        Hand(a, o);
    }
};

struct TurnTo {
    using Values = std::tuple<float2, float, float, float, float, int>;
    static constexpr size_t kShortest = 1;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::TurnTo);
        o.vcSeaPoint = std::get<0>(v);
        CopyNumbers<1, 4>(o, v);
        o.bClear = std::get<5>(v) != 0;
        Hand(a, o);
    }
};

struct GoToPoint {
    using Values = std::tuple<float2, float, float, float, float, float, float, int>;
    static constexpr size_t kShortest = 2;
    static void Give(CAirPlane& a, const Values& v)
    {
        AirPilotOrder o = Order(AirPilotOrder::GoToPoint);
        o.vcSeaPoint = std::get<0>(v);
        CopyNumbers<1, 6>(o, v);
        o.bClear = std::get<7>(v) != 0;
        Hand(a, o);
    }
};

// The defaults of a whole argument list: every value zero (null, False, 0)
// but a final whole number, which is 1.
template <class Values>
Values Defaults()
{
    Values values{};
    using Last = std::tuple_element_t<std::tuple_size_v<Values> - 1, Values>;
    if constexpr (std::is_same_v<Last, int>)
        std::get<std::tuple_size_v<Values> - 1>(values) = 1;
    return values;
}

// The form that takes the first sizeof...(I) arguments.
template <class Form, size_t... I>
void AddForm(bp::object& cls, const char* pszName, std::index_sequence<I...>)
{
    using Values = typename Form::Values;
    auto call = [](CAirPlane& a, std::tuple_element_t<I, Values>... args) {
        Values values = Defaults<Values>();
        ((std::get<I>(values) = args), ...);
        Form::Give(a, values);
    };
    using Signature = boost::mpl::vector<void, CAirPlane&, std::tuple_element_t<I, Values>...>;
    bp::objects::add_to_namespace(cls, pszName, bp::make_function(call, bp::default_call_policies(), Signature()));
}

template <class Form, size_t... N>
void AddForms(bp::object& cls, const char* pszName, std::index_sequence<N...>)
{
    (AddForm<Form>(cls, pszName, std::make_index_sequence<Form::kShortest + N>()), ...);
}

// Every length from the shortest form to the whole list.
template <class Form>
void AddForms(bp::object& cls, const char* pszName)
{
    constexpr size_t kLongest = std::tuple_size_v<typename Form::Values>;
    AddForms<Form>(cls, pszName, std::make_index_sequence<kLongest - Form::kShortest + 1>());
}

} // namespace airforms

void RegisterAirOrderForms(bp::object& airPlaneClass)
{
    using namespace airforms;
    AddForms<FastTorpedoAttackAt>(airPlaneClass, "fastTorpedoAttack");
    AddForms<FastTorpedoAttack>(airPlaneClass, "fastTorpedoAttack");
    AddForms<TopMastBombingTarget>(airPlaneClass, "topMastBombing");
    AddForms<TopMastBombingPoint>(airPlaneClass, "topMastBombing");
    AddForms<Lift>(airPlaneClass, "lift");
    AddForms<Barrel>(airPlaneClass, "barrel");
    AddForms<Forward>(airPlaneClass, "forward");
    AddForms<TurnTo>(airPlaneClass, "turnTo");
    AddForms<GoToPoint>(airPlaneClass, "goTo");
}
