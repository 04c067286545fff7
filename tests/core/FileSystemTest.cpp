/*
 * Checks how names are turned into host paths: CFileSystem looks a name up through a stack of
 * search folders with the game-data root at the bottom, and free functions rewrite paths to and
 * from that root. Each fixture test gets a small tree in a temporary folder; ScopedSearchPath
 * pushes the folder of a given file and pops one folder when it ends. Lookup ignores case and
 * accepts both separators, while a found file comes back as spelled on disk. The last test leaves
 * the singleton out and checks the user and documents folders, which depend on the environment.
 */
#include "core/FileSystem.h"

#include "TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A program folder with a generated game-data tree; the file-system
// singleton is rebuilt on it and the old program folder restored after.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sOldProgramFolder = ProgramFolder;
        m_dir.write("Prog/gamedata/Missions/Intro/intro.xml", "<m/>");
        m_dir.write("Prog/gamedata/Missions/Intro/Meshes/boat.vq", "vq");
        m_dir.write("Prog/gamedata/settings.xml", "<s/>");
        m_dir.write("Prog/gamedata/GUI/skin.xml", "<g/>");
        m_dir.write("Prog/readme.txt", "r");
        m_root = m_dir.str() + "/Prog/";
        // The folder is set first and any earlier instance then dropped, so the next Instance()
        // call builds its data root on the temporary tree.
        ProgramFolder = m_root.c_str();
        CFileSystem::DestroyInstance();
    }
    void TearDown() override {
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }

    // A host folder as the search stack keeps it: '\' separators throughout.
    std::string Stacked(std::string path) const {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    testsupport::TempDir m_dir;
    std::string m_root;
    StringA m_sOldProgramFolder;
};

TEST_F(FileSystemTest, FindFileLooksThroughTheSearchFolders) {
    CFileSystem& fs = CFileSystem::Instance();
    EXPECT_EQ(std::string(fs.GetTopSearchPath().c_str()), m_root + "gamedata\\");
    // Pushes the folder Missions/Intro although the case is wrong; the file name at the end is
    // dropped.
    const ScopedSearchPath scope(StringA("MISSIONS\\intro\\INTRO.XML"));
    EXPECT_EQ(fs.GetSearchPathCount(), 2u);

    struct Case {
        const char* name;
        std::string expected; // empty: the name comes back unchanged
    };
    const std::string data = m_root + "gamedata/";
    const std::vector<Case> cases = {
        {"meshes\\BOAT.vq", data + "Missions/Intro/Meshes/boat.vq"},
        {"Meshes/boat.vq", data + "Missions/Intro/Meshes/boat.vq"},
        {"settings.xml", data + "settings.xml"},                     // two folders up
        {"readme.txt", m_root + "readme.txt"},                       // above the data root
        {"\\GUI\\SKIN.XML", data + "GUI/skin.xml"},                  // from the data root
        {"/gui/skin.xml", data + "GUI/skin.xml"},
        {"Missions\\INTRO\\intro.xml", data + "Missions/Intro/intro.xml"},
        {"MISSIONS/Intro/Intro.XML", data + "Missions/Intro/intro.xml"},
        {"nothing/here.xml", ""},
        {"\\nothing\\here.xml", ""},
        {"C:\\Games\\x.xml", ""},
    };
    for (const Case& c : cases) {
        const StringA sFound = fs.FindFile(StringA(c.name), true);
        // A miss returns the name itself, and so does a host path that exists, so the return alone
        // does not tell whether a file was found; IsFilePathExist does.
        EXPECT_EQ(std::string(sFound.c_str()), c.expected.empty() ? c.name : c.expected) << c.name;
        EXPECT_EQ(fs.IsFilePathExist(StringA(c.name), true), !c.expected.empty()) << c.name;
    }
    // Host paths pass through unchanged.
    const StringA sHost((data + "GUI/skin.xml").c_str());
    EXPECT_EQ(fs.FindFile(sHost, true), sHost);
}

TEST_F(FileSystemTest, FindFileWithoutSearchJoinsTheStartFolder) {
    CFileSystem& fs = CFileSystem::Instance();
    const ScopedSearchPath scope(StringA("missions/intro/intro.xml"));
    const std::string top = fs.GetTopSearchPath().c_str();
    EXPECT_EQ(top, Stacked(m_root + "gamedata/Missions/Intro/"));
    // Without the search no file has to exist: the name is joined to the top folder and its '/'
    // turned into '\'. A leading separator goes to the data root instead, past the mission folder.
    EXPECT_EQ(std::string(fs.FindFile(StringA("new.xml"), false).c_str()), top + "new.xml");
    EXPECT_EQ(std::string(fs.FindFile(StringA("a/b.xml"), false).c_str()), top + "a\\b.xml");
    EXPECT_EQ(std::string(fs.FindFile(StringA("/a.xml"), false).c_str()), m_root + "gamedata\\a.xml");
}

TEST_F(FileSystemTest, ScopesAlwaysRemoveTheNewestFolder) {
    CFileSystem& fs = CFileSystem::Instance();
    auto first = std::make_unique<ScopedSearchPath>(StringA("\\GUI\\skin.xml"));
    auto second = std::make_unique<ScopedSearchPath>(StringA("missing\\file.xml"));
    EXPECT_EQ(fs.GetTopSearchPath(), StringA("missing\\"));
    // Ending first pops the newest entry, missing\, and not its own GUI folder, which stays on top
    // until second ends. Between the two, the top folder is therefore not the one second pushed.
    first.reset();
    EXPECT_EQ(std::string(fs.GetTopSearchPath().c_str()), Stacked(m_root + "gamedata/GUI/"));
    second.reset();
    EXPECT_EQ(fs.GetSearchPathCount(), 1u);
    // More pops than pushes never take the data root away.
    fs.PopSearchPath();
    fs.PopSearchPath();
    EXPECT_EQ(fs.GetSearchPathCount(), 1u);
    EXPECT_EQ(std::string(fs.FindFile(StringA("settings.xml"), true).c_str()), m_root + "gamedata/settings.xml");
}

TEST_F(FileSystemTest, PathRewriting) {
    struct FolderCase {
        const char* path;
        bool trim;
        const char* expected;
    };
    const std::vector<FolderCase> folders = {
        {"a\\b\\c\\", true, "a\\b\\"},  {"a\\b\\c\\", false, "a\\b\\c\\"}, {"a/b/c.xml \t", false, "a\\b\\"},
        {"file.xml", false, ""},         {"\\", true, ""},                    {"", false, ""},
    };
    for (const FolderCase& c : folders)
        EXPECT_EQ(GetFolderOfPath(StringA(c.path), c.trim), StringA(c.expected)) << c.path << " " << c.trim;

    const StringA sRoot = StringA(m_root.c_str()) + "gamedata\\";
    EXPECT_EQ(MakeGameDataPath(StringA("\\Missions\\a.xml")), sRoot + "Missions\\a.xml");
    EXPECT_EQ(MakeGameDataPath(StringA("gui/a.xml")), sRoot + "gui/a.xml");
    // A path already under the root, or on a drive of its own, comes back as it is, so a second
    // call changes nothing.
    EXPECT_EQ(MakeGameDataPath(sRoot + "x.xml"), sRoot + "x.xml");
    EXPECT_EQ(MakeGameDataPath(StringA("D:\\other\\x.xml")), StringA("D:\\other\\x.xml"));
    EXPECT_EQ(MakeRelativeDataPath(sRoot + "Missions\\a.xml"), StringA("\\Missions\\a.xml"));
    // Case and separators may differ; the way back gives the same file.
    StringA sOther = sRoot + "Missions/a.xml";
    // Upper-casing changes the temporary folder's name as well, so the root must be recognised
    // regardless of case. The rest keeps the case it came with, hence the comparison without case
    // on the way back.
    sOther.MakeUpper();
    const StringA sRelative = MakeRelativeDataPath(sOther);
    EXPECT_EQ(sRelative, StringA("\\MISSIONS\\A.XML"));
    EXPECT_EQ(MakeGameDataPath(sRelative).CompareNoCase((sRoot + "Missions\\a.xml").c_str()), 0);
    EXPECT_EQ(MakeRelativeDataPath(StringA("elsewhere\\a.xml")), StringA("elsewhere\\a.xml"));
}

StringA s_sLocale;
StringA TestLocale() { return s_sLocale; }

TEST_F(FileSystemTest, LocalePathKeepsTheProgramFolderCase) {
    const StringA sData = StringA(m_root.c_str()) + "gamedata\\";
    EXPECT_EQ(GetGameDataPath(), sData);
    EXPECT_EQ(GetLocalePath(), sData + "locale\\en\\");
    SetLocaleSource(TestLocale);
    // The locale is put in lower case; the program folder before it is not.
    s_sLocale = "RU";
    EXPECT_EQ(GetLocalePath(), sData + "locale\\ru\\");
    s_sLocale = "";
    EXPECT_EQ(GetLocalePath(), sData + "locale\\en\\");
    // The source is global and would otherwise answer for later tests too.
    SetLocaleSource(nullptr);
}

TEST_F(FileSystemTest, ListingsByElementType) {
    m_dir.write("Prog/gamedata/GUI/Fonts/a.dds", "");
    // Names that begin with a dot stay out of the lists asked for below.
    m_dir.write("Prog/gamedata/GUI/.hidden/x", "");
    m_dir.write("Prog/gamedata/GUI/.hidden.xml", "");
    m_dir.write("Prog/gamedata/GUI/tooltips.xml", "");
    m_dir.write("Prog/gamedata/GUI/notes.xml.bak", "");
    CFileSystem& fs = CFileSystem::Instance();

    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(sorted(fs.GetSubDirs(StringA("gui"), CFileSystem::Directory, StringA())), V{"Fonts"});
    EXPECT_EQ(sorted(fs.GetSubDirs(StringA("GUI"), CFileSystem::File, StringA())), (V{"notes.xml.bak", "skin.xml", "tooltips.xml"}));
    // The filter does not look at the last extension alone: notes.xml.bak passes for xml and for
    // bak.
    EXPECT_EQ(sorted(fs.GetSubDirs(StringA("GUI"), CFileSystem::File, StringA("xml"))), (V{"notes.xml.bak", "skin.xml", "tooltips.xml"}));
    EXPECT_EQ(sorted(fs.GetSubDirs(StringA("GUI"), CFileSystem::File, StringA("bak"))), V{"notes.xml.bak"});
    // With All, the same filter gives an empty list.
    EXPECT_TRUE(fs.GetSubDirs(StringA("GUI"), CFileSystem::All, StringA("xml")).empty());
    EXPECT_EQ(sorted(fs.GetSubDirs(StringA(), CFileSystem::All, StringA())), (V{"GUI", "Missions", "settings.xml"}));
    EXPECT_EQ(sorted(fs.GetSubDirs(StringA((m_root + "gamedata/Missions").c_str()), CFileSystem::All, StringA())), V{"Intro"});
    EXPECT_TRUE(fs.GetSubDirs(StringA("absent"), CFileSystem::All, StringA()).empty());
}

TEST(FixedFoldersTest, UserAndDocumentsFoldersAreCreatedOnce) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir.str() + "/data");
    testsupport::ScopedEnv docs("XDG_DOCUMENTS_DIR", dir.str() + "/Docs");
    // Forgets folders an earlier test may have decided on, so that the variables set above count.
    ResetFixedFolders();
    EXPECT_EQ(std::string(GetUserFolderPath().c_str()), dir.str() + "/data/Korvane/");
    EXPECT_EQ(std::string(GetDocumentsFolderPath().c_str()), dir.str() + "/Docs/Korvane/");
    EXPECT_TRUE(fs::is_directory(dir.path() / "data/Korvane"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "Docs/Korvane"));
    {
        // Decided once: a changed environment has no effect until reset.
        testsupport::ScopedEnv other("XDG_DATA_HOME", dir.str() + "/other");
        EXPECT_EQ(std::string(GetUserFolderPath().c_str()), dir.str() + "/data/Korvane/");
    }
    // Without this, later tests could be given folders inside the temporary directory of this one.
    ResetFixedFolders();
}

} // namespace
