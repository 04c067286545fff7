#pragma once
#include <boost/python/object_fwd.hpp>

// The binding library's enumeration objects keep their name right after one
// digit of the integer, so a value of 2**30 or more written by a script
// overwrites it. Every script enumeration is guarded by this: its
// constructor refuses such values with ValueError (and anything but an
// integer with TypeError).
void GuardScriptEnum(const boost::python::object& enumClass);

// Enumerations "_naval" registers that other modules take as arguments.
namespace navalscript {
enum BattleBehavior : int {};
enum AttackType : int {};
} // namespace navalscript
