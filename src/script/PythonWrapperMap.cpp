#include "script/PythonWrapperMap.h"

#include "core/Logger.h"

namespace bp = boost::python;

// The class a released script object takes: no members of the engine class,
// and false in a truth test.
struct ReleasedObjectWarner {};

struct ReleasedObjectWarnerFunctions {
    static bool False(const bp::object&) { return false; }
    static bp::object& ProcessClass() {
        static auto* s_pClass = new bp::object();
        return *s_pClass;
    }
    static ReleasedObjectClassKeeper& Keeper() {
        static ReleasedObjectClassKeeper s_pfnKeeper = nullptr;
        return s_pfnKeeper;
    }
};

void RegisterReleasedObjectWarner() {
    bp::object cls = bp::class_<ReleasedObjectWarner>("ReleasedObjectWarner")
                         .def("__bool__", &ReleasedObjectWarnerFunctions::False);
    ReleasedObjectWarnerFunctions::ProcessClass() = cls;
}

bp::object GetReleasedObjectClass() {
    const bp::object& process = ReleasedObjectWarnerFunctions::ProcessClass();
    if (process.is_none())
        return process;
    if (ReleasedObjectClassKeeper pfnKeeper = ReleasedObjectWarnerFunctions::Keeper())
        if (PyObject* pMissionClass = pfnKeeper())
            return bp::object(bp::handle<>(bp::borrowed(pMissionClass)));
    return process;
}

_object* CreateReleasedObjectClass() {
    const bp::object& process = ReleasedObjectWarnerFunctions::ProcessClass();
    if (process.is_none())
        return nullptr;
    // No slots of its own: the layout stays the base's, so the class of a
    // live wrapper can be swapped for it.
    PyObject* pClass = PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s(O){s:()}",
                                             "ReleasedObjectWarner", process.ptr(), "__slots__");
    if (!pClass)
        PyErr_Clear();
    return pClass;
}

void SetReleasedObjectClassKeeper(ReleasedObjectClassKeeper pfnKeeper) {
    ReleasedObjectWarnerFunctions::Keeper() = pfnKeeper;
}

PythonWrapperMap& PythonWrapperMap::Instance() {
    static auto* s_pMap = new PythonWrapperMap();
    return *s_pMap;
}

bp::object PythonWrapperMap::Find(const ReleaseNotifier* pKey) const {
    const auto it = m_entries.find(pKey);
    return it != m_entries.end() ? it->second.wrapper : bp::object();
}

std::shared_ptr<PythonPtrLife> PythonWrapperMap::FindLife(const ReleaseNotifier* pKey) const {
    const auto it = m_entries.find(pKey);
    return it != m_entries.end() ? it->second.pLife : nullptr;
}

void PythonWrapperMap::Store(const ReleaseNotifier* pKey, ReleaseNotifier& notifier, const bp::object& wrapper,
                             std::shared_ptr<PythonPtrLife> pLife) {
    Entry& entry = m_entries[pKey];
    entry.release.disconnect();
    entry.wrapper = wrapper;
    entry.pLife = std::move(pLife);
    entry.release = notifier.signalRelease.connect([this, pKey] { OnReleased(pKey); });
}

void PythonWrapperMap::OnReleased(const ReleaseNotifier* pKey) {
    const auto it = m_entries.find(pKey);
    if (it == m_entries.end())
        return;
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    entry.release.disconnect();
    // Holders read null from now on: passed back as an argument the object
    // is refused, and never reaches freed memory.
    entry.pLife->bAlive = false;
    bp::object cls = GetReleasedObjectClass();
    PyObject* pWrapper = entry.wrapper.ptr();
    if (cls.is_none() || !PyType_Check(cls.ptr()))
        return;
    auto* pNewType = reinterpret_cast<PyTypeObject*>(cls.ptr());
    PyTypeObject* pOldType = Py_TYPE(pWrapper);
    if (pOldType == pNewType)
        return;
    if (PyObject_SetAttrString(pWrapper, "__class__", cls.ptr()) == 0)
        return;
    // The binding library's classes differ in size by their holders, so the
    // interpreter may refuse the assignment; both are instances of the same
    // base with the same deallocation, so the type is swapped directly, each
    // type's count kept right.
    PyErr_Clear();
    Py_INCREF(pNewType);
    Py_SET_TYPE(pWrapper, pNewType);
    Py_DECREF(pOldType);
}
