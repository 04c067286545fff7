/*
 * Checks numbers, points, indices and counts that scripts pass, before the engine uses them. A
 * value that passes returns silently; any other ends in Refuse, which logs the text with the
 * script's file and line, sets the Python error and throws. A binding must therefore run its
 * checks before it changes any state. CurrentRootFor alone does not throw: it logs and returns
 * null, which its caller has to test.
 */
#include "script/ScriptArguments.h"

#include "core/Logger.h"
#include "world/CRootObject.h"

#include <boost/python/errors.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kArgumentLog = "Python/ScriptArguments";

// "<file>:<line>" of the script line that made the call, or "" outside one.
std::string ScriptLocation() {
    PyFrameObject* pFrame = PyEval_GetFrame(); // borrowed
    if (!pFrame)
        return std::string();
    PyCodeObject* pCode = PyFrame_GetCode(pFrame);
    const char* pszFile = pCode && pCode->co_filename ? PyUnicode_AsUTF8(pCode->co_filename) : nullptr;
    // A name that cannot be encoded leaves a Python error set; it is cleared and "?" is used.
    if (!pszFile)
        PyErr_Clear();
    std::string location = std::string(pszFile ? pszFile : "?") + ":" + std::to_string(PyFrame_GetLineNumber(pFrame));
    // PyFrame_GetCode gave a new reference, unlike the borrowed frame; it is released only here,
    // after the last use of pszFile, which points into the code object's file name.
    Py_XDECREF(pCode);
    return location;
}

[[noreturn]] void Refuse(const std::string& sText, PyObject* pErrorType = PyExc_ValueError) {
    const std::string sLocation = ScriptLocation();
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kArgumentLog, __LINE__, "%s; the call is refused (%s)", sText.c_str(),
                sLocation.empty() ? "engine" : sLocation.c_str());
    // The exception thrown next carries no text of its own; it stands for the error set here, so
    // this must come first.
    PyErr_SetString(pErrorType, sText.c_str());
    boost::python::throw_error_already_set();
    std::abort(); // not reached: the line above throws
}

std::string Number(float f) {
    char szText[32];
    std::snprintf(szText, sizeof szText, "%g", double(f));
    return szText;
}

std::string Vector(const float3& vc) {
    return "(" + Number(vc.x) + ", " + Number(vc.y) + ", " + Number(vc.z) + ")";
}

bool IsFinite(const float3& vc) {
    return std::isfinite(vc.x) && std::isfinite(vc.y) && std::isfinite(vc.z);
}

} // namespace

void RequireFiniteArgument(float fValue, const char* pszName) {
    if (!std::isfinite(fValue))
        Refuse(std::string("argument '") + pszName + "' = " + Number(fValue) + " must be a finite number");
}

void RequireFiniteArgument(const float3& vcValue, const char* pszName) {
    if (!IsFinite(vcValue))
        Refuse(std::string("argument '") + pszName + "' = " + Vector(vcValue) + " must be a vector of finite numbers");
}

void RequireArgumentInRange(float fValue, float fMin, float fMax, const char* pszCall, const char* pszName) {
    // Negated so that NaN, which fails both comparisons, is refused too; fMin and fMax themselves
    // pass.
    if (!(fValue >= fMin && fValue <= fMax))
        Refuse(std::string(pszCall) + ": argument '" + pszName + "' = " + Number(fValue) + " is outside " + Number(fMin) +
               " to " + Number(fMax));
}

void RequireWorldPoint(const float3& vcValue, const char* pszCall, const char* pszName) {
    const auto inside = [](float f) { return std::fabs(f) <= kWorldLimit; };
    if (!IsFinite(vcValue) || !inside(vcValue.x) || !inside(vcValue.y) || !inside(vcValue.z))
        Refuse(std::string(pszCall) + ": argument '" + pszName + "' = " + Vector(vcValue) +
               " is not a point of the world (finite, within " + Number(kWorldLimit) + " m of the origin on each axis)");
}

CRootObject* CurrentRootFor(const char* pszFunction) {
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        Logger::Instance().Log(Logger::Error, "Python/Common", __LINE__, "%s: no scene root is bound", pszFunction);
    return pRoot;
}

void RequireIndexBelow(uint32_t index, uint32_t count, const char* pszCall, const char* pszWhat) {
    // With a count of 0 every index is refused.
    if (index >= count)
        Refuse(std::string(pszCall) + ": index " + std::to_string(index) + " is past the " + std::to_string(count) +
                   " " + pszWhat,
               PyExc_IndexError);
}

void RequireCountWithin(uint32_t count, uint32_t present, uint32_t limit, const char* pszCall, const char* pszWhat) {
    // Written without count + present, which could wrap round in 32 bits; the first test keeps
    // limit - count from wrapping. With limit 100 and count 30, 70 present pass and 71 are
    // refused.
    if (count > limit || present > limit - count)
        Refuse(std::string(pszCall) + ": " + std::to_string(count) + " more " + pszWhat + " beside " +
               std::to_string(present) + " would pass the bound of " + std::to_string(limit));
}
