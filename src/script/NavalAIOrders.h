#pragma once
#include "script/PythonPtr.h"

#include <boost/python.hpp>

class CAbstractInteractiveObject;
class CNavalObject;

using NavalObjectClass = boost::python::class_<CNavalObject, PythonPtr<CNavalObject>,
                                               boost::python::bases<CAbstractInteractiveObject>, boost::noncopyable>;

// The orders "NavalObject" gives its vessel's naval AI: movement, the
// route, cruise control and the attack orders. Each acts only on a vessel
// that is not dead and has an AI; queries answer a neutral value otherwise.
void RegisterNavalAIOrders(NavalObjectClass& naval);

// The share of full speed a speed in the world's units asks of a vessel of
// that top speed: at most 1, and 0 for a vessel that cannot move.
float NavalAISpeedFraction(float fSpeed, float fMaxSpeed) noexcept;
