#pragma once
#include <boost/python/object_fwd.hpp>

// Something a script can connect a callable to ("Signal" to scripts). The
// engine's own signals reach scripts through the signal classes instead;
// this is the face for engine objects that connect callables their own way.
class IPythonSignal {
public:
    virtual ~IPythonSignal() = default;
    virtual void connect(const boost::python::object& callable) = 0;
};
