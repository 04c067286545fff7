// The network game's texts in a real script namespace: a hostile name set as
// a variable arrives as the very same string and never runs as code.
#include "config/CommonScript.h"
#include "net/MissionScriptRunner.h"

#include "../script/PythonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Net::NetScripts;

std::string TextOf(const PythonRef& value)
{
    const char* pszText = value && PyUnicode_Check(value.Get()) ? PyUnicode_AsUTF8(value.Get()) : nullptr;
    return pszText ? pszText : "<not a string>";
}

TEST(MissionScriptRunner, HostileNamesStayValuesAndOnlyTheFixedTextsRun)
{
    scripttest::StartPython();
    testsupport::TempDir dir;
    const std::string sPath = dir.write("net.py", "loaded = True\n").string();
    CCommonScript script;
    ASSERT_TRUE(CCommonScript::LoadScript(script, sPath.c_str(), nullptr));
    script.Run();
    Net::MissionScriptRunner runner([&] { return &script; });

    const std::string sHostile = "x'); __import__('builtins').pwned = 1; ('\n__import__('os')";
    runner.setText(NetScripts::kEnvironmentVariable, StringA(sHostile.c_str()));
    runner.setVector(NetScripts::kPositionVariable, float3{1.0f, 2.5f, -3.0f});
    // Without a scene the environment is not loaded; the name is only an argument.
    runner.run(NetScripts::kSetEnvironment);

    EXPECT_EQ(TextOf(script.GetVariable(NetScripts::kEnvironmentVariable)), sHostile);
    EXPECT_EQ(scripttest::RunScript("import builtins\nassert not hasattr(builtins, 'pwned')\n"), "");
    EXPECT_TRUE(CCommonScript::RunString("assert __netPosition == (1.0, 2.5, -3.0)\nchecked = True\n", script));
    EXPECT_FALSE(script.GetVariable("checked").IsNone());
    // A variable that holds no vessel gives none.
    EXPECT_EQ(runner.naval(NetScripts::kEnvironmentVariable), nullptr);
    EXPECT_EQ(runner.naval("__nothing"), nullptr);
}

TEST(MissionScriptRunner, WithoutAMissionScriptNothingRuns)
{
    scripttest::StartPython();
    Net::MissionScriptRunner runner([] { return static_cast<CCommonScript*>(nullptr); });
    runner.setText(NetScripts::kNavalTypeVariable, "elco");
    EXPECT_FALSE(runner.run(NetScripts::kCreateNaval));
    EXPECT_EQ(runner.naval(NetScripts::kCreatedNavalVariable), nullptr);
}

} // namespace
