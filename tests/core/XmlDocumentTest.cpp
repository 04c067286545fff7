/*
 * Pins down how XmlDocument opens, reads, edits and saves documents, mostly on real files in a
 * temporary program folder. A typical test writes raw bytes with WriteData, opens them by name or
 * full path, moves the cursor with EnterChild, NextSibling and LeaveChild, and compares what the
 * readers return or what Save put on disk. Refused numbers and failed opens are observed through
 * the captured log. The program folder, the file system instance and the registered document cache
 * are shared by the whole process, so the fixture sets them up and puts them back around each
 * test.
 */
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "platform/os/TextCodec.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A program folder with a game-data tree; the file system is rebuilt on it
// and the log captured.
class XmlDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sOldProgramFolder = ProgramFolder;
        m_dir.write("Prog/gamedata/readme.txt", "r");
        m_root = m_dir.str() + "/Prog/";
        ProgramFolder = m_root.c_str();
        // Must follow the change of ProgramFolder: the next use of CFileSystem::Instance() then
        // builds a file system on the temporary tree instead of keeping the previous one.
        CFileSystem::DestroyInstance();
    }
    void TearDown() override {
        // A cache registered by a test is a local of that test's body, so the pointer to it must
        // not stay registered for the next test.
        XmlDocument::SetDocumentCache(nullptr);
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }

    std::string Data(const std::string& relative) const { return m_root + "gamedata/" + relative; }
    void WriteData(const std::string& relative, const std::string& bytes) const {
        m_dir.write("Prog/gamedata/" + relative, bytes);
    }

    testsupport::TempDir m_dir;
    testsupport::LogCapture m_log;
    std::string m_root;
    StringA m_sOldProgramFolder;
};

TEST_F(XmlDocumentTest, SavedBytesAreDeclarationTabsAndNoByteOrderMark) {
    const std::string path = Data("out/golden.xml");
    // Written just to bring the "out" folder into being: Save fails when the target folder is
    // missing.
    WriteData("out/old.txt", "");
    {
        XmlDocument doc(StringA(path.c_str()), true);
        ASSERT_TRUE(doc.IsOpen());
        doc.WriteInt("count", -3);
        // Floats are written with six significant digits, as "%g" does: 1000001 becomes 1e+06 and
        // loses its last digit, while 0.1 stays short.
        doc.WriteFloat("big", 1000001.0);
        doc.WriteFloat("tenth", 0.1);
        doc.WriteText("name", "Fish & \"Chips\" <1>");
        // BeginChild moves the cursor into the new element, so LeaveChild has to follow or the
        // next write would land inside "empty".
        doc.BeginChild("empty");
        doc.LeaveChild();
        doc.WriteFloat2("pos", float2(1.5f, -2.0f));
        ASSERT_TRUE(doc.Save());
    }
    // Numbers go into a "val" attribute, texts into the element's content, and a vector into one
    // child element per component. In content '&', '<' and '>' are escaped but double quotes are
    // not.
    const std::string expected = "<?xml version=\"1.0\"?>\n"
                                 "<root>\n"
                                 "\t<count val=\"-3\" />\n"
                                 "\t<big val=\"1e+06\" />\n"
                                 "\t<tenth val=\"0.1\" />\n"
                                 "\t<name>Fish &amp; \"Chips\" &lt;1&gt;</name>\n"
                                 "\t<empty />\n"
                                 "\t<pos>\n"
                                 "\t\t<x val=\"1.5\" />\n"
                                 "\t\t<y val=\"-2\" />\n"
                                 "\t</pos>\n"
                                 "</root>\n";
    EXPECT_EQ(testsupport::readFile(path), expected);
}

TEST_F(XmlDocumentTest, EveryTextSurvivesSaveAndReloadUnchanged) {
    // Each text attacks a different step: markup characters and ready-made references test
    // escaping, blanks and line ends test what the parser might trim or normalise, control and
    // high bytes test the encoding. "&amp;" must come back as those five characters, not as '&'.
    const std::vector<std::string> texts = {
        "a&b", "&amp;", "&#65;", "<tag attr=\"v\">", "\"double\" and 'single'", "]]>",
        "  padded  ", "   ", "line1\nline2", "cr\r\nlf", "tab\there", "\x01\x1f control",
        "\xC0\xE1\xE2 cyrillic bytes", "plain",
    };
    const std::string path = Data("texts.xml");
    {
        XmlDocument doc(StringA(path.c_str()), true);
        for (const std::string& text : texts)
            doc.WriteText("t", text.c_str());
        ASSERT_TRUE(doc.Save());
    }
    // Two cycles: a text that changed would grow on the second one.
    for (int cycle = 0; cycle < 2; ++cycle) {
        std::vector<std::string> read;
        {
            XmlDocument doc(StringA(path.c_str()), false);
            ASSERT_TRUE(doc.IsOpen());
            if (doc.EnterChild("t")) {
                do {
                    read.emplace_back(doc.GetText());
                } while (doc.NextSibling("t"));
            }
            // Saves what was just read over the same file, so the second cycle reads the output of
            // a load and save rather than the text first written.
            ASSERT_TRUE(doc.Save());
        }
        // Stops the test on a lost or extra element before the loop below indexes both lists by
        // the same number.
        ASSERT_EQ(read.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(read[i], texts[i]) << "text " << i << " in cycle " << cycle;
    }
}

TEST_F(XmlDocumentTest, CdataSectionsReadAsTheirText) {
    // Inside CDATA the '<' and '&&' are plain characters, and a single ']' does not end the
    // section because that takes "]]>". The text outside it still has its references decoded, so
    // "a&amp;b" reads as "a&b".
    WriteData("cdata.xml", "<root><plain>a&amp;b</plain><code><![CDATA[if (a < b && c) { x = \"]\"; }]]></code>"
                           "<empty><![CDATA[]]></empty></root>");
    XmlDocument doc(StringA("cdata.xml"), false);
    ASSERT_TRUE(doc.IsOpen());
    EXPECT_STREQ(doc.ReadText("plain"), "a&b");
    EXPECT_STREQ(doc.ReadText("code"), "if (a < b && c) { x = \"]\"; }");
    EXPECT_STREQ(doc.ReadText("empty"), "");
}

TEST_F(XmlDocumentTest, DeclaredEncodingsGiveTheSameEngineNames) {
    // "Корабль" (a ship): in Windows-1251, UTF-8 and ISO-8859-5.
    const std::string cp1251 = "\xCA\xEE\xF0\xE0\xE1\xEB\xFC";
    const std::string utf8 = "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBB\xD1\x8C";
    const std::string iso88595 = "\xBA\xDE\xE0\xD0\xD1\xDB\xEC";
    const auto body = [](const std::string& name) { return "<root><name>" + name + "</name></root>"; };
    const auto declared = [&](const char* encoding, const std::string& name) {
        return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>" + body(name);
    };
    // Builds UTF-16 input from Windows-1251 text. The codec delivers little-endian pairs, and for
    // big-endian each pair is swapped: 'A' is 41 00 in one order and 00 41 in the other. The mark
    // is optional so that detection can be tested with the declaration alone.
    const auto utf16 = [](const std::string& text, bool littleEndian, bool mark) {
        std::string out = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
        const std::string wide = os::TextCodec::FromCp1251(text, os::TextEncoding::Utf16Le);
        for (size_t i = 0; i + 1 < wide.size(); i += 2) {
            out += littleEndian ? wide[i] : wide[i + 1];
            out += littleEndian ? wide[i + 1] : wide[i];
        }
        return out;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no declaration: engine text as it is", body(cp1251)},
        {"declared Windows-1251", declared("windows-1251", cp1251)},
        {"declared cp1251", declared("CP1251", cp1251)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + body(utf8)},
        {"declared UTF-8", declared("UTF-8", utf8)},
        {"declared utf-8 in single quotes", "<?xml version='1.0' encoding='utf-8'?>" + body(utf8)},
        {"declared ISO-8859-5", declared("ISO-8859-5", iso88595)},
        {"UTF-16 with its mark", utf16(body(cp1251), true, true)},
        {"UTF-16 big-endian with its mark", utf16(body(cp1251), false, true)},
        {"declared UTF-16 without a mark", utf16(declared("UTF-16", cp1251), true, false)},
        {"declared UTF-16BE without a mark", utf16(declared("UTF-16BE", cp1251), false, false)},
    };
    // The same file name is rewritten for each encoding, so every open has to read the disk again.
    // Whatever the input bytes, the name must come out as the same seven Windows-1251 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteData("named.xml", c.bytes);
        XmlDocument doc(StringA("named.xml"), false);
        ASSERT_TRUE(doc.IsOpen());
        EXPECT_EQ(std::string(doc.ReadText("name")), cp1251);
    }
    // A name iconv does not know leaves the text as it is read today.
    WriteData("named.xml", declared("no-such-charset", cp1251));
    XmlDocument doc(StringA("named.xml"), false);
    EXPECT_EQ(std::string(doc.ReadText("name")), cp1251);
    // A character Windows-1251 lacks becomes the replacement.
    WriteData("named.xml", declared("UTF-8", "\xE4\xB8\xAD" + utf8));
    XmlDocument replaced(StringA("named.xml"), false);
    // The three UTF-8 bytes E4 B8 AD are one character and so give a single '?'; the text after it
    // is still converted.
    EXPECT_EQ(std::string(replaced.ReadText("name")), "?" + cp1251);
}

TEST_F(XmlDocumentTest, IterationVisitsEverySiblingAndEndsOnTheParent) {
    WriteData("list.xml", "<root><list><entry val=\"1\"/><other val=\"9\"/><entry val=\"2\"/>"
                          "<entry val=\"3\"/></list><single val=\"7\"/></root>");
    XmlDocument doc(StringA("list.xml"), false);
    ASSERT_TRUE(doc.IsOpen());
    // A failed EnterChild leaves the cursor where it was, so callers must not pair it with
    // LeaveChild.
    EXPECT_FALSE(doc.EnterChild("missing"));
    EXPECT_STREQ(doc.GetCursor().name(), "root");
    EXPECT_FALSE(doc.EnterChild("ROOT")); // names are case-sensitive

    ASSERT_TRUE(doc.EnterChild("list"));
    std::vector<int> values;
    ASSERT_TRUE(doc.EnterChild("entry"));
    do {
        values.push_back(doc.GetInt());
    } while (doc.NextSibling("entry"));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    // The NextSibling call that finds no further "entry" also climbs to the parent. The LeaveChild
    // below therefore leaves "list"; another one after the loop for "entry" would go a level too
    // far.
    EXPECT_STREQ(doc.GetCursor().name(), "list");
    doc.LeaveChild();

    ASSERT_TRUE(doc.EnterChild("single"));
    EXPECT_EQ(doc.GetInt(), 7);
    doc.LeaveChild();
    EXPECT_STREQ(doc.GetCursor().name(), "root");
}

// Texts that are not wholly a number of the reader's kind are refused with
// a line naming the element and read as 0, like a missing value.
TEST_F(XmlDocumentTest, TypedReadersRefuseWhatIsNotANumberAndDefaultToZero) {
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText("<root><digits val=\"12abc\"/><exp val=\"3.5e\"/><neg val=\"-4.25\"/>"
                              "<whole val=\" 6.0 \"/><noval/><name>boat</name><blank></blank></root>"));
    struct Case {
        const char* name;
        int nInt;
        float fFloat;
        // Log lines expected from ReadInt and ReadFloat together, so 2 means that both refused the
        // text.
        size_t nRefusals;
    };
    // "-4.25" is a float but not a whole number, so just ReadInt refuses it and the count is 1. "
    // 6.0 " passes both readers, since surrounding blanks and a zero fraction do no harm. A
    // missing value or element reads as 0 without a log line.
    const std::vector<Case> cases = {
        {"digits", 0, 0.0f, 2}, {"exp", 0, 0.0f, 2},   {"neg", 0, -4.25f, 1},
        {"whole", 6, 6.0f, 0},  {"noval", 0, 0.0f, 0}, {"absent", 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        const size_t nBefore = m_log.Lines().size();
        EXPECT_EQ(doc.ReadInt(c.name), c.nInt) << c.name;
        EXPECT_FLOAT_EQ(doc.ReadFloat(c.name), c.fFloat) << c.name;
        EXPECT_EQ(m_log.Lines().size() - nBefore, c.nRefusals) << c.name;
    }
    EXPECT_TRUE(m_log.Contains("Refused '12abc' for 'root.digits'")) << m_log.Lines().front();
    EXPECT_STREQ(doc.ReadText("name"), "boat");
    EXPECT_STREQ(doc.ReadText("blank"), "");
    EXPECT_STREQ(doc.ReadText("absent"), "");

    StringA sOut("kept");
    // ReadString treats an empty element like an absent one: it returns false and leaves the
    // output alone, so a caller can preset a default. ReadText returns "" for both.
    EXPECT_FALSE(doc.ReadString("blank", sOut));
    EXPECT_FALSE(doc.ReadString("absent", sOut));
    EXPECT_STREQ(sOut.c_str(), "kept");
    EXPECT_TRUE(doc.ReadString("name", sOut));
    EXPECT_STREQ(sOut.c_str(), "boat");
}

// The game asks for files in any case and with either separator; a refusal
// names the file as it lies on disk.
TEST_F(XmlDocumentTest, ARefusedNumberNamesItsFileAsItLiesOnDisk) {
    WriteData("NAVALS/Elco/def.xml", "<root><hp val=\"lots\"/></root>");
    for (const std::string asked : {Data("navals\\elco\\DEF.XML"), Data("NAVALS/Elco/def.xml")}) {
        SCOPED_TRACE(asked);
        XmlDocument doc(asked.c_str(), false);
        ASSERT_TRUE(doc.IsOpen());
        // Opening the file may log as well, so the count is taken after it and the one new line
        // must come from ReadFloat.
        const size_t nBefore = m_log.Lines().size();
        EXPECT_EQ(doc.ReadFloat("hp"), 0.0f);
        ASSERT_EQ(m_log.Lines().size(), nBefore + 1);
        EXPECT_NE(m_log.Lines().back().find("in '" + Data("NAVALS/Elco/def.xml") + "': not a number"), std::string::npos)
            << m_log.Lines().back();
    }
}

TEST_F(XmlDocumentTest, VectorsAndMatricesRoundTripAtSixDigits) {
    // A document made without a file already has a "root" element, and the cursor stands on it,
    // ready for writing.
    XmlDocument doc;
    float4x3 m;
    for (int i = 0; i < 12; ++i)
        m.Data()[i] = 1.2345678f * float(i + 1);
    doc.WriteMatrix("world", m);
    doc.WriteFloat3("dir", float3(0.5f, -1e-7f, 123456789.0f));
    doc.WriteFloat4("col", float4(1, 2, 3, 4));

    float4x3 mRead;
    ASSERT_TRUE(doc.EnterChild("world"));
    doc.ReadMatrix(mRead);
    doc.LeaveChild();
    for (int i = 0; i < 12; ++i) {
        char szRounded[32];
        // Repeats the rounding of the writer, so the comparison can be exact. The first value,
        // 1.2345678, is stored as 1.23457 and must be read back as the float nearest to that, not
        // to the original.
        std::snprintf(szRounded, sizeof szRounded, "%g", double(m.Data()[i]));
        EXPECT_EQ(mRead.Data()[i], float(std::atof(szRounded))) << i;
    }
    float3 v;
    ASSERT_TRUE(doc.EnterChild("dir"));
    doc.ReadFloat3(v);
    doc.LeaveChild();
    // 123456789 has nine digits and comes back as 1.23457e+08; the other two components fit into
    // six digits and are unchanged.
    EXPECT_EQ(v, float3(0.5f, -1e-7f, 1.23457e+08f));
    float4 c;
    ASSERT_TRUE(doc.EnterChild("col"));
    doc.ReadFloat4(c);
    doc.LeaveChild();
    EXPECT_EQ(c, float4(1, 2, 3, 4));
    EXPECT_STREQ(doc.GetCursor().name(), "root");
}

TEST_F(XmlDocumentTest, FailedOpensLogLeaveNothingPushedAndStaySafe) {
    WriteData("broken.xml", "<root><open></root>");
    WriteData("empty.xml", "");
    struct Case {
        const char* name;
        std::string message;
    };
    // In "<root><open></root>" the two opening tags take bytes 0 to 11 and "</" bytes 12 and 13,
    // so the mismatching name starts at offset 14. A missing file has a message of its own,
    // different from a file that is there but cannot be parsed.
    const std::vector<Case> cases = {
        {"nothere.xml", "Could not find file '"},
        {"broken.xml",
         "Could not load file '" + Data("broken.xml") + "' : pugiXML read file error. Start-end tags mismatch at offset 14"},
        {"empty.xml", "empty.xml' : pugiXML read file error. the file cannot be read or is empty"},
    };
    CFileSystem& fs = CFileSystem::Instance();
    // An open document adds its folder to the search path. The count is compared after each failed
    // open to show that no folder is left behind for later lookups.
    const uint32_t dwFolders = fs.GetSearchPathCount();
    for (const Case& c : cases) {
        XmlDocument doc(StringA(c.name), false);
        EXPECT_FALSE(doc.IsOpen()) << c.name;
        EXPECT_EQ(fs.GetSearchPathCount(), dwFolders) << c.name;
        EXPECT_TRUE(m_log.Contains(c.message)) << c.name;
        // On a document that failed to open, readers return their defaults and writers do nothing.
        // In particular the writes must not create a root, or IsOpen would turn true and Save
        // could replace the file.
        EXPECT_FALSE(doc.EnterChild("open"));
        EXPECT_EQ(doc.ReadInt("x"), 0);
        EXPECT_STREQ(doc.GetText(), "");
        doc.WriteInt("x", 1);
        doc.BeginChild("y");
        EXPECT_FALSE(doc.IsOpen());
        // Saving an empty document would replace the file with nothing usable.
        EXPECT_FALSE(doc.Save()) << c.name;
    }
    // The refused Save left the damaged file byte for byte as it was, so its content can still be
    // repaired by hand.
    EXPECT_EQ(testsupport::readFile(Data("broken.xml")), "<root><open></root>");
}

TEST_F(XmlDocumentTest, DeclarationAloneOpensSilentlyWithNothingInIt) {
    WriteData("declonly.xml", "<?xml version=\"1.0\"?>\n<!-- nothing yet -->\n");
    CFileSystem& fs = CFileSystem::Instance();
    const uint32_t dwFolders = fs.GetSearchPathCount();
    {
        XmlDocument doc(StringA("declonly.xml"), false);
        // The file parses but has no root element, so IsOpen is false although nothing failed.
        // Unlike after a failed open, the folder is on the search path here and goes away with the
        // document.
        EXPECT_FALSE(doc.IsOpen());
        EXPECT_EQ(fs.GetSearchPathCount(), dwFolders + 1) << "its folder is searched while it is open";
        EXPECT_FALSE(m_log.Contains("Could not")) << "no error for an empty document";
    }
    EXPECT_EQ(fs.GetSearchPathCount(), dwFolders);
}

TEST_F(XmlDocumentTest, CharacterReferencesBecomeWindows1251Text) {
    const struct {
        const char* xml;
        const char* attribute; // of <root a="...">
        const char* text;      // of the root element
    } cases[] = {
        // Cyrillic Zhe in decimal and hexadecimal; ASCII references stay markup-safe.
        {"<root a=\"&#1046;&#x416;&#65;&#60;\">&#1046;</root>", "\xC6\xC6" "A<", "\xC6"},
        // A character Windows-1251 lacks becomes '?'; the euro sign has a byte.
        {"<root a=\"&#x4E2D;\">&#8364;</root>", "?", "\x88"},
        // Comments are left alone; raw Windows-1251 bytes pass.
        {"<root a=\"\xC6\"><!-- &#1046; -->y</root>", "\xC6", "y"},
        // Not a reference: copied as written, then refused or kept by the parser.
        {"<root a=\"&amp;#1046;\">x</root>", "&#1046;", "x"},
    };
    // In the last case the parser turns "&amp;" into '&' and stops there, so the value is the text
    // "&#1046;" and is not decoded a second time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlDocument doc;
        ASSERT_TRUE(doc.ParseText(c.xml));
        EXPECT_STREQ(doc.GetCursor().attribute("a").value(), c.attribute);
        EXPECT_STREQ(doc.GetCursor().child_value(), c.text);
    }
}

TEST_F(XmlDocumentTest, OpenDocumentPushesItsFolderAndSavesBackInPlace) {
    WriteData("Settings/Game/options.xml", "<root><volume val=\"5\"/></root>");
    WriteData("Settings/Game/near.txt", "n");
    CFileSystem& fs = CFileSystem::Instance();
    const uint32_t dwFolders = fs.GetSearchPathCount();
    {
        XmlDocument doc(StringA("settings/GAME/Options.xml"), false);
        ASSERT_TRUE(doc.IsOpen());
        EXPECT_EQ(fs.GetSearchPathCount(), dwFolders + 1);
        // The bare name is found because the document's own folder is on the search path while it
        // is open; files next to a document can be named without a path.
        EXPECT_TRUE(fs.IsFilePathExist(StringA("near.txt"), true));
        // The path starts below the game-data folder, uses '\' separators and has the spelling
        // found on disk, not the one asked for.
        EXPECT_STREQ(doc.GetFullPath().c_str(), "\\Settings\\Game\\options.xml");
        doc.WriteInt("music", 2);
        ASSERT_TRUE(doc.Save());
    }
    EXPECT_EQ(fs.GetSearchPathCount(), dwFolders);
    // Opened anew after the first document is gone, so the values come from the file: the old
    // "volume" was kept and "music" was added.
    XmlDocument again(StringA("Settings/Game/options.xml"), false);
    EXPECT_EQ(again.ReadInt("volume"), 5);
    EXPECT_EQ(again.ReadInt("music"), 2);
}

TEST_F(XmlDocumentTest, SavingIntoAMissingFolderFailsAndWritesNothing) {
    const std::string path = m_dir.str() + "/no/such/folder/out.xml";
    XmlDocument doc(StringA(path.c_str()), true);
    // The write itself succeeds or fails in memory; the missing folder shows up no earlier than in
    // Save, whose result therefore has to be checked.
    doc.WriteInt("a", 1);
    EXPECT_FALSE(doc.Save());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(XmlDocumentTest, HdrCoefficientsComeFromTheirElementOrFromTheRoot) {
    XmlDocument withElement;
    ASSERT_TRUE(withElement.ParseText("<sky><hdr_coeffs><x val=\"0.5\"/><y val=\"2\"/></hdr_coeffs></sky>"));
    float2 v;
    withElement.ReadHdrCoeffs(v);
    EXPECT_EQ(v, float2(0.5f, 2.0f));
    // With the element present, the reader goes into it and returns the cursor to where it
    // started.
    EXPECT_STREQ(withElement.GetCursor().name(), "sky");

    XmlDocument without;
    ASSERT_TRUE(without.ParseText("<sky><x val=\"3\"/><y val=\"4\"/></sky>"));
    without.ReadHdrCoeffs(v);
    EXPECT_EQ(v, float2(3.0f, 4.0f));
    // Without the element, x and y are taken from the root itself, and the cursor ends one level
    // higher, on the document node. Code that reads on after this call has to enter the root
    // again.
    EXPECT_EQ(without.GetCursor().type(), pugi::node_document);
}

// A mission cache that holds one document under one name.
class FakeCache : public IXmlDocumentCache {
public:
    // Returns true for unknown names too: the answer is then a null document with a fault text,
    // which XmlDocument reports as a failed load.
    bool FindDocument(const StringA& sName, bool, XmlCacheEntry& entry) override {
        ++m_nLookups;
        entry.sPath = sName;
        entry.pDocument = sName == "shared.xml" ? &m_document : nullptr;
        if (!entry.pDocument)
            entry.sFault = "Unexpected end at offset 3";
        return true;
    }
    pugi::xml_document m_document;
    int m_nLookups = 0;
};

TEST_F(XmlDocumentTest, MissionCacheSharesDocumentsWhileRegistered) {
    // Declared before the documents that use it, so it is destroyed after them; they point at its
    // tree without owning it.
    FakeCache cache;
    cache.m_document.load_string("<root><speed val=\"30\"/></root>");
    XmlDocument::SetDocumentCache(&cache);
    {
        XmlDocument doc(StringA("shared.xml"), false);
        ASSERT_TRUE(doc.IsOpen());
        EXPECT_FALSE(doc.OwnsDocument());
        EXPECT_EQ(doc.GetDocument(), &cache.m_document);
        EXPECT_EQ(doc.ReadInt("speed"), 30);
    }
    // The borrowing document is gone by now, and the shared tree must still be intact for the next
    // user.
    EXPECT_EQ(cache.m_document.first_child().child("speed").attribute("val").as_int(), 30);

    XmlDocument missing(StringA("Missing.xml"), false);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(m_log.Contains("Could not load file 'Missing.xml' : pugiXML read file error. Unexpected end at offset 3"));
    // One lookup for each of the two opens by name, including the one that failed.
    EXPECT_EQ(cache.m_nLookups, 2);

    // Attaching an entry without a document gives an object that is not open, not a null pointer,
    // and logs the failure.
    const auto pAttached = XmlDocument::Attach(XmlCacheEntry{StringA("x.xml"), nullptr});
    EXPECT_FALSE(pAttached->IsOpen());
    EXPECT_TRUE(m_log.Contains("Could not load xml file"));
}

} // namespace
