// Engine strings and containers crossing into scripts and back, through a
// module of echo functions made for the test.
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;
using scripttest::ExpectScript;
using scripttest::RunScript;

// The argument arrives by const reference and leaves as a copy, so one script call runs both
// directions of conversion: script sequence to container on the way in, container to script object
// on the way out. What the script gets back is therefore never the object it passed.
template <class C>
C Echo(const C& value) {
    return value;
}

// Registers three echoes for one element type in whatever boost::python scope is open at the call,
// so it must run while the caller's bp::scope is alive. With "int" the scripts get array_int,
// list_int and vector_int.
template <class T>
void DefineEchoes(const char* pszElement) {
    const std::string element(pszElement);
    bp::def(("array_" + element).c_str(), &Echo<ARRAY<T>>);
    bp::def(("list_" + element).c_str(), &Echo<LIST<T>>);
    bp::def(("vector_" + element).c_str(), &Echo<std::vector<T>>);
}

// The prefix names the overload that was chosen and the number says how many elements reached it:
// two strings give "str2". An overload that got a half-used iterator would show a smaller number.
std::string PickStrings(const ARRAY<StringA>& a) {
    return "str" + std::to_string(a.GetSize());
}
std::string PickInts(const ARRAY<int>& a) {
    return "int" + std::to_string(a.GetSize());
}
// Packs both sizes into one number, the first in the tens and the second in the ones, so 2 and 1
// elements give 21. This reads clearly only while the second size stays below ten.
int TakeTwo(const std::vector<int>& a, const std::vector<int>& b) {
    return static_cast<int>(a.size() * 10 + b.size());
}

void MakeSequenceProbe() {
    static bool s_bMade = false;
    // The interpreter outlives a single test, so the module is built once per process and later
    // SetUp calls return here.
    if (s_bMade)
        return;
    s_bMade = true;
    PyObject* pModule = PyModule_New("_sequence_probe");
    // Puts the new module among the imported ones, so "from _sequence_probe import *" finds it
    // without a file on disk. The dictionary takes a reference of its own, which keeps the module
    // alive after this function returns.
    PyDict_SetItemString(PyImport_GetModuleDict(), "_sequence_probe", pModule);
    // The handle takes over the reference that PyModule_New returned. While the scope object
    // lives, each bp::def below lands in this module; without it they would go to whatever scope
    // was current before.
    bp::scope probe{bp::object(bp::handle<>(pModule))};
    DefineEchoes<int>("int");
    DefineEchoes<uint32_t>("uint");
    DefineEchoes<StringA>("str");
    DefineEchoes<float2>("float2");
    DefineEchoes<float3>("float3");
    DefineEchoes<bp::object>("object");
    bp::def("string", &Echo<StringA>);
    // Boost.Python tries overloads from the last one registered to the first, so the string form
    // is asked before the int form. A sequence of ints has to be turned down by the first and
    // still be whole for the second.
    bp::def("pick", &PickInts);
    bp::def("pick", &PickStrings);
    bp::def("take_two", &TakeTwo);
}

class SequenceConvertersTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        MakeSequenceProbe();
    }
};

// The star import puts the echo functions into the script's own namespace; the vector types come
// from _common because the probe module defines functions alone.
const char* const kProbePrelude = "from _sequence_probe import *\nfrom _common import float2, float3\n";

TEST_F(SequenceConvertersTest, EveryContainerTakesListsTuplesRangesAndSizedIterators) {
    for (const char* container : {"array", "list", "vector"}) {
        const std::string c(container);
        // The script is put together anew for each container, with "c" bound to its int echo.
        // 4294967295 is 2^32 - 1, the largest uint32_t. The vectors must come back equal but as
        // new objects, while a plain Python object must come back as the very same one. The NUL is
        // written as an escape for Python to read, so it does not cut the C++ literal short.
        ExpectScript(kProbePrelude + std::string("c = ") + c + "_int\n" +
                     "assert c([3, 1, 2]) == [3, 1, 2] and c((5, 6, 7)) == [5, 6, 7]\n"
                     "assert c(range(3)) == [0, 1, 2] and c(range(0)) == [] and c([]) == [] and c(()) == []\n"
                     "assert c(iter([4, 5])) == [4, 5] and c(iter((1,))) == [1]\n"
                     "class MyList(list): pass\n"
                     "assert c(MyList([9])) == [9]\n"
                     "assert " + c + "_uint([0, 5, 4294967295]) == [0, 5, 4294967295]\n"
                     "assert " + c + "_str(['a', '', 'b\\x00c']) == ['a', '', 'b']\n"
                     "v = [float3(1, 2, 3), float3(-1, 0, 0.5)]\n"
                     "back = " + c + "_float3(v)\n"
                     "assert back == v and back[0] is not v[0]\n"
                     "assert " + c + "_float2((float2(1, 2),)) == [float2(1, 2)]\n"
                     "o = object()\n"
                     "assert " + c + "_object([o, None, 3])[0] is o\n");
    }
}

TEST_F(SequenceConvertersTest, WhatNoContainerTakes) {
    struct Case {
        const char* call;
        const char* error;
    };
    // A generator and a map object are refused although a list iterator is taken, because they
    // cannot tell their length ahead. The overflow rows sit just outside the types: 2 ** 31 is one
    // more than the largest 32-bit int, and the range in the last row holds that single number.
    const std::vector<Case> cases = {
        {"array_str('abc')", "TypeError"},
        {"array_int({1: 2})", "TypeError"},
        {"array_int({1, 2})", "TypeError"},
        {"array_int(x for x in (1, 2))", "TypeError"},
        {"array_int(map(int, '12'))", "TypeError"},
        {"array_int([1, 2.5])", "TypeError"},
        {"array_int([1, '2'])", "TypeError"},
        {"array_int(None)", "TypeError"},
        {"array_int(5)", "TypeError"},
        {"array_float3([float3(1, 2, 3), 1])", "TypeError"},
        {"array_float3([float2(1, 2)])", "TypeError"},
        {"array_str([b'bytes'])", "TypeError"},
        {"array_str(range(2))", "TypeError"},
        {"string(b'bytes')", "TypeError"},
        {"string(None)", "TypeError"},
        {"array_uint([-1])", "OverflowError"},
        {"array_uint([2 ** 64])", "OverflowError"},
        {"array_int([2 ** 31])", "OverflowError"},
        {"array_int(range(2 ** 31, 2 ** 31 + 1))", "OverflowError"},
    };
    for (const Case& c : cases) {
        // The script ends quietly only if the call raises the named error. A different exception
        // escapes the except clause, and a call that succeeds reaches the else branch; both come
        // back as text from RunScript and fail the comparison with "".
        const std::string script = std::string(kProbePrelude) + "try:\n    " + c.call + "\nexcept " + c.error +
                                   ":\n    pass\nelse:\n    raise AssertionError('accepted')\n";
        EXPECT_EQ(RunScript(script), "") << c.call;
    }
}

TEST_F(SequenceConvertersTest, AnIteratorIsReadOnceWhateverTheOverloadsAndArguments) {
    // An iterator cannot be rewound, so items read while testing an overload would be lost to the
    // one that runs. Three ints must arrive as "int3" although the string form also looks at them.
    // An empty list fits both forms, hence the two accepted answers.
    ExpectScript(std::string(kProbePrelude) +
                 "assert pick(iter(['a', 'b'])) == 'str2'\n"
                 "assert pick(iter([1, 2, 3])) == 'int3'\n"
                 "assert pick((1,)) == 'int1' and pick(['x']) == 'str1' and pick([]) in ('int0', 'str0')\n"
                 "assert take_two(iter([1, 2]), iter([3])) == 21\n"
                 "it = iter([1, 2])\n"
                 "assert array_int(it) == [1, 2]\n"
                 "assert array_int(it) == [], 'a used iterator is empty'\n");
}

TEST_F(SequenceConvertersTest, StringsAreWindows1251UpToTheirFirstNul) {
    // The six Cyrillic letters exist in Windows-1251 and survive the round trip. The Chinese
    // character does not, so it turns into a question mark while the "!" after it is kept.
    ExpectScript(std::string(kProbePrelude) +
                 "assert string('') == ''\n"
                 "assert string('ab\\x00cd') == 'ab'\n"
                 "assert string('\\u043f\\u0440\\u0438\\u0432\\u0435\\u0442') == "
                 "'\\u043f\\u0440\\u0438\\u0432\\u0435\\u0442'\n"
                 "assert string('\\u4e2d!') == '?!'\n"
                 "class MyStr(str): pass\n"
                 "assert string(MyStr('sub')) == 'sub'\n");
}

TEST_F(SequenceConvertersTest, ReferencesBalanceAcrossConversions) {
    // Each round takes a vector, a list read from an iterator, and a call that fails because the
    // object is no int, so the error path is measured too. One reference lost per round would add
    // 100 to the count, far above the allowance of 16.
    ExpectScript(std::string(kProbePrelude) +
                 "import sys\n"
                 "o = object()\n"
                 "before = sys.getrefcount(o)\n"
                 "for i in range(100):\n"
                 "    vector_object([o, o])\n"
                 "    list_object(iter([o]))\n"
                 "    try:\n"
                 "        take_two(iter([o]), [1])\n"
                 "    except TypeError:\n"
                 "        pass\n"
                 "assert sys.getrefcount(o) <= before + 16, (before, sys.getrefcount(o))\n");
}

} // namespace
