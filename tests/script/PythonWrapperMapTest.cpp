// One script object per engine object, and what becomes of it when the
// object is released: fakes on the release notifier every world object has.
#include "script/PythonWrapperMap.h"

#include "core/Vector.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace bp = boost::python;

struct FakeObject : virtual ReleaseNotifier {
    // By the time this body runs the derived parts are gone, so a listener may use the address but
    // no longer the derived object. The virtual base holding the signal is destroyed later and is
    // still usable here.
    virtual ~FakeObject() { signalRelease.emit(); }
    float3 position{1, 2, 3};
    float3 GetPosition() const { return position; }
};
struct FakeVessel : FakeObject {
    int Crew() const { return crew; }
    int crew = 12;
};
struct FakeHidden : FakeVessel {};   // no script class of its own

// Boost.Python passes None as a null pointer, which gives the default float3; the test compares it
// with (0, 0, 0).
float3 PositionOf(FakeObject* pObject) {
    return pObject ? pObject->GetPosition() : float3();
}

void MakeWrapperProbe() {
    // Class registration lasts as long as the process, while SetUp calls this before each test, so
    // only the first call does the work.
    static bool s_bMade = false;
    if (s_bMade)
        return;
    s_bMade = true;
    PyObject* pModule = PyModule_New("_wrapper_probe");
    PyDict_SetItemString(PyImport_GetModuleDict(), "_wrapper_probe", pModule);
    // The handle takes over the reference from PyModule_New; the module dictionary holds its own.
    // While the scope lives, the classes and the function below are placed in this module.
    bp::scope probe{bp::object(bp::handle<>(pModule))};
    bp::class_<FakeObject, PythonPtr<FakeObject>, boost::noncopyable>("FakeObject", bp::no_init)
        .def("getPosition", &FakeObject::GetPosition);
    // The base has to be registered first. Naming it in bases gives a vessel's wrapper getPosition
    // and lets positionOf accept it as a FakeObject.
    bp::class_<FakeVessel, PythonPtr<FakeVessel>, bp::bases<FakeObject>, boost::noncopyable>("FakeVessel",
                                                                                           bp::no_init)
        .def("crew", &FakeVessel::Crew);
    bp::def("positionOf", &PositionOf);
}

class PythonWrapperMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        MakeWrapperProbe();
        m_ns = bp::dict();
        m_ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
        bp::exec("import sys, _wrapper_probe\nfrom _wrapper_probe import positionOf\n", m_ns, m_ns);
    }
    // The functions defined in the namespace refer back to it: cleared, the
    // cycle goes and every wrapper with it.
    void TearDown() override { m_ns.attr("clear")(); }
    void Run(const std::string& code) {
        try {
            bp::exec(code.c_str(), m_ns, m_ns);
        } catch (const bp::error_already_set&) {
            ADD_FAILURE() << FetchPythonErrorText().c_str() << "\n" << code;
        }
    }
    bp::object m_ns;   // a dict once the interpreter runs
};

TEST_F(PythonWrapperMapTest, OneObjectOneWrapperOfTheMostDerivedKnownClass) {
    auto pVessel = std::make_unique<FakeVessel>();
    auto pHidden = std::make_unique<FakeHidden>();
    // The pointer's static type is the base, yet the wrapper must be that of FakeVessel, and the
    // same one that the vessel pointer gets.
    FakeObject* pAsBase = pVessel.get();
    m_ns["first"] = GetPythonWrapper(pAsBase);
    m_ns["second"] = GetPythonWrapper(pVessel.get());
    // FakeHidden is not registered, so the pointer's static type decides. The wrapper is a
    // FakeObject, not a FakeVessel, although FakeVessel is the nearer base.
    m_ns["hidden"] = GetPythonWrapper(static_cast<FakeObject*>(pHidden.get()));
    m_ns["none"] = GetPythonWrapper(static_cast<FakeObject*>(nullptr));
    Run("import _common\n"
        "assert first is second\n"
        "assert type(first).__name__ == 'FakeVessel' and first.crew() == 12\n"
        "first.note = 'kept'\n"
        "assert type(hidden).__name__ == 'FakeObject', 'an unknown class takes the static type'\n"
        "assert none is None\n"
        "assert positionOf(first) == _common.float3(1, 2, 3) and positionOf(hidden) == _common.float3(1, 2, 3)\n"
        "assert positionOf(None) == _common.float3(0, 0, 0)\n");
    // The attribute set by the script survives because the lookup returns the same Python object,
    // not an equal new one.
    m_ns["again"] = GetPythonWrapper(pAsBase);
    Run("assert again is first and again.note == 'kept'\n");
}

TEST_F(PythonWrapperMapTest, AReleasedObjectIsFalseMethodLessAndRefusedAsAnArgument) {
    auto pVessel = std::make_unique<FakeVessel>();
    m_ns["boat"] = GetPythonWrapper(static_cast<FakeObject*>(pVessel.get()));
    Run("import _common\n"
        "assert bool(boat) and positionOf(boat) == _common.float3(1, 2, 3)\n"
        "count = sys.getrefcount(boat)\n");
    // Compared as a difference because the map is one shared instance and may hold wrappers from
    // elsewhere.
    const size_t nBefore = PythonWrapperMap::Instance().GetSize();
    pVessel.reset();   // the engine ends the object
    EXPECT_EQ(PythonWrapperMap::Instance().GetSize(), nBefore - 1);
    // The script's variable still holds the same Python object, but its class is now
    // ReleasedObjectWarner, so both methods are gone and conversion to an engine pointer fails
    // with TypeError. The count falls by one, for the reference the map held.
    Run("assert not boat\n"
        "assert type(boat).__name__ == 'ReleasedObjectWarner'\n"
        "assert sys.getrefcount(boat) == count - 1, 'the map let go of it'\n"
        "for call in (lambda: boat.getPosition(), lambda: boat.crew()):\n"
        "    try:\n"
        "        call()\n"
        "    except AttributeError:\n"
        "        pass\n"
        "    else:\n"
        "        raise AssertionError('a released object keeps no method')\n"
        "try:\n"
        "    positionOf(boat)\n"
        "except TypeError:\n"
        "    pass\n"
        "else:\n"
        "    raise AssertionError('a released object reached the engine')\n");
    // A new object at any address gets a fresh wrapper.
    auto pNext = std::make_unique<FakeVessel>();
    // The allocator may hand out the address just freed. Had the map kept its old entry, this
    // lookup would find the released wrapper.
    m_ns["next"] = GetPythonWrapper(static_cast<FakeObject*>(pNext.get()));
    Run("assert next is not boat and next and next.crew() == 12\n"
        "del boat\n");
}

} // namespace
