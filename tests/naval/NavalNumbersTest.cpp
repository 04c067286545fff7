// Damaged numbers in a boat's description, read through the vessel's own
// reader: each is refused with a line naming the file, the field and the
// text, and the field keeps its default.
#include "NavalFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using navaltest::NavalFixture;

namespace {

class NavalNumbersTest : public NavalFixture {
protected:
    // The damaged description beside the boat's own files, so that its
    // references resolve as the shipped one's do.
    CNavalObject* LoadDamaged(const char* pszFile)
    {
        const std::filesystem::path source = std::filesystem::path(std::getenv("KORVANE_TEST_DATA")) / pszFile;
        std::filesystem::copy_file(source, m_data.GameData() / "NAVALS" / "Elco" / pszFile);
        return Load(std::string("NAVALS/Elco/") + pszFile);
    }
};

} // namespace

TEST_F(NavalNumbersTest, DamagedNumbersAreRefusedByName)
{
    struct Case {
        const char* pszFile;
        std::vector<const char*> lines;   // each must appear in some log line
        std::function<void(const CNavalObject&)> check;
    };
    const std::vector<Case> cases = {
        // Hit points as text: the boat keeps none, and the line says it cannot work so.
        {"def_hp_text.xml",
         {"Refused 'lots' for 'hp' in '", "def_hp_text.xml': not a number; the field keeps 0, outside its range too: "
                                          "the object cannot work with it"},
         [](const CNavalObject& v) { EXPECT_EQ(v.GetHP(), 0.0f); }},
        {"def_camera_distance_1e11.xml",
         {"Refused '99999999999' for 'camera_distance'", "outside the field's range (0..10000)"},
         [](const CNavalObject& v) {
             EXPECT_EQ(v.GetCameraDistance(), 0.0f);
             EXPECT_EQ(v.GetHP(), 400.0f);
         }},
        {"def_negative.xml",
         {"Refused '-400' for 'hp'", "Refused '-4' for 'count'", "negative for an unsigned field",
          "Refused '-50000' for 'initial_mass'"},
         [](const CNavalObject& v) {
             EXPECT_EQ(v.GetHP(), 0.0f);
             EXPECT_EQ(v.GetInitialMass(), 0.0f);
             ASSERT_EQ(v.ammo_source.GetSize(), 1u);
             EXPECT_EQ(v.ammo_source.At(0).count, 0u);
         }},
        {"def_nan.xml",
         {"Refused 'nan' for 'hp'", "Refused 'nan' for 'camera_shapes.x'", "Refused 'nan' for 'count'"},
         [](const CNavalObject& v) {
             EXPECT_EQ(v.GetHP(), 0.0f);
             for (float f : {v.GetCameraDistance(), v.GetBoundingRadius(), v.maximum_speed, v.GetInitialMass()})
                 EXPECT_TRUE(std::isfinite(f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFile);
        const size_t nBefore = m_log.Lines().size();
        CNavalObject* pVessel = LoadDamaged(c.pszFile);
        c.check(*pVessel);
        const std::vector<std::string> lines(m_log.Lines().begin() + long(nBefore), m_log.Lines().end());
        for (const char* pszExpected : c.lines) {
            bool bFound = false;
            for (const std::string& sLine : lines)
                bFound |= sLine.find(pszExpected) != std::string::npos;
            EXPECT_TRUE(bFound) << pszExpected;
        }
        pVessel->Release();
    }
}
