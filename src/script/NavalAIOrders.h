#pragma once
#include "script/PythonPtr.h"

#include <boost/python.hpp>

class CAbstractInteractiveObject;
class CNavalObject;
namespace NAI {
class CNavalAI;
}

using NavalObjectClass = boost::python::class_<CNavalObject, PythonPtr<CNavalObject>,
                                               boost::python::bases<CAbstractInteractiveObject>, boost::noncopyable>;

// The orders "NavalObject" gives its vessel's naval AI: movement, the
// route, cruise control, the attack orders, groups, docking, the weapons
// and the senses. Each acts only on a vessel that is not dead and has an
// AI; queries answer a neutral value otherwise.
void RegisterNavalAIOrders(NavalObjectClass& naval);

// The share of full speed a speed in the world's units asks of a vessel of
// that top speed: at most 1, and 0 for a vessel that cannot move.
float NavalAISpeedFraction(float fSpeed, float fMaxSpeed) noexcept;

namespace navalaiorders {
// The vessel's AI, whatever the vessel's state; null without one.
NAI::CNavalAI* AIOf(const CNavalObject& vessel);
// The vessel's AI when it may take an order: not dead and with an AI.
NAI::CNavalAI* OrderableAI(const CNavalObject& vessel);
// The vessel's AI when it may be asked: live, not dead and with an AI.
NAI::CNavalAI* AskableAI(const CNavalObject& vessel);

// The groups, group orders, docking and cruise control.
void RegisterGroupOrders(NavalObjectClass& naval);
// The weapons, detection, recognition and searchlights.
void RegisterSenses(NavalObjectClass& naval);
} // namespace navalaiorders
