#pragma once
#include "config/ReleaseNotifier.h"
#include "script/PythonPtr.h"

#include <boost/python.hpp>
#include <sigc++/connection.h>

#include <unordered_map>
#include <memory>

// One script object per engine object for as long as it lives. Engine objects
// are keyed by their release notifier; the first request makes the wrapper
// (of the most-derived class the scripts know), and the object's release turns
// it into a false, method-less "ReleasedObjectWarner".
class PythonWrapperMap {
public:
    static PythonWrapperMap& Instance();

    // The one wrapper of the object, made on first use; None for null.
    template <class T>
    boost::python::object Get(T* pObject);
    // A new script object of its own (not the one wrapper) that shares the
    // one wrapper's life: it too reads as null once the object is released,
    // so a kept copy cannot reach a freed object. None for null.
    template <class T>
    boost::python::object GetSeparate(T* pObject);

    // The release of an object: its wrapper becomes a ReleasedObjectWarner,
    // its holders read null, and the entry goes.
    void OnReleased(const ReleaseNotifier* pKey);

    size_t GetSize() const noexcept { return m_entries.size(); }

private:
    struct Entry {
        boost::python::object wrapper;
        std::shared_ptr<PythonPtrLife> pLife;
        sigc::connection release;
    };
    boost::python::object Find(const ReleaseNotifier* pKey) const;
    std::shared_ptr<PythonPtrLife> FindLife(const ReleaseNotifier* pKey) const;
    void Store(const ReleaseNotifier* pKey, ReleaseNotifier& notifier, const boost::python::object& wrapper,
               std::shared_ptr<PythonPtrLife> pLife);

    std::unordered_map<const ReleaseNotifier*, Entry> m_entries;
};

template <class T>
boost::python::object PythonWrapperMap::Get(T* pObject) {
    if (!pObject)
        return boost::python::object();
    const ReleaseNotifier* pKey = pObject;
    if (boost::python::object found = Find(pKey); !found.is_none())
        return found;
    auto pLife = std::make_shared<PythonPtrLife>();
    boost::python::object wrapper(PythonPtr<T>(pObject, pLife));
    Store(pKey, *pObject, wrapper, std::move(pLife));
    return wrapper;
}

template <class T>
boost::python::object PythonWrapperMap::GetSeparate(T* pObject) {
    if (!pObject)
        return boost::python::object();
    Get(pObject);
    return boost::python::object(PythonPtr<T>(pObject, FindLife(pObject)));
}

// The "ReleasedObjectWarner" class now in use: a new one kept by the current
// mission while one runs (so the classes go with the mission), else the
// process-wide one.
boost::python::object GetReleasedObjectClass();
// A new "ReleasedObjectWarner" class (a new reference), derived from the
// process-wide one; null before the modules exist.
_object* CreateReleasedObjectClass();
// The keeper of the per-mission classes: makes a new class, hands it to the
// current mission and answers it (a borrowed reference), or null when no
// mission runs. The game client registers it at start-up; null unregisters.
using ReleasedObjectClassKeeper = _object* (*)();
void SetReleasedObjectClassKeeper(ReleasedObjectClassKeeper pfnKeeper);
// Registers "ReleasedObjectWarner" into the current module.
void RegisterReleasedObjectWarner();

// The one script object of an engine object (a new reference to it), None for
// null. Every function that hands a world object to scripts goes through it.
template <class T>
boost::python::object GetPythonWrapper(T* pObject) {
    return PythonWrapperMap::Instance().Get(pObject);
}
