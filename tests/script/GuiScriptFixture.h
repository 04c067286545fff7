#pragma once
// A script namespace that sees "_hud" with helpers for the GUI binding tests,
// and hands widgets to it as scripts get them.
#include "gui/Widget.h"
#include "script/GuiScriptObjects.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>

namespace scripttest {

class GuiScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StartPython();
        m_ns = ScriptNamespace();
        RunIn(m_ns, "import _hud\n"
                    "from _hud import *\n"
                    "from _common import float2, float3\n"
                    "def rect(r):\n"
                    "    a, b = r.topLeft(), r.bottomRight()\n"
                    "    return (a.x, a.y, b.x, b.y)\n"
                    "def pair(v):\n"
                    "    return (v.x, v.y)\n"
                    "def _run(code):\n"
                    "    import traceback\n"
                    "    try:\n"
                    "        exec(compile(code, 'script', 'exec'), globals())\n"
                    "    except BaseException:\n"
                    "        return traceback.format_exc()\n");
    }
    // Runs code in the namespace; a script error fails the test with the
    // traceback, which names the failing line of the code.
    void Run(const std::string& code) {
        namespace bp = boost::python;
        bp::object failure = m_ns["_run"](code);
        if (!failure.is_none())
            ADD_FAILURE() << bp::extract<std::string>(failure)() << "\n" << code;
    }
    // The namespace's functions refer to it, and handlers on a widget's own
    // signals refer to it too: emptied, it lets the widgets go.
    void TearDown() override {
        m_ns.attr("clear")();
        PyGC_Collect();
    }
    // The widget as scripts get it, under the name.
    void Give(const char* pszName, Gui::Widget* pWidget) { m_ns[pszName] = GuiWidgetScriptObject(pWidget); }
    // The engine widget behind a script expression.
    template <class T = Gui::Widget>
    T* Engine(const char* pszExpression) {
        namespace bp = boost::python;
        bp::object result = bp::eval(pszExpression, m_ns, m_ns);
        return result.is_none() ? nullptr : &bp::extract<T&>(result)();
    }

    boost::python::object m_ns;
};

} // namespace scripttest
