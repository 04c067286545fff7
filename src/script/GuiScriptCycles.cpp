#include "script/GuiScriptCycles.h"

#include "gui/Container.h"
#include "gui/Widget.h"
#include "script/SignalBridge.h"

#include <boost/python.hpp>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bp = boost::python;

namespace {

// The most script objects looked at for one tree; past it the tree counts as
// held, which costs at worst a tree kept.
constexpr size_t kMaxObjects = 100000;

// The top first, then every widget below it.
std::vector<RefPtr<Gui::Widget>> TreeOf(Gui::Widget& top)
{
    std::vector<RefPtr<Gui::Widget>> widgets{RefPtr<Gui::Widget>(&top)};
    for (size_t i = 0; i < widgets.size(); ++i)
        if (auto* pContainer = dynamic_cast<Gui::Container*>(widgets[i].Get()))
            for (uint32_t c = 0, n = pContainer->getNumChilds(); c < n; ++c)
                if (Gui::Widget* pChild = pContainer->getChild(c))
                    widgets.emplace_back(pChild);
    return widgets;
}

std::vector<sigc::signal_base*> SignalsOf(const std::vector<RefPtr<Gui::Widget>>& widgets)
{
    std::vector<sigc::signal_base*> signals;
    for (const RefPtr<Gui::Widget>& widget : widgets)
        widget->scriptSignals(signals);
    return signals;
}

// The script objects reachable from the handlers, with the references each
// has from the others and from the handlers. Modules, classes and the
// modules' namespaces are left out: whatever they refer to is held from
// outside.
class HeldObjects {
public:
    HeldObjects()
    {
        PyObject* pModules = PyImport_GetModuleDict();
        PyObject* pKey = nullptr;
        PyObject* pModule = nullptr;
        for (Py_ssize_t pos = 0; pModules && PyDict_Next(pModules, &pos, &pKey, &pModule);)
            if (PyModule_Check(pModule))
                m_namespaces.insert(PyModule_GetDict(pModule));
    }

    void AddHandlerReference(PyObject* pObject)
    {
        if (const size_t index = Add(pObject); index != kNone)
            ++m_inner[index];
    }

    // Every object reachable from the handlers' objects; false past the bound.
    bool Expand()
    {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            Traverse(m_objects[i], &HeldObjects::CountReferent);
            if (m_objects.size() > kMaxObjects)
                return false;
        }
        return true;
    }

    // Held: an object with more references than the others and the handlers
    // account for, and everything a held object refers to.
    void MarkHeld()
    {
        m_held.assign(m_objects.size(), false);
        std::vector<size_t> pending;
        for (size_t i = 0; i < m_objects.size(); ++i)
            if (Py_REFCNT(m_objects[i]) > static_cast<Py_ssize_t>(m_inner[i])) {
                m_held[i] = true;
                pending.push_back(i);
            }
        while (!pending.empty()) {
            const size_t i = pending.back();
            pending.pop_back();
            m_marked.clear();
            Traverse(m_objects[i], &HeldObjects::CollectReferent);
            for (const size_t r : m_marked)
                if (!m_held[r]) {
                    m_held[r] = true;
                    pending.push_back(r);
                }
        }
    }

    const std::vector<PyObject*>& Objects() const noexcept { return m_objects; }
    bool IsHeld(size_t index) const noexcept { return m_held[index]; }

private:
    static constexpr size_t kNone = ~size_t(0);

    size_t Add(PyObject* pObject)
    {
        if (!pObject || PyModule_Check(pObject) || PyType_Check(pObject) || m_namespaces.contains(pObject))
            return kNone;
        const auto [it, bNew] = m_index.emplace(pObject, m_objects.size());
        if (bNew) {
            m_objects.push_back(pObject);
            m_inner.push_back(0);
        }
        return it->second;
    }

    void Traverse(PyObject* pObject, visitproc pfnVisit)
    {
        if (!PyObject_IS_GC(pObject) || !Py_TYPE(pObject)->tp_traverse)
            return;
        Py_TYPE(pObject)->tp_traverse(pObject, pfnVisit, this);
    }

    static int CountReferent(PyObject* pReferent, void* pArg)
    {
        auto& self = *static_cast<HeldObjects*>(pArg);
        if (const size_t index = self.Add(pReferent); index != kNone)
            ++self.m_inner[index];
        return 0;
    }

    static int CollectReferent(PyObject* pReferent, void* pArg)
    {
        auto& self = *static_cast<HeldObjects*>(pArg);
        if (const auto it = self.m_index.find(pReferent); it != self.m_index.end())
            self.m_marked.push_back(it->second);
        return 0;
    }

    std::unordered_set<PyObject*> m_namespaces;
    std::unordered_map<PyObject*, size_t> m_index;
    std::vector<PyObject*> m_objects;
    std::vector<size_t> m_inner;
    std::vector<bool> m_held;
    std::vector<size_t> m_marked;
};

// The widget a script object stands for, or null.
Gui::Widget* WidgetOf(PyObject* pObject)
{
    if (pObject == Py_None)
        return nullptr;
    bp::object object{bp::handle<>(bp::borrowed(pObject))};
    bp::extract<Gui::Widget*> widget(object);
    return widget.check() ? widget() : nullptr;
}

} // namespace

bool IsTreeHeldOnlyByItsHandlers(Gui::Widget& top, uint32_t nCallerReferences)
{
    if (!Py_IsInitialized())
        return false;
    const std::vector<RefPtr<Gui::Widget>> widgets = TreeOf(top);
    HeldObjects objects;
    for (sigc::signal_base* pSignal : SignalsOf(widgets))
        ForEachScriptConnectionObject(pSignal, [&objects](PyObject* pObject) { objects.AddHandlerReference(pObject); });
    if (objects.Objects().empty() || !objects.Expand())
        return false;
    objects.MarkHeld();
    std::unordered_set<const Gui::Widget*> tree;
    for (const RefPtr<Gui::Widget>& widget : widgets)
        tree.insert(widget.Get());
    int32_t nTopObjects = 0;
    const std::vector<PyObject*>& all = objects.Objects();
    for (size_t i = 0; i < all.size(); ++i) {
        const Gui::Widget* pWidget = WidgetOf(all[i]);
        if (!pWidget || !tree.contains(pWidget))
            continue;
        if (objects.IsHeld(i))
            return false;
        nTopObjects += pWidget == &top ? 1 : 0;
    }
    // The walk's own reference to the top, the caller's and its script
    // objects': anything more is a holder the scripts cannot see.
    return top.GetRefCount() == 1 + static_cast<int32_t>(nCallerReferences) + nTopObjects;
}

void DisconnectTreeScriptHandlers(Gui::Widget& top)
{
    // Held here until every handler is gone: ending one may let the tree go.
    const std::vector<RefPtr<Gui::Widget>> widgets = TreeOf(top);
    for (sigc::signal_base* pSignal : SignalsOf(widgets))
        DisconnectScriptConnections(pSignal);
}
