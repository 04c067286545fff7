/*
 * Checks how a record held by pointer is written and read: as a class id alone, inline, or through
 * a file of its own. Each test builds an AllFields owner, sends it through strings or through
 * files in the fixture's folder, then looks at the resulting pointers and at the lines in m_log.
 * Files that a reference names have to exist before LoadOwner runs, except where a missing one is
 * the case under test. The later tests feed in loops and deep nesting and expect a null pointer
 * and one log line.
 */
#include "EdaxFixture.h"
#include "EdaxTestRecords.h"

#include "core/XmlDocument.h"

#include <filesystem>
#include <string>

using namespace edaxtest;

class ObjectRefTest : public EdaxFixture {
protected:
    void Write(const std::string& sRelative, const std::string& sText) { m_pFolder->Write(sRelative, sText); }

    void LoadOwner(AllFields& owner, const std::string& sRelative)
    {
        XmlDocument doc(DataPath(sRelative), false);
        owner.LoadXml(doc);
    }

    // Counts by a fragment of the logged text, so the two must match letter for letter.
    size_t TransportErrors() const { return CountLog("Error while transfering struct"); }
};

// The three ways a record with a file of its own is written, and reading the
// file form back.
TEST_F(ObjectRefTest, ReferenceModes)
{
    std::filesystem::create_directories(GameData() / "parts");
    AllFields owner;
    EXPECT_EQ(owner.SaveToString().Find(StringA("<main")), -1);   // a null pointer writes nothing
    owner.m_pMain = new Part;
    owner.m_pMain->m_sClassId = "part";
    owner.m_pMain->m_sRef = "parts/main.xml";
    owner.m_pMain->m_fMass = 3;

    // The closing tag straight after the class id shows that neither the mass nor the reference
    // was written.
    const StringA sClassOnly = owner.SaveToString(EDAX_MODE_CLASS_ONLY, 0);
    EXPECT_NE(sClassOnly.Find(StringA("<main>\n\t\t<clsid>part</clsid>\n\t</main>")), -1) << sClassOnly.c_str();

    // Has to run before SaveToFile below, which creates parts/main.xml and would spoil the check
    // that inline mode writes no file.
    const StringA sInline = owner.SaveToString(EDAX_MODE_INLINE, 0);
    EXPECT_NE(sInline.Find(StringA("<clsid>part</clsid>\n\t\t<mass val=\"3\" />")), -1) << sInline.c_str();
    EXPECT_EQ(sInline.Find(StringA("<ref>")), -1);
    EXPECT_FALSE(std::filesystem::exists(GameData() / "parts" / "main.xml"));

    owner.SaveToFile(DataPath("owner.xml"));
    const std::string sOwnerFile = testsupport::readFile(GameData() / "owner.xml");
    EXPECT_NE(sOwnerFile.find("<clsid>part</clsid>\n\t\t<ref>parts/main.xml</ref>\n\t</main>"), std::string::npos)
        << sOwnerFile;
    EXPECT_NE(testsupport::readFile(GameData() / "parts" / "main.xml").find("<mass val=\"3\" />"), std::string::npos);

    AllFields loaded;
    LoadOwner(loaded, "owner.xml");
    ASSERT_NE(loaded.m_pMain, nullptr);
    EXPECT_EQ(loaded.m_pMain->m_fMass, 3.0f);
    EXPECT_STREQ(loaded.m_pMain->m_sRef.c_str(), "parts/main.xml");
    EXPECT_STREQ(loaded.m_pMain->m_sClassId.c_str(), "part");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(m_log.empty()) << m_log.front().sText;
}

// The second of three references names a class the owner does not know:
// reading stops there with a null item and one logged error.
TEST_F(ObjectRefTest, ListStopsAtUnknownClass)
{
    AllFields owner;
    owner.LoadFromString("<root>"
                         "<refs><clsid>part</clsid><mass val='1'/></refs>"
                         "<refs><clsid>boat</clsid><mass val='2'/></refs>"
                         "<refs><clsid>PART</clsid><mass val='3'/></refs>"
                         "<count val='4'/>"
                         "</root>");
    // Two items: the good first one and a null for "boat". The third entry is not reached, so its
    // upper-case class id plays no part in the result.
    ASSERT_EQ(owner.m_lstRefs.GetSize(), 2u);
    ASSERT_NE(owner.m_lstRefs.At(0), nullptr);
    EXPECT_EQ(owner.m_lstRefs.At(0)->m_fMass, 1.0f);
    EXPECT_EQ(owner.m_lstRefs.At(1), nullptr);
    EXPECT_EQ(TransportErrors(), 1u);
    EXPECT_EQ(CountLog("'refs'"), 1u);
    EXPECT_EQ(owner.m_nCount, 4);   // the record's other fields are still read
}

// Failed single references: which pointer results and what is logged.
TEST_F(ObjectRefTest, FailedSingleReferences)
{
    // Gives the "../../" case a well-formed record to point at, so the expected line is about
    // leaving the game data and not about a missing file.
    m_pFolder->Dir().write("outside.xml", "<root><mass val='5'/></root>");
    struct Case {
        const char* pszXml;
        bool bKeepsOld;          // the pointer stays as it was (no record created)
        size_t nTransportErrors;
        const char* pszLogged;   // another entry expected, or null
    };
    // Without a class id the old pointer stays. Once a class id is given, an unknown class or a
    // failed file leaves null, and the file failures log a line of their own instead of a
    // transport error.
    const Case cases[] = {
        {"<root><main><mass val='1'/></main></root>", true, 1, nullptr},
        {"<root><main><clsid>boat</clsid></main></root>", false, 1, nullptr},
        {"<root><main><clsid>part</clsid><ref>nowhere.xml</ref></main></root>", false, 0, "Could not find file"},
        {"<root><main><clsid>part</clsid><ref>../../outside.xml</ref></main></root>", false, 0, "outside the game-data"},
        {"<root><main><clsid>part</clsid><ref>/etc/passwd</ref></main></root>", false, 0, "outside the game-data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszXml);
        m_log.clear();
        AllFields owner;
        Part old;
        owner.m_pMain = &old;
        owner.LoadFromString(c.pszXml);
        EXPECT_EQ(owner.m_pMain, c.bKeepsOld ? &old : nullptr);
        // The old Part lives on the stack and dies before the owner, so the owner's destructor
        // must not find its address.
        owner.m_pMain = nullptr;
        EXPECT_EQ(TransportErrors(), c.nTransportErrors);
        if (c.pszLogged) {
            size_t n = 0;
            for (const LogEntry& e : m_log)
                n += e.sText.find(c.pszLogged) != std::string::npos;
            EXPECT_EQ(n, 1u);
        }
    }
}

// A file that refers back to itself ends the chain with a null pointer.
TEST_F(ObjectRefTest, ReferenceCycleThroughFiles)
{
    // The chain runs owner, a.xml, b.xml, a.xml. The volumes 1 and 2 tell which file filled which
    // tank, and the second visit to a.xml is the one refused.
    Write("owner.xml", "<root><main><clsid>tank</clsid><ref>a.xml</ref></main></root>");
    Write("a.xml", "<root><volume val='1'/><valve><clsid>tank</clsid><ref>b.xml</ref></valve></root>");
    Write("b.xml", "<root><volume val='2'/><valve><clsid>tank</clsid><ref>a.xml</ref></valve></root>");
    AllFields owner;
    LoadOwner(owner, "owner.xml");
    const Tank* pA = dynamic_cast<const Tank*>(owner.m_pMain);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->m_nVolume, 1);
    const Tank* pB = dynamic_cast<const Tank*>(pA->m_pValve);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->m_nVolume, 2);
    EXPECT_EQ(pB->m_pValve, nullptr);
    EXPECT_EQ(CountLog("leads back"), 1u);
}

// Hostile nesting of inline references stops at a fixed depth.
TEST_F(ObjectRefTest, DeepInlineNestingIsCut)
{
    std::string sXml = "<root><main>";
    // Each turn writes a tank's fields into the element left open before it, then opens a valve
    // for the next turn: 200 tanks, the first directly in main.
    for (int i = 0; i < 200; ++i)
        sXml += "<clsid>tank</clsid><volume val='1'/><valve>";
    for (int i = 0; i < 200; ++i)
        sXml += "</valve>";
    sXml += "</main></root>";
    AllFields owner;
    owner.LoadFromString(sXml.c_str());
    int nDepth = 0;
    // The static_cast relies on the text above naming the class tank at each level. The count of
    // 64 is the tank in main plus 63 valves.
    for (const Part* p = owner.m_pMain; p; p = static_cast<const Tank*>(p)->m_pValve)
        ++nDepth;
    EXPECT_EQ(nDepth, 64);
    EXPECT_EQ(CountLog("nested deeper"), 1u);
}

// A record that points back to itself is written once.
TEST_F(ObjectRefTest, PointerCycleOnWriting)
{
    AllFields owner;
    Tank* pTank = new Tank;
    pTank->m_sClassId = "tank";
    pTank->m_pValve = pTank;
    owner.m_pMain = pTank;
    const StringA sText = owner.SaveToString(EDAX_MODE_INLINE, 0);
    // The loop is undone before the owner is destroyed, since a destructor that follows m_pValve
    // would meet the same tank again.
    pTank->m_pValve = nullptr;
    EXPECT_EQ(sText.Find(StringA("<valve>")), -1) << sText.c_str();
    EXPECT_EQ(CountLog("refers back"), 1u);
}
