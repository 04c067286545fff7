#include "view/CCameraDynamicObject.h"

const char CCameraDynamicObject::TYPEID[] = "CCameraDynamicObject::TYPEID";
