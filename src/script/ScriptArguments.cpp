#include "script/ScriptArguments.h"

#include "core/Logger.h"
#include "world/CRootObject.h"

#include <boost/python/errors.hpp>

#include <cmath>
#include <cstdio>

void RequireFiniteArgument(float fValue, const char* pszName) {
    if (std::isfinite(fValue))
        return;
    char szText[160];
    std::snprintf(szText, sizeof(szText), "argument '%s' must be a finite number", pszName);
    PyErr_SetString(PyExc_ValueError, szText);
    boost::python::throw_error_already_set();
}

void RequireFiniteArgument(const float3& vcValue, const char* pszName) {
    if (std::isfinite(vcValue.x) && std::isfinite(vcValue.y) && std::isfinite(vcValue.z))
        return;
    char szText[160];
    std::snprintf(szText, sizeof(szText), "argument '%s' must be a vector of finite numbers", pszName);
    PyErr_SetString(PyExc_ValueError, szText);
    boost::python::throw_error_already_set();
}

CRootObject* CurrentRootFor(const char* pszFunction) {
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        Logger::Instance().Log(Logger::Error, "Python/Common", __LINE__, "%s: no scene root is bound", pszFunction);
    return pRoot;
}
