/*
 * Gives Python one function name with seven overloads, and the class of the object it hands back.
 * Each shorter overload fills in one default and calls the next longer one, so a call walks up the
 * chain until Create8 holds the complete set and asks CreateDriftMine for the mine. Each default
 * thus sits in one place and reaches the shorter forms through the chain.
 */
#include "script/ShellsModule.h"

#include "script/PythonPtr.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CDriftMine.h"

#include <boost/python.hpp>

namespace bp = boost::python;

// The forms of "createDriftMine": every argument after the place may be left
// off from the end, each taking the value the network's mine creator uses.
struct ShellsModuleFunctions {
    static constexpr float kUserValue = -1.0f;
    // A unit vector along +Z.
    static constexpr float3 kFacing{0.0f, 0.0f, 1.0f};

    // A mine the creator refuses (numbers beyond the world, no scene) is
    // logged there and answered with None.
    static bp::object Create8(const StringA& sType, const float3& vcPosition, float fDensity, float fDurability,
                              const float3& vcFacing, const float3& vcVelocity, const float3& vcSpin,
                              float fUserValue)
    {
        return GetPythonWrapper(
            CreateDriftMine(sType, vcPosition, fDensity, fDurability, vcFacing, vcVelocity, vcSpin, fUserValue));
    }
    static bp::object Create7(const StringA& sType, const float3& vcPosition, float fDensity, float fDurability,
                              const float3& vcFacing, const float3& vcVelocity, const float3& vcSpin)
    {
        return Create8(sType, vcPosition, fDensity, fDurability, vcFacing, vcVelocity, vcSpin, kUserValue);
    }
    static bp::object Create6(const StringA& sType, const float3& vcPosition, float fDensity, float fDurability,
                              const float3& vcFacing, const float3& vcVelocity)
    {
        return Create7(sType, vcPosition, fDensity, fDurability, vcFacing, vcVelocity, float3{});
    }
    static bp::object Create5(const StringA& sType, const float3& vcPosition, float fDensity, float fDurability,
                              const float3& vcFacing)
    {
        return Create6(sType, vcPosition, fDensity, fDurability, vcFacing, float3{});
    }
    static bp::object Create4(const StringA& sType, const float3& vcPosition, float fDensity, float fDurability)
    {
        return Create5(sType, vcPosition, fDensity, fDurability, kFacing);
    }
    static bp::object Create3(const StringA& sType, const float3& vcPosition, float fDensity)
    {
        return Create4(sType, vcPosition, fDensity, CDriftMine::kDefaultHitPoints);
    }
    // createDriftMine(type, place) takes the whole walk: default density here, default hit points
    // in Create3, facing (0, 0, 1) in Create4, zero velocity in Create5, zero spin in Create6 and
    // user value -1 in Create7.
    static bp::object Create2(const StringA& sType, const float3& vcPosition)
    {
        return Create3(sType, vcPosition, CDriftMine::kDefaultDensity);
    }
};

void RegisterShellsModule()
{
    using F = ShellsModuleFunctions;
    // The overloads differ in argument count, 2 to 8, so a call fits at most one of them and the
    // order of these lines does not matter.
    bp::def("createDriftMine", &F::Create8);
    bp::def("createDriftMine", &F::Create7);
    bp::def("createDriftMine", &F::Create6);
    bp::def("createDriftMine", &F::Create5);
    bp::def("createDriftMine", &F::Create4);
    bp::def("createDriftMine", &F::Create3);
    bp::def("createDriftMine", &F::Create2);
    // bp::no_init leaves scripts no constructor. The base class must already be registered with
    // Boost.Python when this line runs.
    bp::class_<CDriftMine, PythonPtr<CDriftMine>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>(
        "DriftMine", bp::no_init);
}
