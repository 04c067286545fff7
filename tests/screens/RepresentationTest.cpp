// The tactical map's two looks as the file gives them: the kind from the
// name, the defaults of missing keys and records, and the colour tints.
#include "MapFixture.h"

#include "core/XmlDocument.h"
#include "gui/Image.h"
#include "screens/Representation.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Gui::Representation;

// The whole name has to match, ignoring case. A longer name, a shorter one or a leading space
// gives kind 1, as does the empty name.
TEST(RepresentationTest, KindComesFromTheName)
{
    const struct {
        const char* name;
        int32_t kind;
    } rows[] = {{"MAP", 0}, {"map", 0}, {"Map", 0}, {"", 1}, {"RADAR", 1}, {"MAPS", 1}, {" MAP", 1}, {"MA", 1}};
    for (const auto& row : rows)
        EXPECT_EQ(Representation::kindOfName(row.name), row.kind) << '"' << row.name << '"';
}

TEST(RepresentationTest, ColoursAreLimitedToBytes)
{
    // The components come in as red, green, blue, alpha and go out with alpha in the top byte.
    // Each is limited to 0 to 1, multiplied by 255 and cut, not rounded: 0.7 gives 178.5 and so
    // 0xB2, 0.5 gives 0x7F. NaN becomes 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float4 color;
        uint32_t argb;
    } rows[] = {
        {{0.0f, 0.4f, 0.0f, 0.7f}, 0xB2006600u},
        {{2.0f, -1.0f, 1.0f, 1.5f}, 0xFFFF00FFu},
        {{nan, 0.5f, nan, nan}, 0x00007F00u},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Representation::toArgb(row.color), row.argb);
    // One component other than zero is enough to show the grid, so a colour with zero alpha still
    // counts.
    const struct {
        float4 color;
        bool shown;
    } grids[] = {{{0.0f, 0.0f, 0.0f, 0.0f}, false}, {{0.0f, 0.0f, 0.0f, 0.1f}, true}, {{0.7f, 0.7f, 0.7f, 0.0f}, true}};
    for (const auto& row : grids)
        EXPECT_EQ(Representation::showsGrid(row.color), row.shown);
}

class RepresentationFileTest : public screenstest::MapFixture {
protected:
    // Can be called repeatedly in a test; each call reads into the same map, on top of what
    // earlier calls left. A failed parse ends this helper, not the test that called it.
    void Read(const char* text)
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.ParseText(text));
        m_map->readRepresentations(doc);
    }
};

TEST_F(RepresentationFileTest, MissingKeysKeepTheirDefaultsAndOnlyTwoRecordsCount)
{
    // Records fill the two places in file order, not by name: the third is ignored although its
    // name matches the first.
    Read("<root>"
         "<representation><name>map</name><gridColor><x val='0'/><y val='0'/><z val='0'/><w val='0'/></gridColor>"
         "</representation>"
         "<representation><name></name><navalAreaColor><x val='1'/><y val='0'/><z val='0'/><w val='1'/>"
         "</navalAreaColor></representation>"
         "<representation><name>MAP</name></representation>"
         "</root>");
    const Representation& map = m_map->representation(0);
    EXPECT_EQ(map.kind, 0);
    EXPECT_EQ(map.gridColor, float4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(map.navalAreaColor, float4(0.0f, 0.4f, 0.0f, 0.7f)) << "a missing key keeps its default";
    EXPECT_EQ(map.navalAreaSizeCoeff, float2(1.0f, 1.0f));
    const Representation& radar = m_map->representation(1);
    EXPECT_EQ(radar.kind, 1) << "an empty name is the radar";
    EXPECT_EQ(radar.gridColor, float4(0.7f, 0.7f, 0.7f, 0.0f));
    EXPECT_EQ(radar.navalAreaColor, float4(1.0f, 0.0f, 0.0f, 1.0f));

    m_map->setRepresentation(0);
    EXPECT_FALSE(m_map->getWorld().isGridShown()) << "an all-zero grid colour hides the grid";
    // The second record gives no grid colour, so the default of 0.7, 0.7, 0.7 with zero alpha
    // applies and still shows the grid. Its naval area colour, opaque red, reaches the stencil as
    // 0xFFFF0000.
    m_map->setRepresentation(1);
    EXPECT_TRUE(m_map->getWorld().isGridShown());
    EXPECT_EQ(m_map->getWorld().stencil().getColor(), 0xFFFF0000u);
}

TEST_F(RepresentationFileTest, RecordsTheFileDoesNotSupplyStayAsTheyWere)
{
    // A record never read has the defaults and the kind of its place.
    for (int32_t kind : {Representation::kMap, Representation::kRadar}) {
        const Representation unread(kind);
        EXPECT_EQ(unread.kind, kind);
        EXPECT_TRUE(unread.name.IsEmpty());
        EXPECT_EQ(unread.gridColor, float4(0.7f, 0.7f, 0.7f, 0.0f));
    }
    // A file without records leaves the names the map already had.
    Read("<root/>");
    EXPECT_STREQ(m_map->representation(0).name.c_str(), "MAP");
    EXPECT_STREQ(m_map->representation(1).name.c_str(), "RADAR");
    // The index is the place in the file and not the kind, so after this read place 0 holds a
    // record of kind 1, and place 1 is untouched.
    Read("<root><representation><name>Sea</name></representation></root>");
    EXPECT_STREQ(m_map->representation(0).name.c_str(), "Sea");
    EXPECT_EQ(m_map->representation(0).kind, 1) << "any name but MAP is a radar";
    EXPECT_STREQ(m_map->representation(1).name.c_str(), "RADAR");
}

} // namespace
