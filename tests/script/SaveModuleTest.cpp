// "_save": the calls of older scripts are accepted and store nothing.
#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace bp = boost::python;

// Every entry below the folder.
std::string Tree(const std::filesystem::path& folder)
{
    std::string listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        listing += entry.path().string() + "\n";
    return listing;
}

TEST(SaveModuleTest, SavedVariablesAreNeverStoredOrRead)
{
    scripttest::StartPython();
    testsupport::TempDir dir;
    const std::filesystem::path oldWorkingFolder = std::filesystem::current_path();
    // The test works inside an empty temporary folder so that a file written under a relative name
    // would show up in the listing.
    std::filesystem::current_path(dir.path());
    bp::object ns = scripttest::ScriptNamespace();
    scripttest::RunIn(ns, "import _save\n"
                          "_save.saveVar([1, 2], 'a')\n"
                          "assert _save.loadVar('a') is None\n"
                          "assert _save.loadVar('never saved') is None\n"
                          "assert _save.clear() is None\n"
                          "assert _save.saveGame('slot') is None\n"
                          "assert _save.loadGame('slot') is None\n"
                          "assert _save.loadVar('a') is None\n");
    // Each entry adds a line to the listing, so empty text means that no file or folder was made.
    EXPECT_EQ(Tree(dir.path()), "");
    // Restored before dir is destroyed at the end of the test, or the process would be left
    // standing in a removed folder.
    std::filesystem::current_path(oldWorkingFolder);
}

TEST(SaveModuleTest, NamesThatAreNotTextRaiseTypeError)
{
    scripttest::StartPython();
    bp::object ns = scripttest::ScriptNamespace();
    scripttest::RunIn(ns, "import _save\n");
    for (const char* pszCall : {"_save.saveVar(1, 2)", "_save.saveVar(1, None)", "_save.loadVar(3)",
                                "_save.loadVar(None)", "_save.saveGame(None)", "_save.loadGame(b'x')",
                                "_save.clear(1)", "_save.saveVar('a')", "_save.loadVar()"}) {
        // For "_save.loadVar(3)" the text evaluated is "raises(TypeError, lambda:
        // _save.loadVar(3))". The lambda delays the call until raises can catch its error. Calls
        // with too many or too few arguments must give TypeError as well.
        const bool bRaised =
            bp::extract<bool>(bp::eval((std::string("raises(TypeError, lambda: ") + pszCall + ")").c_str(), ns, ns));
        EXPECT_TRUE(bRaised) << pszCall;
    }
}

} // namespace
