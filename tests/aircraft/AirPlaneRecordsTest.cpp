// The description records of an aircraft type: a flight manual's defaults
// after reading, its turn table, the attack values written and read back,
// and the physical constants under their historic element names.
#include "aircraft/SPlaneCharacteristics.h"
#include "aircraft/SPlaneManual.h"
#include "aircraft/SPlanePhysParams.h"

#include "core/XmlDocument.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace airrecordstest {

// Checks the plain data records of an aircraft type without loading an aircraft: XML text goes in,
// and single fields or the written text are compared. ReadManual wraps a bare list of elements in
// a root and fills a new manual, so each call starts from the defaults and an empty string stands
// for a description with no elements. The turn table tests pass by the XML, filling entries
// directly or through StoreTurnSample and asking LookupTurnTable for them. The attack values go
// through text twice, and kCharacteristicNames supplies both their element names and the order
// expected in the output.
SPlaneManual ReadManual(const std::string& sFields)
{
    SPlaneManual manual;
    XmlDocument doc;
    doc.ParseText(("<root>" + sFields + "</root>").c_str());
    manual.LoadXml(doc);
    return manual;
}

struct RollCase {
    const char* pszFields;
    float fMaxRoll;
};

TEST(PlaneManualTest, ARollLimitNotAboveZeroBecomesTheDefault)
{
    // Zero, -1 and nan all fail a test for "above zero"; nan does so because every ordered
    // comparison with it is false, so a rule written as "at or below zero" would let it through.
    // At the upper end 3.1416 lies just above pi and falls back to 1.2, while 3 lies just below
    // and is kept.
    const RollCase cases[] = {
        {"", 1.2f},
        {"<max_roll val=\"0\"/>", 1.2f},
        {"<max_roll val=\"-1\"/>", 1.2f},
        {"<max_roll val=\"nan\"/>", 1.2f},
        {"<max_roll val=\"0.8\"/>", 0.8f},
        // Half a turn or more of bank would give no turn at all.
        {"<max_roll val=\"3.1416\"/>", 1.2f},
        {"<max_roll val=\"7\"/>", 1.2f},
        {"<max_roll val=\"3\"/>", 3.0f},
    };
    for (const RollCase& c : cases)
        EXPECT_FLOAT_EQ(ReadManual(c.pszFields).m_fMaxRoll, c.fMaxRoll) << c.pszFields;
}

TEST(PlaneManualTest, PitchLimitsKeepWhatIsWrittenAndTheirDefaultsOtherwise)
{
    const SPlaneManual none = ReadManual("");
    EXPECT_FLOAT_EQ(none.m_fMaxPitch, 0.3f);
    EXPECT_FLOAT_EQ(none.m_fMinPitch, -0.5f);
    // Unlike the roll limit, a written 0 must stay distinct from a missing element, which would
    // give 0.3 and -0.5.
    const SPlaneManual zero = ReadManual("<max_pitch val=\"0\"/><min_pitch val=\"0\"/>");
    EXPECT_EQ(zero.m_fMaxPitch, 0.0f) << "no rule after reading: 0 stays 0";
    EXPECT_EQ(zero.m_fMinPitch, 0.0f);
}

TEST(PlaneManualTest, TolerancesAndVerticalLimitsTakeTheirDefaultsWhenNotGiven)
{
    // Two values are given beside the missing ones, so the test also shows that writing one
    // tolerance leaves the defaults of the others alone.
    const SPlaneManual manual = ReadManual("<def_speed_precision val=\"4\"/><speed val=\"62\"/>");
    EXPECT_FLOAT_EQ(manual.m_fSpeed, 62.0f);
    EXPECT_FLOAT_EQ(manual.m_fDefSpeedPrecision, 4.0f);
    EXPECT_FLOAT_EQ(manual.m_fDefAzimuthPrecision, 0.05f);
    EXPECT_FLOAT_EQ(manual.m_fDefElevationPrecision, 0.05f);
    EXPECT_FLOAT_EQ(manual.m_fDefHeightPrecision, 10.0f);
    EXPECT_FLOAT_EQ(manual.m_fDefHeightSpeedPrecision, 5.0f);
    EXPECT_FLOAT_EQ(manual.m_fDefYawPrecision, 0.1f);
    EXPECT_FLOAT_EQ(manual.m_fDefPitchPrecision, 0.1f);
    EXPECT_FLOAT_EQ(manual.m_fDefRollPrecision, 0.1f);
    EXPECT_FLOAT_EQ(manual.m_fMaxVerticalSpeed, 10.0f);
    EXPECT_FLOAT_EQ(manual.m_fMaxVerticalAccel, 3.0f);
    EXPECT_EQ(manual.m_fCruiseHeight, 0.0f) << "heights have no default";
}

struct LookupCase {
    float fAngle;
    uint32_t dwEntry;
};

TEST(PlaneManualTest, TheTurnTableAnswersTheEntryOfTheAngleAndItsLastBeyond)
{
    // Each entry carries its own index as x, so the answer itself tells which entry the lookup
    // chose.
    SPlaneManual manual;
    for (uint32_t i = 0; i < SPlaneManual::kTurnEntries; ++i)
        manual.m_aTurnTable[i].vcPosition = float3{float(i), 0.0f, 0.0f};
    // The expected entries fit steps of 0.05 rounded down: 0.049 is still in entry 0, and 3.04 /
    // 0.05 = 60.8 gives 60. Pi would give 62 and 10 would give 200, so both are held at the last
    // entry, 61. A negative angle and nan must be sorted out before the conversion to an unsigned
    // index, which C++ leaves undefined for them; both answer entry 0.
    const LookupCase cases[] = {
        {0.0f, 0}, {0.049f, 0}, {3.04f, 60}, {3.05f, 61}, {std::numbers::pi_v<float>, 61}, {10.0f, 61},
        {-0.5f, 0}, {std::nanf(""), 0},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(LookupTurnTable(manual, c.fAngle).vcPosition.x, float(c.dwEntry)) << c.fAngle;
}

TEST(PlaneManualTest, ASampleIsKeyedByItsEntryAndOneOutsideTheTableIsRefused)
{
    // The capture has to exist before the refused calls below, or their message would be missed.
    testsupport::LogCapture log;
    SPlaneManual manual;
    // 1.23 and 1.21 both lie between 1.2 and 1.25, so they share entry 24. Its key is the start of
    // the step, 1.2, and not the sampled angle.
    ASSERT_TRUE(StoreTurnSample(manual, 1.23f, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}));
    const SPlaneManual::STurnEntry& entry = LookupTurnTable(manual, 1.21f);
    EXPECT_FLOAT_EQ(entry.fKey, 1.2f);
    EXPECT_EQ(entry.vcPosition.y, 2.0f);
    EXPECT_EQ(entry.vcDirection.z, 1.0f);

    // 3.1 / 0.05 is 62, one past the last entry. Storing refuses what the lookup would clamp;
    // otherwise the nines would land in entry 61 or entry 0, which the last two checks read back.
    EXPECT_FALSE(StoreTurnSample(manual, 3.1f, {9.0f, 9.0f, 9.0f}, {}));
    EXPECT_FALSE(StoreTurnSample(manual, -0.1f, {9.0f, 9.0f, 9.0f}, {}));
    EXPECT_TRUE(log.Contains("outside the turn table"));
    EXPECT_EQ(LookupTurnTable(manual, 10.0f).vcPosition.x, 0.0f) << "the last entry is untouched";
    EXPECT_EQ(LookupTurnTable(manual, 0.0f).vcPosition.x, 0.0f);
}

// The element names of the attack values, in file order: the names the
// shipped descriptions are written with.
const char* const kCharacteristicNames[] = {
    "set_course_dir_precision", "set_course_perpendicular_precision", "set_course_destination_pos_correction",
    "go_to_finish_line_length", "ground_firing_azimuth_precision", "ground_firing_elevation_precision",
    "ground_firing_forestalling_coefficient", "ground_firing_zero_forestalling", "ground_firing_bullet_velocity",
    "ground_firing_firing_distance", "ground_firing_critical_height", "bombing_azimuth_precision",
    "bombing_elevation_precision", "bombing_min_pitch", "bombing_pitch_aiming_distance",
    "bombing_pitch_aiming_coefficient", "bombing_hit_spot", "bombing_homing_spot_coefficient",
    "bombing_initial_hight", "bombing_critical_hight", "bombing_accuracy_factor", "top_mast_bombing_first_rad",
    "top_mast_bombing_second_rad", "top_mast_bombing_init_height", "top_mast_bombing_final_min_height",
    "top_mast_bombing_final_max_height", "top_mast_bombing_forestalling_time", "top_mast_bombing_azimuth_precision",
    "top_mast_bombing_elevation_precision", "torpeding_time_coefficient", "torpeding_azimuth_precision",
    "torpeding_contact_distance", "torpeding_firing_distance", "torpeding_min_critical_distance",
    "torpeding_max_critical_distance", "torpeding_initial_hight", "torpeding_attack_hight",
    "torpeding_critical_hight", "torpeding_taking_sector", "fast_torpeding_first_rad", "fast_torpeding_fire_rad",
    "fast_torpeding_second_rad", "water_landing_azimuth_precision", "water_landing_preparing_distance",
    "water_landing_landing_height", "water_landing_elevation_angle", "crash_water_landing_landing_height",
    "crash_water_landing_preparing_distance", "crash_water_landing_elevation_angle",
    "water_take_off_landing_height", "water_take_off_elevation_angle",
};

TEST(PlaneCharacteristicsTest, EveryValueIsReadWrittenAndReadBackInFileOrder)
{
    SPlaneCharacteristics fresh;
    EXPECT_EQ(fresh.m_fBombingAccuracyFactor, 1.0f);
    EXPECT_EQ(fresh.m_fTorpedingAttackHight, 0.0f);

    // Each value is its place in the list plus a half, so a value read into the wrong field shows
    // up: the 21st name gives 21.5 and the 51st gives 51.5. Halves of this size are exact in a
    // float, which allows comparing with EXPECT_EQ.
    std::string sText = "<root>";
    for (size_t i = 0; i < std::size(kCharacteristicNames); ++i)
        sText += "<" + std::string(kCharacteristicNames[i]) + " val=\"" + std::to_string(i + 1) + ".5\"/>";
    sText += "</root>";
    SPlaneCharacteristics read;
    read.LoadFromString(sText.c_str());
    EXPECT_EQ(read.m_fSetCourseDirPrecision, 1.5f);
    EXPECT_EQ(read.m_fBombingAccuracyFactor, 21.5f);
    EXPECT_EQ(read.m_fWaterTakeOffElevationAngle, 51.5f);

    const StringA sSaved = read.SaveToString();
    SPlaneCharacteristics again;
    again.LoadFromString(sSaved.c_str());
    // Equal texts prove only that a second round trip changes nothing; a field left out by both
    // reading and writing would still pass here. The search below catches that.
    EXPECT_EQ(std::string(again.SaveToString().c_str()), std::string(sSaved.c_str()));
    const std::string sWritten(sSaved.c_str());
    size_t nAt = 0;
    for (size_t i = 0; i < std::size(kCharacteristicNames); ++i) {
        const std::string sElement =
            "<" + std::string(kCharacteristicNames[i]) + " val=\"" + std::to_string(i + 1) + ".5\"";
        // The search starts where the previous element was found, so an element written ahead of
        // its predecessor is not found and the test stops. The closing quote in the pattern also
        // fixes the number's form: 1.50 would not match 1.5.
        const size_t nFound = sWritten.find(sElement, nAt);
        ASSERT_NE(nFound, std::string::npos) << kCharacteristicNames[i] << " kept, after the one before";
        nAt = nFound;
    }
}

TEST(PlanePhysParamsTest, DefaultsHoldAndTheHistoricNamesAreRead)
{
    SPlanePhysParams params;
    EXPECT_EQ(params.m_vcLinearDrugConstant.z, 30.0f);
    EXPECT_EQ(params.m_vcAngularDrugConstant.x, 80000.0f);
    EXPECT_EQ(params.m_vcAngularDissipationCoefficient.z, 600.0f);
    EXPECT_FLOAT_EQ(params.m_fLiftConstant, 5.15f);
    EXPECT_EQ(params.m_fMaxPropulsion, 600000.0f);
    XmlDocument doc;
    // A vector is written as nested x, y and z elements, while a plain value sits in the val
    // attribute. The minimum propulsion is left out on purpose, for the last check.
    doc.ParseText("<root><linear_drug_constant><x val=\"1\"/><y val=\"2\"/><z val=\"3\"/>"
                  "</linear_drug_constant><critical_hight val=\"12\"/><floating_slope val=\"0.1\"/></root>");
    params.LoadXml(doc);
    EXPECT_EQ(params.m_vcLinearDrugConstant.y, 2.0f);
    EXPECT_EQ(params.m_fCriticalHight, 12.0f);
    EXPECT_FLOAT_EQ(params.m_fFloatingSlope, 0.1f);
    EXPECT_EQ(params.m_fMinPropulsion, 10000.0f) << "what is not written keeps its default";
}

} // namespace airrecordstest
