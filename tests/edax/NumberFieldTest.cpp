#include "EdaxFixture.h"

#include "core/XmlDocument.h"
#include "edax/RecordField.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace edaxtest;

namespace {

// A vessel-like record: every field starts at a sound value, so a refusal
// shows as that value kept.
struct Gauges : EdaxStruct {
    float m_fHP = 400.0f;
    float m_fSpeed = 2.0f;
    uint32_t m_dwMips = 3;
    uint32_t m_dwFlags = 1;
    uint32_t m_dwCapacity = 0;   // a tube without a capacity is empty
    int m_nCount = 4;
    bool m_bOn = true;
    float3 m_vColor{0.188f, 0.31f, 0.288f};
    float4x3 m_mPlace = float4x3::Identity();
    LIST<float> m_lstSteps;

    void Transfer(EdaxArchive& ar) override
    {
        RecordField(ar, m_fHP, "hp", NumberRange{0.001, 1e7});
        RecordField(ar, m_fSpeed, "speed", EDAX_F_KEEP);
        RecordField(ar, m_dwMips, "bump_mips", EDAX_F_KEEP);
        RecordField(ar, m_dwFlags, "flags", EDAX_F_KEEP, StringA("Detail bump:1;Far bump:2"));
        RecordField(ar, m_dwCapacity, "capacity", NumberRange{1, 64});
        RecordField(ar, m_nCount, "count", EDAX_F_KEEP);
        RecordField(ar, m_bOn, "on", EDAX_F_KEEP);
        RecordField(ar, m_vColor, "water_color", EDAX_F_KEEP);
        RecordField(ar, m_mPlace, "place");
        RecordField(ar, m_lstSteps, "step");
    }
};

const Gauges kDefaults;

} // namespace

class NumberFieldTest : public EdaxFixture {};

// A refused number keeps what the field held and leaves one line naming the
// field and the text; the record's other fields are still read.
TEST_F(NumberFieldTest, RefusedNumbersKeepTheFieldAndSayWhy)
{
    struct Case {
        const char* pszXml;
        const char* pszLine;   // text of the one line expected; null for none
        std::function<void(const Gauges&)> check;
    };
    const std::vector<Case> cases = {
        {"<hp val='350'/><capacity val='4'/>", nullptr,
         [](const Gauges& r) {
             EXPECT_EQ(r.m_fHP, 350.0f);
             EXPECT_EQ(r.m_dwCapacity, 4u);
         }},
        {"<hp val='lots'/><capacity val='1'/>", "Refused 'lots' for 'hp' in '': not a number; the field keeps 400",
         [](const Gauges& r) { EXPECT_EQ(r.m_fHP, 400.0f); }},
        {"<hp val='nan'/><capacity val='1'/>", "not a finite number",
         [](const Gauges& r) { EXPECT_EQ(r.m_fHP, 400.0f); }},
        {"<hp val='-400'/><capacity val='1'/>", "outside the field's range (0.001..1e+07)",
         [](const Gauges& r) { EXPECT_EQ(r.m_fHP, 400.0f); }},
        {"<hp val='1e300'/><capacity val='1'/>", "too large", [](const Gauges& r) { EXPECT_EQ(r.m_fHP, 400.0f); }},
        {"<hp val='300'/><speed val='-inf'/><capacity val='1'/>", "for 'speed'",
         [](const Gauges& r) {
             EXPECT_EQ(r.m_fSpeed, 2.0f);
             EXPECT_EQ(r.m_fHP, 300.0f);
         }},
        {"<hp val='1'/><bump_mips val='-3'/><capacity val='1'/>", "negative for an unsigned field",
         [](const Gauges& r) { EXPECT_EQ(r.m_dwMips, 3u); }},
        {"<hp val='1'/><flags val='-1'/><capacity val='1'/>", nullptr,
         [](const Gauges& r) { EXPECT_EQ(r.m_dwFlags, 0xFFFFFFFFu); }},   // a word of bits
        {"<hp val='1'/><count val='2147483648'/><capacity val='1'/>", "too large",
         [](const Gauges& r) { EXPECT_EQ(r.m_nCount, 4); }},
        {"<hp val='1'/><on val='yes'/><capacity val='1'/>", "for 'on'", [](const Gauges& r) { EXPECT_TRUE(r.m_bOn); }},
        // The default a refusal keeps cannot work: the line says so.
        {"<hp val='1'/><capacity val='nan'/>", "keeps 0, outside its range too: the object cannot work with it",
         [](const Gauges& r) { EXPECT_EQ(r.m_dwCapacity, 0u); }},
        {"<hp val='1'/><capacity val='99999999999'/>", "too large for the field's type; the field keeps 0, outside",
         [](const Gauges& r) { EXPECT_EQ(r.m_dwCapacity, 0u); }},
        {"<hp val='1'/><capacity val='1'/><water_color><x val='0.5'/><y val='nan'/><z val='0.5'/></water_color>",
         "for 'water_color.y'", [](const Gauges& r) { EXPECT_EQ(r.m_vColor, kDefaults.m_vColor); }},
        {"<hp val='1'/><capacity val='1'/><place><m30 val='inf'/><m31 val='2'/></place>", "for 'place.m30'",
         [](const Gauges& r) { EXPECT_EQ(r.m_mPlace.Translation(), float3(0, 0, 0)); }},
        {"<hp val='1'/><capacity val='1'/><step val='1'/><step val='x'/><step val='3'/>", "for 'step'",
         [](const Gauges& r) {
             ASSERT_EQ(r.m_lstSteps.GetSize(), 3u);   // the refused item holds 0 in its place
             EXPECT_EQ(r.m_lstSteps.At(1), 0.0f);
             EXPECT_EQ(r.m_lstSteps.At(2), 3.0f);
         }},
    };
    for (const Case& c : cases) {
        m_log.clear();
        Gauges r;
        r.LoadFromString(("<root>" + std::string(c.pszXml) + "</root>").c_str());
        SCOPED_TRACE(c.pszXml);
        c.check(r);
        ASSERT_EQ(m_log.size(), c.pszLine ? 1u : 0u);
        if (c.pszLine)
            EXPECT_NE(m_log[0].sText.find(c.pszLine), std::string::npos) << m_log[0].sText;
    }
}

// Every refused component is named; a file's refusal names the file.
TEST_F(NumberFieldTest, RefusalsNameTheFile)
{
    std::ofstream(GameData() / "sea.xml") << "<root><hp val='2'/><capacity val='2'/><water_color>"
                                             "<x val='nan'/><y val='nan'/><z val='nan'/></water_color></root>";
    Gauges r;
    XmlDocument doc(DataPath("sea.xml"), false);
    r.LoadXml(doc);
    EXPECT_EQ(r.m_vColor, kDefaults.m_vColor);
    ASSERT_EQ(m_log.size(), 3u);
    EXPECT_NE(m_log[2].sText.find("for 'water_color.z' in '"), std::string::npos);
    EXPECT_NE(m_log[2].sText.find("sea.xml'"), std::string::npos) << m_log[2].sText;
}

// An unsigned count is written as it is and reads back; a word of bits keeps
// its signed written form.
TEST_F(NumberFieldTest, UnsignedFieldsReadBackWhatTheyWrite)
{
    Gauges r;
    r.m_dwMips = 0xFFFFFFF0u;
    r.m_dwFlags = 0xFFFFFFFFu;
    const StringA sText = r.SaveToString();
    EXPECT_NE(sText.Find(StringA("<bump_mips val=\"4294967280\" />")), -1) << sText.c_str();
    EXPECT_NE(sText.Find(StringA("<flags val=\"-1\" />")), -1) << sText.c_str();
    Gauges back;
    back.LoadFromString(sText.c_str());
    EXPECT_EQ(back.m_dwMips, 0xFFFFFFF0u);
    EXPECT_EQ(back.m_dwFlags, 0xFFFFFFFFu);
    EXPECT_TRUE(m_log.empty());
}
