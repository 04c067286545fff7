#pragma once
#include "core/StringA.h"

class CSpringObject;

// The spring object of a kind name, compared lower-cased: "flag" and
// "flagvq" make a flag, "wire" a wire, "antenna" an antenna; any other name
// makes nothing.
CSpringObject* CreateSpringObject(const StringA& sKind);
