// "_filesystem" over a temporary game-data tree: existence tests through the
// search folders and folder listings by entry kind.
#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace bp = boost::python;

// Builds a small tree with one entry for each rule of the listings and leaves the objects to the
// tests. The program folder and the file service are process-wide, so TearDown restores the one
// and drops the other.
class FileSystemModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripttest::StartPython();
        m_sOldProgramFolder = ProgramFolder;
        m_dir.write("prog/gamedata/a/b.xml", "<root/>");
        m_dir.write("prog/gamedata/missions/m1.py", "");
        // A name without an extension: it shows up among all entries, but neither as a file nor as
        // a directory.
        m_dir.write("prog/gamedata/missions/readme", "");
        // A name that starts with a dot, expected in none of the listings.
        m_dir.write("prog/gamedata/missions/.hidden.py", "");
        m_dir.write("prog/gamedata/missions/sub/x.xml", "");
        // Lies one level above the game data, so a refusal to answer about it cannot be put down
        // to a missing file.
        m_dir.write("prog/above.xml", "");
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        // Must follow the change of ProgramFolder, so that the service is made anew for this tree.
        CFileSystem::DestroyInstance();
        m_ns = scripttest::ScriptNamespace();
        scripttest::RunIn(m_ns, "import _filesystem\n"
                                "from _filesystem import fsElementType\n"
                                "fs = _filesystem.getFileSystem()\n");
    }
    void TearDown() override
    {
        m_ns.attr("clear")();
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }
    // A Python exception is not caught here, so it leaves the test body and fails the test;
    // expected ones are wrapped in raises().
    bool Eval(const std::string& expression) { return bp::extract<bool>(bp::eval(expression.c_str(), m_ns, m_ns)); }
    // Gathers the names in a set, so the tests do not depend on the order in which the folder is
    // read.
    std::set<std::string> Listed(const std::string& call)
    {
        std::set<std::string> names;
        const bp::object list = bp::eval(call.c_str(), m_ns, m_ns);
        for (bp::ssize_t i = 0; i < bp::len(list); ++i)
            names.insert(bp::extract<std::string>(list[i])());
        return names;
    }

    testsupport::TempDir m_dir;
    StringA m_sOldProgramFolder;
    bp::object m_ns;
};

TEST_F(FileSystemModuleTest, ListingsByKind)
{
    using Names = std::set<std::string>;
    struct Case {
        std::string call;
        Names expected;
    };
    // An absolute path is accepted as long as it leads into the game data, here with a slash at
    // its end.
    const std::string absolute = m_dir.str() + "/prog/gamedata/missions/";
    // A folder that does not exist, or a file given in place of a folder, yields an empty list and
    // no error.
    const Case cases[] = {
        {"fs.getSubDirs('missions')", {"m1.py", "readme", "sub"}},
        {"fs.getSubDirs('missions', fsElementType.All)", {"m1.py", "readme", "sub"}},
        {"fs.getSubDirs('missions', fsElementType.File)", {"m1.py"}},
        {"fs.getSubDirs('missions', fsElementType.Directory)", {"sub"}},
        {"fs.getSubDirs('')", {"a", "missions"}},
        {"fs.getSubDirs('nowhere')", {}},
        {"fs.getSubDirs('missions/m1.py')", {}},
        {"fs.getSubDirs('" + absolute + "', fsElementType.File)", {"m1.py"}},
    };
    // The working folder belongs to the whole process, so a listing must leave it as it was.
    const std::filesystem::path before = std::filesystem::current_path();
    for (const Case& c : cases)
        EXPECT_EQ(Listed(c.call), c.expected) << c.call;
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_TRUE(Eval("type(fs.getSubDirs('missions')) is list"));
}

TEST_F(FileSystemModuleTest, ExistenceThroughTheSearchFolders)
{
    struct Case {
        const char* pszCall;
        bool bExpected;
    };
    // Both separators work: the second name reaches Python as a\b.xml. The empty name stands for
    // the game-data folder and exists. The optional second argument changes none of these answers.
    const Case cases[] = {
        {"fs.isFilePathExist('a/b.xml')", true},
        {"fs.isFilePathExist('a\\\\b.xml')", true},
        {"fs.isFilePathExist('a/c.xml')", false},
        // Found beside the game data, but not in it: scripts learn nothing.
        {"fs.isFilePathExist('above.xml')", false},
        {"fs.isFilePathExist('above.xml', True)", false},
        {"fs.isFilePathExist('above.xml', False)", false},
        {"fs.isFilePathExist('a/b.xml', False)", true},
        {"fs.isFilePathExist('')", true},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.pszCall), c.bExpected) << c.pszCall;
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// Paths that leave the game data, absolute or by "..": no answer about them,
// whether the file or folder exists or not; ".." within the data is fine.
TEST_F(FileSystemModuleTest, NothingOutsideTheGameDataIsAnswered)
{
    const std::string prog = m_dir.str() + "/prog";
    // Several of these do exist, and are refused all the same. In missions/../../above.xml the
    // first ".." leads back to the game data and the second one out of it, to the real above.xml.
    const std::string outside[] = {
        "'/etc/passwd'", "'/etc'", "'../above.xml'", "'..\\\\above.xml'", "'../../..'", "'missions/../../above.xml'",
        "'" + prog + "/above.xml'", "'" + prog + "/gamedata/../above.xml'", "'" + prog + "'",
    };
    for (const std::string& path : outside) {
        EXPECT_FALSE(Eval("fs.isFilePathExist(" + path + ")")) << path;
        EXPECT_FALSE(Eval("fs.isFilePathExist(" + path + ", False)")) << path;
        EXPECT_TRUE(Listed("fs.getSubDirs(" + path + ")").empty()) << path;
    }
    EXPECT_TRUE(Listed("fs.getSubDirs('..')").empty());
    // A rooted path is the game data's own.
    EXPECT_EQ(Listed("fs.getSubDirs('/')"), (std::set<std::string>{"a", "missions"}));
    // The ".." only undoes missions here, so the path never leaves the game data.
    EXPECT_TRUE(Eval("fs.isFilePathExist('missions/../a/b.xml')"));
    EXPECT_EQ(Listed("fs.getSubDirs('missions/..')"), (std::set<std::string>{"a", "missions"}));
    EXPECT_EQ(Listed("fs.getSubDirs('" + prog + "/gamedata/missions/sub')"), (std::set<std::string>{"x.xml"}));
}

TEST_F(FileSystemModuleTest, EveryObjectActsOnTheOneService)
{
    // Each call hands out a new Python object, so scripts cannot compare them by identity; all of
    // them stand for the same service.
    EXPECT_TRUE(Eval("_filesystem.getFileSystem() is not _filesystem.getFileSystem()"));
    EXPECT_TRUE(Eval("isinstance(fs, _filesystem.FileSystem)"));
    // A service made anew after the object was handed out is still the one asked.
    CFileSystem::DestroyInstance();
    EXPECT_TRUE(Eval("fs.isFilePathExist('a/b.xml')"));
    // The numbers are pinned because scripts can see them through int().
    EXPECT_TRUE(Eval("(int(fsElementType.File), int(fsElementType.Directory), int(fsElementType.All)) == (0, 1, 2)"));
}

TEST_F(FileSystemModuleTest, WrongArgumentsRaiseTypeError)
{
    // The lambda delays the call until raises() can catch its exception. The plain 0 is refused
    // although fsElementType.File has that value, as an integer is not turned into the enum.
    for (const char* pszCall : {"fs.isFilePathExist(None)", "fs.isFilePathExist(3)", "fs.getSubDirs(None)",
                                "fs.getSubDirs('missions', 0)", "fs.isFilePathExist('a/b.xml', True, 1)"})
        EXPECT_TRUE(Eval(std::string("raises(TypeError, lambda: ") + pszCall + ")")) << pszCall;
    // Scripts cannot make a service of their own.
    EXPECT_TRUE(Eval("raises(RuntimeError, lambda: _filesystem.FileSystem())"));
}

} // namespace
