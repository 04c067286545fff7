// "float2", "float3" and "float4" as scripts use them.
#include "PythonTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scripttest::ExpectScript;
using scripttest::RunScript;

// No state is kept between scripts: every script goes in as a complete text with its own imports,
// and its outcome comes back as the string from RunScript, empty when it ran without an error.
class VectorClassesTest : public ::testing::Test {
protected:
    void SetUp() override { scripttest::StartPython(); }
};

// Each row is built and run as a separate script, so a row that raises does not keep the later
// rows from running.
TEST_F(VectorClassesTest, TextFormAndDivisionFollowTheTable) {
    struct Case {
        const char* expression;
        const char* text;
    };
    // 0.125 is an exact tie and goes to the even digit, 0.12; 0.005 lies just below itself as a
    // 32-bit float and gives 0.00. Dividing by zero or NaN gives a zero vector, but a zero
    // component in a float3 divisor gives inf. The tiny divisors fit a magnitude held at 1e-20
    // with its sign kept: 1e-20 / 1e-20 is 1. The splerp values fit 3t² - 2t³, as 0.1875 - 0.03125
    // is 0.156 at 0.25, while lerp runs on past its end: 1 + 2 * 2 is 5.
    const std::vector<Case> cases = {
        {"float3(1, 2.5, -3)", "||1.00, 2.50, -3.00||"},
        {"float2(-0.004, 1)", "||-0.00, 1.00||"},
        {"float4(0.125, 1e6, -2, 0.005)", "||0.12, 1000000.00, -2.00, 0.00||"},
        {"float2(4, 2) / 0", "||0.00, 0.00||"},
        {"float2(4, 2) / float('nan')", "||0.00, 0.00||"},
        {"float3(4, 2, 1) / -2", "||-2.00, -1.00, -0.50||"},
        {"float4(1, 2, 3, 4) / 2", "||0.50, 1.00, 1.50, 2.00||"},
        {"float2(1e-20, 2e-20) / 1e-30", "||1.00, 2.00||"},
        {"float2(1e-20, 2e-20) / -1e-50", "||-1.00, -2.00||"},
        {"float3(1, 2, 3) / float3(0, 1, 2)", "||inf, 2.00, 1.50||"},
        {"float4(1, 2, 3, 4) / float4(2, 2, 2, 2)", "||0.50, 1.00, 1.50, 2.00||"},
        {"float2(1, 2) * 2", "||2.00, 4.00||"},
        {"float3(1, 2, 3) * float3(2, 3, 4)", "||2.00, 6.00, 12.00||"},
        {"float3(1, 2, 3) - float3(1, 1, 1) + float3(0, 0, 1)", "||0.00, 1.00, 3.00||"},
        {"float3(1, 0, 0).cross(float3(0, 1, 0))", "||0.00, 0.00, 1.00||"},
        {"float3(0, 0, 0).normalize()", "||0.00, 0.00, 0.00||"},
        {"float3(3, 0, 4).normalize()", "||0.60, 0.00, 0.80||"},
        {"float2(1, 0).rotate(pi / 2)", "||-0.00, -1.00||"},
        {"float3(0, 0, 0).splerp(float3(1, 1, 1), 0.5)", "||0.50, 0.50, 0.50||"},
        {"float3(0, 0, 0).splerp(float3(1, 1, 1), 0.25)", "||0.16, 0.16, 0.16||"},
        {"float2(1, 1).lerp(float2(3, 5), 2)", "||5.00, 9.00||"},
        {"float4(0, 0, 0, 0).lerp(float4(1, 2, 3, 4), 0.5)", "||0.50, 1.00, 1.50, 2.00||"},
    };
    for (const Case& c : cases) {
        // The chained comparison holds str and repr to the same text, and str(v) as the assertion
        // message puts the actual text into the error. The expected text lands between single
        // quotes, so a row must not contain one.
        const std::string script = std::string("from _common import float2, float3, float4\nfrom math import pi\n") +
                                   "v = " + c.expression + "\n" + "assert str(v) == repr(v) == '" + c.text +
                                   "', str(v)\n";
        EXPECT_EQ(RunScript(script), "") << c.expression;
    }
}

TEST_F(VectorClassesTest, OperationsTruthAndFields) {
    // Truth is an exact test against zero: 1e-30 and NaN count as true, -0.0 as false. After "w =
    // v" both names share one object, so w.x being 8 while v.x stays 7 shows that += rebinds w to
    // a new value. If float2 had a splerp, e would be a bound method and the check for None would
    // fail.
    ExpectScript("from _common import float2, float3, float4\n"
                 "assert float3(1, 2, 3).dot(float3(4, 5, 6)) == 32\n"
                 "assert float2(3, 4).len() == 5 and float2(3, 4).len2() == 25\n"
                 "assert float3(1, 2, 2).len() == 3\n"
                 "assert not float2(0, 0) and not float3(0, -0.0, 0)\n"
                 "assert float3(0, 0, 1e-30) and float2(float('nan'), 0)\n"
                 "assert float4(0, 0, 0, 0), 'a float4 has no truth test of its own'\n"
                 "assert float3(1, 2, 3) == float3(1, 2, 3) and float3(1, 2, 3) != float3(1, 2, 4)\n"
                 "assert float2(0.0, 1) == float2(-0.0, 1)\n"
                 "nan = float('nan')\n"
                 "assert float2(nan, 0) != float2(nan, 0)\n"
                 "assert (float2(1, 2) == None) is False and float2(1, 2) != 'text'\n"
                 "v = float3(1, 2, 3)\n"
                 "v.x = 7\n"
                 "v.y = True\n"
                 "assert (v.x, v.y, v.z) == (7.0, 1.0, 3.0) and isinstance(v.x, float)\n"
                 "w = v\n"
                 "w += float3(1, 1, 1)\n"
                 "assert v.x == 7 and w.x == 8, 'operators make new values'\n"
                 "f = float3(0.1, 0, 0)\n"
                 "assert f.x == 0.10000000149011612, 'components are 32-bit floats'\n"
                 "e = float2(1, 2).splerp if hasattr(float2, 'splerp') else None\n"
                 "assert e is None\n"
                 "assert not hasattr(float4, 'dot') and not hasattr(float2, 'cross')\n");
}

TEST_F(VectorClassesTest, WhatTheClassesRefuse) {
    // The operand order and the sizes matter: a number may stand only on the right of *, and
    // float2 refuses division by a vector although float3 and float4 divide by their own kind.
    // Constructors take no defaults and no strings.
    const std::vector<const char*> refused = {
        "2 * float2(1, 1)",
        "float2(1, 1) + float3(1, 1, 1)",
        "float2(1, 1) + 1",
        "float2(1, 2) / float2(1, 1)",
        "float3(1, 2, 3) * 'x'",
        "float3(1, 2)",
        "float3()",
        "float2('1', 2)",
        "float2(None, 2)",
        "float3(1, 2, 3).cross(float2(1, 2))",
        "float3(1, 2, 3).lerp(float3(1, 1, 1))",
    };
    for (const char* expression : refused) {
        // Only TypeError passes. Another exception leaves the script and shows up in the returned
        // string, and the else branch runs just when the expression raised nothing.
        const std::string script = std::string("from _common import float2, float3, float4\n"
                                               "try:\n    ") +
                                   expression +
                                   "\nexcept TypeError:\n    pass\n"
                                   "else:\n    raise AssertionError('accepted')\n";
        EXPECT_EQ(RunScript(script), "") << expression;
    }
}

} // namespace
