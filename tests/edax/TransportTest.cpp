/*
 * Checks how record fields travel between memory and XML, from whole AllFields records compared
 * with a golden file down to single rules for missing elements, flags, value texts, array
 * positions and unusable documents. Populate fills a record and ExpectPopulated checks a selection
 * of its fields; comparing the saved text catches differences in the rest. Loading empties the
 * reference containers without deleting their records, so a test that loads into a populated
 * record first copies those pointers into DetachedRefs. Many tests also treat m_log as part of the
 * result and expect it empty or holding an exact number of lines.
 */
#include "EdaxFixture.h"
#include "EdaxTestRecords.h"

#include "core/XmlDocument.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace edaxtest;

namespace {

// The folder comes from the environment. With the variable unset the name just follows a slash, as
// in "/all_fields.xml".
std::string TestData(const std::string& sName)
{
    const char* pszDir = std::getenv("KORVANE_TEST_DATA");
    return std::string(pszDir ? pszDir : "") + "/" + sName;
}

// The golden file holds exactly these values, so a change here needs the same change there.
// Several are edge cases: characters XML must escape, an empty text and a zero among list items,
// and a vector with one zero component.
void Populate(AllFields& r)
{
    r.m_sName = "boat & <crew>";
    r.m_fSpeed = 2.5f;
    r.m_dwMask = 0xFFFFFFFFu;
    r.m_nCount = -3;
    r.m_bVisible = true;
    r.m_vSize = {1.5f, 0};
    r.m_vPosition = {1, 0, 2};
    r.m_vColor = {0.25f, 0.5f, 0.75f, 1};
    r.m_mPlacement.SetTranslation({10, 20, 30});
    r.m_curve.AddKey(0.0f, 1.0f);
    r.m_curve.AddKey(1.0f, 3.0f);
    r.m_curve2.y.AddKey(0.5f, 2.0f);
    r.m_curve4.w.AddKey(0.25f, 4.0f);
    r.m_part.m_fMass = 7;
    r.m_part.m_sLabel = "hull";
    r.m_lstNames.AddTail("alpha");
    // An empty item must still take its place in the list; ExpectPopulated looks for two names.
    r.m_lstNames.AddTail("");
    r.m_lstWaypoints.AddTail(1);
    r.m_lstWaypoints.AddTail(2.5f);
    r.m_lstIds.AddTail(5);
    r.m_lstPoints.AddTail({1, 2});
    r.m_arrTags.Add("t1");
    r.m_arrWeights.Add(0);
    r.m_arrWeights.Add(0.125f);
    r.m_arrSlots.Add(9);
    // Just the top bit is set, which a signed reading would show as -2147483648; the same word
    // must come back.
    r.m_arrSlots.Add(0x80000000u);
    r.m_arrLevels.Add(-1);
    r.m_arrCorners.Add({3, 4});
    r.m_lstParts.AddTail(Part{})->value.m_fMass = 1;
    r.m_arrParts.AddNew()->m_sLabel = "second";
    // A derived record behind a Part pointer, holding a further record, so reading has to create
    // the right class at two levels.
    Tank* pTank = new Tank;
    pTank->m_sClassId = "tank";
    pTank->m_nVolume = 40;
    pTank->m_pValve = new Part;
    pTank->m_pValve->m_sClassId = "part";
    pTank->m_pValve->m_fMass = 0.5f;
    r.m_pMain = pTank;
    Part* pRef = new Part;
    pRef->m_sClassId = "part";
    pRef->m_sLabel = "listed";
    r.m_lstRefs.AddTail(pRef);
    Part* pArr = new Part;
    // The capital differs from the "part" used above: the class must be found all the same and the
    // spelling kept as given.
    pArr->m_sClassId = "Part";
    pArr->m_fMass = 9;
    r.m_arrRefs.Add(pArr);
}

// A selection only: vectors such as m_vSize and arrays such as m_arrWeights are left to the
// comparison of saved texts.
void ExpectPopulated(const AllFields& r)
{
    EXPECT_STREQ(r.m_sName.c_str(), "boat & <crew>");
    EXPECT_EQ(r.m_fSpeed, 2.5f);
    EXPECT_EQ(r.m_dwMask, 0xFFFFFFFFu);
    EXPECT_EQ(r.m_nCount, -3);
    EXPECT_TRUE(r.m_bVisible);
    EXPECT_EQ(r.m_vPosition, float3(1, 0, 2));
    EXPECT_EQ(r.m_mPlacement.Translation(), float3(10, 20, 30));
    EXPECT_EQ(r.m_curve.GetCount(), 2);
    EXPECT_EQ(r.m_curve2.y.GetCount(), 1);
    EXPECT_EQ(r.m_curve4.w.GetCount(), 1);
    EXPECT_EQ(r.m_part.m_fMass, 7.0f);
    ASSERT_EQ(r.m_lstNames.GetSize(), 2u);
    EXPECT_STREQ(r.m_lstNames.At(1).c_str(), "");
    ASSERT_EQ(r.m_arrSlots.GetSize(), 2u);
    EXPECT_EQ(r.m_arrSlots[1], 0x80000000u);
    ASSERT_EQ(r.m_lstParts.GetSize(), 1u);
    ASSERT_EQ(r.m_arrParts.GetSize(), 1u);
    EXPECT_STREQ(r.m_arrParts[0].m_sLabel.c_str(), "second");
    // Yields null if reading made a plain Part instead of a Tank, which comparing the base fields
    // would not reveal.
    const Tank* pTank = dynamic_cast<const Tank*>(r.m_pMain);
    ASSERT_NE(pTank, nullptr);
    EXPECT_EQ(pTank->m_nVolume, 40);
    ASSERT_NE(pTank->m_pValve, nullptr);
    EXPECT_EQ(pTank->m_pValve->m_fMass, 0.5f);
    ASSERT_EQ(r.m_lstRefs.GetSize(), 1u);
    EXPECT_STREQ(r.m_lstRefs.At(0)->m_sLabel.c_str(), "listed");
    ASSERT_EQ(r.m_arrRefs.GetSize(), 1u);
    EXPECT_EQ(r.m_arrRefs[0]->m_fMass, 9.0f);
    EXPECT_STREQ(r.m_arrRefs[0]->m_sClassId.c_str(), "Part");
}

// Reading empties the reference containers without destroying their records:
// the test destroys them itself.
struct DetachedRefs {
    std::vector<Part*> records;
    // Must be built while the containers still hold their records; after a load there is nothing
    // left to copy.
    explicit DetachedRefs(const AllFields& r)
    {
        for (Part* p : r.m_lstRefs)
            records.push_back(p);
        for (Part* p : r.m_arrRefs)
            records.push_back(p);
    }
    // A load has to empty the containers before this runs, or they are left holding deleted
    // records. Declared after its record, this object is destroyed first.
    ~DetachedRefs()
    {
        for (Part* p : records)
            delete p;
    }
};

// Goes through a document read from a path, which matters for RenamedRootIsRefused: there a file
// is held to the top element name "root" and text in memory is not.
void LoadFile(EdaxStruct& r, const StringA& sPath)
{
    XmlDocument doc(sPath, false);
    r.LoadXml(doc);
}

} // namespace

class TransportTest : public EdaxFixture {};

// Save, load, save again gives the golden file byte for byte.
TEST_F(TransportTest, GoldenFileRoundTripsByteForByte)
{
    const std::string sGolden = testsupport::readFile(TestData("all_fields.xml"));
    // Stops here on an empty golden text, which would make the comparisons below meaningless.
    ASSERT_FALSE(sGolden.empty());

    AllFields written;
    Populate(written);
    written.SaveToFile(DataPath("first.xml"));
    EXPECT_EQ(testsupport::readFile(GameData() / "first.xml"), sGolden);

    AllFields loaded;
    // Reads the golden file and not first.xml, so the reader is tested apart from what the writer
    // has just produced.
    LoadFile(loaded, TestData("all_fields.xml").c_str());
    ExpectPopulated(loaded);
    // Saving what was loaded shows up a field that reading lost even where ExpectPopulated does
    // not look at it.
    loaded.SaveToFile(DataPath("second.xml"));
    EXPECT_EQ(testsupport::readFile(GameData() / "second.xml"), sGolden);
    EXPECT_TRUE(m_log.empty()) << m_log.front().sText;
}

// Missing elements: numbers, vectors, flags, curves and containers reset;
// texts, nested records and pointers keep their values.
TEST_F(TransportTest, MissingElementsPerType)
{
    AllFields r;
    Populate(r);
    // Kept to compare addresses: a missing element must leave the very same record in place, not
    // an equal new one.
    Part* pMain = r.m_pMain;
    DetachedRefs refs(r);
    r.LoadFromString("<root/>");
    EXPECT_STREQ(r.m_sName.c_str(), "boat & <crew>");
    EXPECT_EQ(r.m_fSpeed, 0.0f);
    EXPECT_EQ(r.m_dwMask, 0u);
    EXPECT_EQ(r.m_nCount, 0);
    EXPECT_FALSE(r.m_bVisible);
    EXPECT_EQ(r.m_vSize, float2());
    EXPECT_EQ(r.m_vPosition, float3());
    EXPECT_EQ(r.m_vColor, float4());
    // A missing matrix resets to the identity, not to zeros; ValueTexts shows the other case,
    // where the element is there but lacks children.
    EXPECT_EQ(r.m_mPlacement, float4x3::Identity());
    EXPECT_EQ(r.m_curve.GetCount(), 0);
    EXPECT_EQ(r.m_curve2.y.GetCount(), 0);
    EXPECT_EQ(r.m_curve4.w.GetCount(), 0);
    // With no <part> element the nested record is left alone as a whole, so its mass does not
    // reset as the outer numbers do.
    EXPECT_EQ(r.m_part.m_fMass, 7.0f);
    EXPECT_STREQ(r.m_part.m_sLabel.c_str(), "hull");
    EXPECT_EQ(r.m_pMain, pMain);
    EXPECT_TRUE(r.m_lstNames.IsEmpty());
    EXPECT_TRUE(r.m_lstWaypoints.IsEmpty());
    EXPECT_TRUE(r.m_lstIds.IsEmpty());
    EXPECT_TRUE(r.m_lstPoints.IsEmpty());
    EXPECT_TRUE(r.m_arrTags.IsEmpty());
    EXPECT_TRUE(r.m_arrWeights.IsEmpty());
    EXPECT_TRUE(r.m_arrSlots.IsEmpty());
    EXPECT_TRUE(r.m_arrLevels.IsEmpty());
    EXPECT_TRUE(r.m_arrCorners.IsEmpty());
    EXPECT_TRUE(r.m_lstParts.IsEmpty());
    EXPECT_TRUE(r.m_arrParts.IsEmpty());
    EXPECT_TRUE(m_log.empty());
    // The reference containers were emptied without destroying their records.
    EXPECT_TRUE(r.m_lstRefs.IsEmpty());
    EXPECT_TRUE(r.m_arrRefs.IsEmpty());
}

namespace {

// One member for each flag under test. All but m_nAfter start away from zero, so a reset is told
// apart from a kept value; m_nAfter starts at zero because it is the one to be read.
struct FlagsRecord : EdaxStruct {
    float m_fKept = 5.0f;
    int m_nKept = 6;
    float3 m_vKept{1, 2, 3};
    float m_fPlain = 5.0f;
    float m_fRequired = 8.0f;
    int m_nAfter = 0;
    float m_fEditorOnly = 4.0f;
    void Transfer(EdaxArchive& ar) override
    {
        RecordField(ar, m_fKept, "kept", EDAX_F_KEEP);
        RecordField(ar, m_nKept, "kept_int", EDAX_F_KEEP);
        RecordField(ar, m_vKept, "kept_vec", EDAX_F_KEEP);
        RecordField(ar, m_fPlain, "plain");
        RecordField(ar, m_fRequired, "required", EDAX_F_REQUIRED);
        // Stands right after the required field to show that reading goes on past that failure.
        RecordField(ar, m_nAfter, "after");
        RecordField(ar, m_fEditorOnly, "editor_only", EDAX_F_NO_DATA);
    }
};

} // namespace

TEST_F(TransportTest, KeepRequiredAndNoDataFlags)
{
    FlagsRecord r;
    // Five of the seven fields are missing. editor_only is present with 9, yet the member must
    // stay 4, because its flag keeps it out of the data.
    r.LoadFromString("<root><after val='5'/><editor_only val='9'/></root>");
    EXPECT_EQ(r.m_fKept, 5.0f);
    EXPECT_EQ(r.m_nKept, 6);
    EXPECT_EQ(r.m_vKept, float3(1, 2, 3));
    EXPECT_EQ(r.m_fPlain, 0.0f);
    EXPECT_EQ(r.m_fRequired, 8.0f);   // a missing required element changes nothing
    EXPECT_EQ(r.m_nAfter, 5);         // and the next field is still read
    EXPECT_EQ(r.m_fEditorOnly, 4.0f);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].nLevel, Logger::Error);
    EXPECT_EQ(m_log[0].sFile, "edax\\transport");
    // rfind with position 0 can match at the start only, so this compares the beginning of the
    // line and leaves the rest of it open.
    EXPECT_EQ(m_log[0].sText.rfind("Error while transfering struct 'required' to|from '", 0), 0u) << m_log[0].sText;

    // Zero values are not written, and neither are editor-only fields.
    r.m_fKept = 0;
    r.m_nKept = 0;
    r.m_vKept = {};
    r.m_fRequired = 0;
    const StringA sText = r.SaveToString();
    // One search covers kept, kept_int and kept_vec, as all three names contain the text.
    EXPECT_EQ(sText.Find(StringA("kept")), -1) << sText.c_str();
    // The member still holds 4, so it is the flag and not a zero value that keeps it out.
    EXPECT_EQ(sText.Find(StringA("editor_only")), -1);
    EXPECT_NE(sText.Find(StringA("<after val=\"5\" />")), -1) << sText.c_str();
}

// How single values read from their "val" texts.
TEST_F(TransportTest, ValueTexts)
{
    struct Case {
        const char* pszXml;
        std::function<void(const AllFields&)> check;
    };
    // A number followed by letters is refused as a whole, so "12abc" does not give 12. Of two
    // elements for a single field the first counts, giving 3; in IndexedDwordArray the later of
    // two elements for one position wins.
    const std::vector<Case> cases = {
        {"<root><mask val='-1'/></root>", [](const AllFields& r) { EXPECT_EQ(r.m_dwMask, 4294967295u); }},
        {"<root><visible val='7'/></root>", [](const AllFields& r) { EXPECT_TRUE(r.m_bVisible); }},
        {"<root><visible val='0'/></root>", [](const AllFields& r) { EXPECT_FALSE(r.m_bVisible); }},
        {"<root><visible/></root>", [](const AllFields& r) { EXPECT_FALSE(r.m_bVisible); }},
        {"<root><speed val='abc'/></root>", [](const AllFields& r) { EXPECT_EQ(r.m_fSpeed, 0.0f); }},
        {"<root><count val='12abc'/></root>", [](const AllFields& r) { EXPECT_EQ(r.m_nCount, 0); }},   // refused
        {"<root><count val='3'/><count val='4'/></root>", [](const AllFields& r) { EXPECT_EQ(r.m_nCount, 3); }},
        {"<root><position><z val='2'/></position></root>",
         [](const AllFields& r) { EXPECT_EQ(r.m_vPosition, float3(0, 0, 2)); }},
        {"<root><placement><m30 val='4'/></placement></root>",
         [](const AllFields& r) {
             EXPECT_EQ(r.m_mPlacement.m[3][0], 4.0f);
             // The diagonal is 0 and not 1 here: once the element exists, absent children do not
             // fall back to the identity.
             EXPECT_EQ(r.m_mPlacement.m[0][0], 0.0f);   // values without a child read as 0
         }},
        {"<root><name/></root>", [](const AllFields& r) { EXPECT_STREQ(r.m_sName.c_str(), ""); }},
        {"<root><waypoints val='1'/><other/><waypoints/></root>",
         [](const AllFields& r) {
             // The foreign element between the two does not end the list, and an element without a
             // val still adds an item, worth 0.
             ASSERT_EQ(r.m_lstWaypoints.GetSize(), 2u);
             EXPECT_EQ(r.m_lstWaypoints.At(1), 0.0f);
         }},
    };
    for (const Case& c : cases) {
        AllFields r;
        // Set beforehand so that an empty <name/> and a <visible/> without a val show as a change
        // and not as the starting state.
        r.m_sName = "x";
        r.m_bVisible = true;
        r.LoadFromString(c.pszXml);
        SCOPED_TRACE(c.pszXml);
        c.check(r);
    }

    // The reverse of the first case: 4294967295 has all 32 bits set and is written as -1.
    AllFields r;
    r.m_dwMask = 4294967295u;
    EXPECT_NE(r.SaveToString().Find(StringA("<mask val=\"-1\" />")), -1);
}

TEST_F(TransportTest, WrittenForms)
{
    AllFields r;
    r.m_bVisible = true;
    // With a key in w alone the other components are empty, yet they must appear as empty
    // elements.
    r.m_curve4.w.AddKey(0.5f, 1.0f);
    // NaN fails ordered comparisons, so a test for "larger than some small number" would take this
    // colour for zero and drop it.
    r.m_vColor = {0, 0, 0, NAN};
    const StringA sText = r.SaveToString();
    EXPECT_NE(sText.Find(StringA("<visible val=\"1\" />")), -1) << sText.c_str();
    EXPECT_EQ(sText.Find(StringA("placement")), -1);   // the identity is not written
    EXPECT_EQ(sText.Find(StringA("<speed")), -1);
    EXPECT_NE(sText.Find(StringA("<color>")), -1);       // a NaN counts as a value
    EXPECT_NE(sText.Find(StringA("<mod_x />")), -1);     // all four components appear
    EXPECT_NE(sText.Find(StringA("<mod_z />")), -1);
    EXPECT_NE(sText.Find(StringA("<part />")), -1);      // a nested record always appears

    // A deviation this tiny must still count as a difference from the identity; a comparison with
    // a tolerance would leave the matrix out.
    r.m_mPlacement.m[1][2] = 1e-19f;
    EXPECT_NE(r.SaveToString().Find(StringA("<placement>")), -1);
}

// Elements name their positions; an index outside 0..65535 is refused.
TEST_F(TransportTest, IndexedDwordArray)
{
    struct Case {
        const char* pszXml;
        std::vector<uint32_t> expected;
        size_t nErrors;
    };
    // In the first case index 3 makes four slots and index 1 then fills one of them: 0, 5, 0, 7.
    // Without an index both elements go to position 0, so 8 replaces 7. A refused index logs one
    // line and the next element is still read. Accepting 2147483647 would ask for 8 GiB of slots.
    const std::vector<Case> cases = {
        {"<root><slots val='7' index='3'/><slots val='5' index='1'/></root>", {0, 5, 0, 7}, 0},
        {"<root><slots val='7'/><slots val='8'/></root>", {8}, 0},
        {"<root><slots val='7' index='-1'/><slots val='2' index='0'/></root>", {2}, 1},
        {"<root><slots val='7' index='2147483647'/></root>", {}, 1},
        {"<root><slots val='7' index='65536'/><slots val='1' index='65535'/></root>", {}, 1},
    };
    for (const Case& c : cases) {
        m_log.clear();
        AllFields r;
        // Old contents that must be gone after the load: in the first case positions 0 and 2 have
        // to read 0, not 99 and 97.
        r.m_arrSlots.Add(99);
        r.m_arrSlots.Add(98);
        r.m_arrSlots.Add(97);
        r.LoadFromString(c.pszXml);
        SCOPED_TRACE(c.pszXml);
        EXPECT_EQ(m_log.size(), c.nErrors);
        // Picks out the last case by its text. Its expected list is unused, since index 65535
        // gives 65536 slots with just the last one set.
        if (std::string(c.pszXml).find("65535") != std::string::npos) {
            ASSERT_EQ(r.m_arrSlots.GetSize(), 65536u);
            EXPECT_EQ(r.m_arrSlots[65535], 1u);
            EXPECT_EQ(r.m_arrSlots[2], 0u);
            continue;
        }
        ASSERT_EQ(r.m_arrSlots.GetSize(), c.expected.size());
        for (uint32_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(r.m_arrSlots[i], c.expected[i]) << i;
    }
}

// Text that is not XML reads as a document without elements.
TEST_F(TransportTest, LoadFromStringOfBrokenText)
{
    AllFields r;
    Populate(r);
    DetachedRefs refs(r);
    // The tag is never closed, so its 3 must not arrive. The results follow the rules for missing
    // elements: the speed becomes 0 while the text and the nested record stay.
    r.LoadFromString("<root><speed val='3'");
    EXPECT_STREQ(r.m_sName.c_str(), "boat & <crew>");
    EXPECT_EQ(r.m_part.m_fMass, 7.0f);
    EXPECT_EQ(r.m_fSpeed, 0.0f);
    EXPECT_EQ(r.m_nCount, 0);
    // A null text must be accepted and leave the name as it is too.
    r.LoadFromString(nullptr);
    EXPECT_STREQ(r.m_sName.c_str(), "boat & <crew>");
}

// Inline text carries every field, references included, into a fresh record.
TEST_F(TransportTest, InlineTextRoundTrip)
{
    AllFields written;
    Populate(written);
    written.m_pMain->m_sRef = "parts/main.xml";   // inline mode ignores the file
    const StringA sText = written.SaveToString(EDAX_MODE_INLINE, 0);
    EXPECT_EQ(sText.Find(StringA("<ref>")), -1);
    AllFields loaded;
    // Read in the mode it was written in, so the references are taken from the text itself.
    loaded.LoadFromString(sText.c_str(), EDAX_MODE_INLINE, 0);
    ExpectPopulated(loaded);
    // Equal texts cover the fields that ExpectPopulated skips. The loaded record has no m_sRef for
    // its main part, which makes no difference in this mode.
    EXPECT_STREQ(loaded.SaveToString(EDAX_MODE_INLINE, 0).c_str(), sText.c_str());
}

TEST_F(TransportTest, EditorCaptionNamesTheClass)
{
    Part part;
    // With a 64-bit address the caption takes 37 characters and the terminating zero, so 64 bytes
    // leave room.
    char szExpected[64];
    std::snprintf(szExpected, sizeof szExpected, "[edaxtest::Part] (0x%lx)", reinterpret_cast<unsigned long>(&part));
    EXPECT_STREQ(part.GetEditorCaption().c_str(), szExpected);
    EXPECT_STREQ(EdaxTypeName(typeid(FlagsRecord)).c_str(), "(anonymous namespace)::FlagsRecord");
}

// A file whose top element is not "root" is not a record file: nothing of it
// is read, and the line names the file and both names. Nested records stand
// on their own elements and are read, and so does text made in memory.
TEST_F(TransportTest, RenamedRootIsRefused)
{
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // it is read.
    std::ofstream(GameData() / "renamed.xml") << "<boat><speed val='3'/><part><mass val='2'/></part></boat>";
    AllFields r;
    // Neither the file's 3 nor the 0 of a missing element, so finding 1 afterwards proves that the
    // record was not touched at all.
    r.m_fSpeed = 1;
    LoadFile(r, DataPath("renamed.xml"));
    EXPECT_EQ(r.m_fSpeed, 1.0f);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].sText.find("renamed.xml' has the root element 'boat' where 'root' is expected"),
              std::string::npos)
        << m_log[0].sText;

    m_log.clear();
    std::ofstream(GameData() / "proper.xml") << "<root><speed val='4'/><part><mass val='2'/></part></root>";
    LoadFile(r, DataPath("proper.xml"));
    EXPECT_EQ(r.m_fSpeed, 4.0f);
    EXPECT_EQ(r.m_part.m_fMass, 2.0f);
    // The top element is "record" here, and the speed must still be read without a log line.
    r.LoadFromString("<record><speed val='5'/></record>");
    EXPECT_EQ(r.m_fSpeed, 5.0f);
    EXPECT_TRUE(m_log.empty());
}
