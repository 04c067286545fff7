#pragma once
#include <sigc++/signal.h>

#include <cstdint>

namespace boost::python {
namespace api {
class object;
}
using api::object;
} // namespace boost::python

// The kinds of signal that scripts can see ("Signalvoid" each) and
// connect callables to. An engine signal meant for scripts is one of these;
// the object kinds carry script objects, so scripts emit them with their
// own objects as readily as the engine does with its.
using ScriptSignalVoid = sigc::signal<void()>;
using ScriptSignalInt = sigc::signal<void(int)>;
using ScriptSignalObject = sigc::signal<void(boost::python::object)>;
using ScriptSignalObject2 = sigc::signal<void(boost::python::object, boost::python::object)>;
using ScriptSignalObject3 =
    sigc::signal<void(boost::python::object, boost::python::object, boost::python::object)>;
// A key code, as the GUI's key signals carry it; scripts get an integer.
using ScriptSignalKey = sigc::signal<void(uint32_t)>;
// A cursor position (x, y), as the GUI's mouse-move signal carries it;
// scripts get one float2, and emit it with one.
using ScriptSignalPoint = sigc::signal<void(float, float)>;
