#pragma once
#include <boost/python/object_fwd.hpp>

// "_air": "createAirPlane", the class "AirPlane" with its orders, queries and
// completion signals, and the classes of the parts' components.
void RegisterAirModule();

// The orders with optional numbers, into the aircraft's class
// (AirOrderForms.cpp).
void RegisterAirOrderForms(boost::python::object& airPlaneClass);
