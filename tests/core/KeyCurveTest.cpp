/*
 * Checks the key curves: lists of timed values that are prepared once and then evaluated,
 * integrated or searched. The tests fill a curve by writing the raw key array and calling Prepare,
 * by AddKey, which clamps times to 0..1, or by LoadXml, and then compare the sorted keys and the
 * numbers derived from them. The raw way has to call Prepare itself, since sorting, dropping
 * repeats and the derived slope, span and area come from that step. Later cases cover the curves
 * of two to four components and the integer curves, whose areas are truncated.
 */
#include "core/AlphaModifier.h"
#include "core/EvaluateModifier3.h"
#include "core/RGBModifier.h"
#include "core/TypedModifier.h"
#include "core/VectorModifier.h"
#include "core/XmlDocument.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<std::pair<float, float>>;

// Keys placed as a file would give them (times unclamped), then prepared.
KeyCurve MakeCurve(const Keys& keys) {
    KeyCurve curve;
    // Nothing here checks the bound, so a test must not pass more than 64 keys, the number a curve
    // keeps.
    for (const auto& [t, v] : keys)
        curve.m_keys[curve.m_nCount++] = KeyCurve::Key{t, v};
    curve.Prepare();
    return curve;
}

// Reads the keys up to GetCount, so two curves compare equal by their times and values alone;
// derived fields such as slope or area are left out.
Keys KeysOf(const KeyCurve& curve) {
    Keys keys;
    for (int i = 0; i < curve.GetCount(); ++i)
        keys.emplace_back(curve.m_keys[i].time, curve.m_keys[i].value);
    return keys;
}

TEST(KeyCurveTest, EvaluationInsideAndOutsideTheKeys) {
    struct Case {
        Keys keys;
        float t;
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // An empty curve gives 0 at any time, a single key gives its value everywhere, and times
    // outside the keys, even infinite ones, take the nearest end value. Between keys the value
    // runs in a straight line: 0 to 10 over 0..1 gives 2.5 at 0.25.
    const std::vector<Case> cases = {
        {{}, 0.5f, 0.0f},
        {{}, -3.0f, 0.0f},
        {{{0.3f, 7.0f}}, -1.0f, 7.0f},
        {{{0.3f, 7.0f}}, 5.0f, 7.0f},
        {{{0.0f, 0.0f}, {1.0f, 10.0f}}, 0.25f, 2.5f},
        {{{0.0f, 0.0f}, {1.0f, 10.0f}}, -1.0f, 0.0f},
        {{{0.0f, 0.0f}, {1.0f, 10.0f}}, 0.0f, 0.0f},
        {{{0.0f, 0.0f}, {1.0f, 10.0f}}, 1.0f, 10.0f},
        {{{0.0f, 0.0f}, {1.0f, 10.0f}}, 2.0f, 10.0f},
        {{{0.0f, 0.0f}, {1.0f, 10.0f}}, -inf, 0.0f},
        {{{0.0f, 0.0f}, {1.0f, 10.0f}}, inf, 10.0f},
        // Keys given out of order are sorted first.
        {{{1.0f, 4.0f}, {0.5f, 0.0f}, {0.0f, 2.0f}}, 0.75f, 2.0f},
        {{{1.0f, 4.0f}, {0.5f, 0.0f}, {0.0f, 2.0f}}, 0.25f, 1.0f},
        {{{-2.0f, -2.0f}, {3.0f, 3.0f}}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const KeyCurve curve = MakeCurve(c.keys);
        EXPECT_FLOAT_EQ(curve.Evaluate(c.t), c.expected) << "keys " << c.keys.size() << " at " << c.t;
    }
}

TEST(KeyCurveTest, PreparationDropsNeighbourRepeatsSortsAndIntegrates) {
    // The two keys at 0.5 stand side by side before sorting, so the later one (value 2) is dropped
    // and the first stays.
    EXPECT_EQ(KeysOf(MakeCurve({{0.5f, 1.0f}, {0.5f, 2.0f}, {0.0f, 0.0f}})), (Keys{{0.0f, 0.0f}, {0.5f, 1.0f}}));
    // Repeats that are not neighbours before sorting survive.
    const KeyCurve kept = MakeCurve({{0.5f, 1.0f}, {0.0f, 0.0f}, {0.5f, 2.0f}});
    EXPECT_EQ(kept.GetCount(), 3);
    // The span of a key is the time since the key before it, so the second of two keys at 0.5 has
    // a span of 0, and evaluation must cope with such a segment.
    EXPECT_EQ(kept.m_keys[2].span, 0.0f);
    // The order of two keys with equal times after sorting is left open. Halfway between 0 and
    // whichever comes first, the curve gives 0.5 (towards 1) or 1.0 (towards 2), and both are
    // accepted.
    const float atQuarter = kept.Evaluate(0.25f);
    EXPECT_TRUE(atQuarter == 0.5f || atQuarter == 1.0f) << atQuarter;

    // The area of a key is the integral up to it: (2 + 4) / 2 * 1 = 3 at the second key, whose
    // slope is (4 - 2) / 1 = 2.
    const KeyCurve area = MakeCurve({{0.0f, 2.0f}, {1.0f, 4.0f}});
    EXPECT_FLOAT_EQ(area.m_keys[0].area, 0.0f);
    EXPECT_FLOAT_EQ(area.m_keys[1].area, 3.0f);
    EXPECT_FLOAT_EQ(area.m_keys[1].slope, 2.0f);

    // A NaN time has no place on the axis (and would break the sort).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(KeysOf(MakeCurve({{nan, 1.0f}, {0.2f, 3.0f}, {nan, 2.0f}})), (Keys{{0.2f, 3.0f}}));
}

TEST(KeyCurveTest, AddKeyClampsTimesAndKeepsAtMost64Keys) {
    testsupport::LogCapture log;
    KeyCurve curve;
    // 1.5 becomes 1 and -0.5 becomes 0. The keys come out in time order without a call to Prepare
    // by the caller.
    curve.AddKey(1.5f, 1.0f);
    curve.AddKey(-0.5f, 2.0f);
    EXPECT_EQ(KeysOf(curve), (Keys{{0.0f, 2.0f}, {1.0f, 1.0f}}));

    curve.Clear();
    // Times 0.00 to 0.69 rise and differ, so neither clamping nor dropped repeats lower the count;
    // keys 64 to 69 are refused and key 63 stays the last.
    for (int i = 0; i < 70; ++i)
        curve.AddKey(float(i) / 100.0f, float(i));
    EXPECT_EQ(curve.GetCount(), 64);
    EXPECT_FLOAT_EQ(curve.m_keys[63].value, 63.0f);
    EXPECT_TRUE(log.Contains("Key curve is full"));
}

TEST(KeyCurveTest, XmlFormRoundTripsAtSixDigitsAndReadsMissingValuesAsZero) {
    const KeyCurve curve = MakeCurve({{0.0f, 1.5f}, {0.125f, -3.25e-5f}, {0.333333f, 123457.0f}, {1.0f, 0.1f}});
    XmlDocument doc;
    curve.SaveXml(doc, "speed");
    EXPECT_STREQ(doc.GetCursor().name(), "root");
    // The second node holds the key at 0.125. Its value shows the text form: six significant
    // digits, with an exponent for small numbers.
    const pugi::xml_node node = doc.GetCursor().child("speed").child("node").next_sibling("node");
    EXPECT_STREQ(node.child("t").attribute("val").value(), "0.125");
    EXPECT_STREQ(node.child("v").attribute("val").value(), "-3.25e-05");

    // The curve starts with a key of its own, so the comparison below also proves that loading
    // replaces the old keys instead of adding to them.
    KeyCurve read = MakeCurve({{0.5f, 9.0f}});
    ASSERT_TRUE(read.LoadXml(doc, "speed"));
    EXPECT_EQ(KeysOf(read), KeysOf(curve));
    EXPECT_STREQ(doc.GetCursor().name(), "root");

    // A missing element gives false and leaves the four keys loaded before as they were.
    EXPECT_FALSE(read.LoadXml(doc, "absent"));
    EXPECT_EQ(read.GetCount(), 4);

    XmlDocument partial;
    // The first node has no time and the second no value; each gap reads as 0, which gives the
    // keys (0, 4) and (1, 0).
    ASSERT_TRUE(partial.ParseText("<root><c><node><v val=\"4\"/></node><node><t val=\"1\"/></node></c></root>"));
    ASSERT_TRUE(read.LoadXml(partial, "c"));
    EXPECT_EQ(KeysOf(read), (Keys{{0.0f, 4.0f}, {1.0f, 0.0f}}));
}

TEST(KeyCurveTest, FileWithMoreThan64NodesKeepsTheFirst64AndLogs) {
    testsupport::LogCapture log;
    std::string text = "<root><c>";
    for (int i = 0; i < 70; ++i)
        text += "<node><t val=\"" + std::to_string(i) + "\"/><v val=\"" + std::to_string(i * 2) + "\"/></node>";
    text += "</c></root>";
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText(text.c_str()));
    KeyCurve curve;
    ASSERT_TRUE(curve.LoadXml(doc, "c"));
    EXPECT_EQ(curve.GetCount(), 64);
    EXPECT_FLOAT_EQ(curve.m_keys[63].time, 63.0f);
    // Times from a file are not clamped to 0..1: the last key kept is node 63 with value 63 * 2 =
    // 126, and a time beyond it holds that value.
    EXPECT_FLOAT_EQ(curve.Evaluate(100.0f), 126.0f);
    EXPECT_TRUE(log.Contains("more than 64 nodes"));
}

TEST(KeyCurveTest, VectorCurvesKeepTheirComponentsApart) {
    modifier4 m;
    // Each component gets different keys, so a mix-up of two components on saving or loading would
    // show in the comparisons.
    m.x.AddKey(0.0f, 1.0f);
    m.y.AddKey(0.5f, 2.0f);
    m.z.AddKey(1.0f, 3.0f);
    m.w.AddKey(0.0f, 4.0f);
    m.w.AddKey(1.0f, 8.0f);
    XmlDocument doc;
    m.SaveXml(doc, "colour");
    EXPECT_FALSE(doc.GetCursor().child("colour").child("mod_w").empty());

    modifier4 read;
    ASSERT_TRUE(read.LoadXml(doc, "colour"));
    EXPECT_EQ(KeysOf(read.x), KeysOf(m.x));
    EXPECT_EQ(KeysOf(read.y), KeysOf(m.y));
    EXPECT_EQ(KeysOf(read.z), KeysOf(m.z));
    EXPECT_FLOAT_EQ(read.w.Evaluate(0.5f), 6.0f);

    modifier3 triple;
    // Only z has a key. The empty x must come back empty, and a curve of three components must not
    // write a fourth element.
    triple.z.AddKey(0.5f, 7.0f);
    XmlDocument doc3;
    triple.SaveXml(doc3, "v");
    EXPECT_TRUE(doc3.GetCursor().child("v").child("mod_w").empty());
    modifier3 tripleRead;
    ASSERT_TRUE(tripleRead.LoadXml(doc3, "v"));
    EXPECT_EQ(KeysOf(tripleRead.z), KeysOf(triple.z));
    EXPECT_EQ(tripleRead.x.GetCount(), 0);

    modifier2 pair;
    pair.x.AddKey(0.0f, 5.0f);
    XmlDocument doc2;
    pair.SaveXml(doc2, "p");
    modifier2 pairRead;
    ASSERT_TRUE(pairRead.LoadXml(doc2, "p"));
    EXPECT_FLOAT_EQ(pairRead.x.Evaluate(0.3f), 5.0f);
    EXPECT_EQ(pairRead.y.GetCount(), 0);
}

// The area from 0 holds the end values outside the keys and runs negative
// below 0.
TEST(KeyCurveTest, ThreeComponentCurveEvaluatesEachComponent) {
    modifier3 curve;
    // x has one key and so is constant, y has none and gives 0, and z climbs from 0 to 4, which
    // makes it 4 * t.
    curve.x.AddKey(0.5f, 2.0f);
    curve.z.AddKey(0.0f, 0.0f);
    curve.z.AddKey(1.0f, 4.0f);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const float3 v = EvaluateModifier3(curve, t);
        EXPECT_EQ(v.x, 2.0f) << t;
        EXPECT_EQ(v.y, 0.0f) << t;
        EXPECT_FLOAT_EQ(v.z, 4.0f * t) << t;
    }
}

TEST(KeyCurveTest, IntegrationFromZeroHoldsTheEndValues) {
    // The first value, 10, also holds before 0.2, so the area there is 10 * 0.2 = 2. At 0.4 it is
    // 2 + (10 + 20) / 2 * 0.2 = 5, and at 1.0 it is 10 + 30 * 0.4 = 22.
    const KeyCurve curve = MakeCurve({{0.2f, 10.0f}, {0.6f, 30.0f}});
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.1f, 1.0f}, {0.2f, 2.0f}, {0.4f, 5.0f}, {0.6f, 10.0f}, {1.0f, 22.0f}, {-0.5f, -5.0f}};
    for (const auto& [t, area] : cases)
        EXPECT_NEAR(curve.Integrate(t), area, 1e-5f) << t;
    EXPECT_EQ(KeyCurve().Integrate(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(MakeCurve({{0.0f, 10.0f}}).Integrate(0.35f), 3.5f);
}

TEST(KeyCurveTest, IntegerCurvesTruncateTheirAreas) {
    AlphaModifier alpha;
    // The keys are stored out of order, so the indices in the checks below are those after
    // sorting: times 0, 0.5 and 1.
    alpha.m_keys[0] = {1.0f, 255};
    alpha.m_keys[1] = {0.0f, 0};
    alpha.m_keys[2] = {0.5f, 3};
    alpha.m_nCount = 3;
    alpha.Prepare();
    ASSERT_EQ(alpha.GetCount(), 3);
    EXPECT_EQ(alpha.m_keys[1].time, 0.5f);
    EXPECT_EQ(alpha.m_keys[1].change, 3);
    EXPECT_FLOAT_EQ(alpha.m_keys[1].slope, 6.0f);
    EXPECT_EQ(alpha.m_keys[1].area, 0);  // 0 + 3 * 0.25 = 0.75
    EXPECT_EQ(alpha.m_keys[2].area, 64); // 0 + 258 * 0.25 = 64.5, whole sum truncated

    RGBModifier rgb;
    // Sorting puts the key at 0.2 first, and its colour becomes the starting one. The area up to
    // that key is a rectangle, so green gives 2 * 0.2, truncated to 0.
    rgb.m_keys[0] = {0.5f, 10, 20, 30};
    rgb.m_keys[1] = {1.0f, 11, 0, -30};
    rgb.m_keys[2] = {0.2f, 1, 2, 3};
    rgb.m_nCount = 3;
    rgb.Prepare();
    EXPECT_EQ(rgb.m_nFirstRed, 1);
    EXPECT_EQ(rgb.m_nFirstBlue, 3);
    EXPECT_EQ(rgb.m_keys[0].greenArea, 0); // 2 * 0.2 = 0.4
    EXPECT_FLOAT_EQ(rgb.m_keys[1].invSpan, 1.0f / 0.3f);
    EXPECT_EQ(rgb.m_keys[1].redChange, 9);
    EXPECT_EQ(rgb.m_keys[1].redArea, 1);    // trunc(11 * 0.15) = 1
    EXPECT_EQ(rgb.m_keys[2].blueArea, 4);   // 4 + trunc((30 - 30) * 0.25)
    EXPECT_EQ(rgb.m_keys[2].blueChange, -60);

    // Hostile values saturate instead of overflowing.
    AlphaModifier huge;
    huge.m_keys[0] = {0.0f, std::numeric_limits<int32_t>::max()};
    huge.m_keys[1] = {1e30f, std::numeric_limits<int32_t>::min()};
    huge.m_nCount = 2;
    huge.Prepare();
    // The lowest int32 minus the highest is -2^32 + 1, which leaves 1 in 32 bits.
    EXPECT_EQ(huge.m_keys[1].change, 1); // wraps
    EXPECT_EQ(huge.m_nCount, 2);
}

} // namespace

// Looks for the time at which a curve takes a given value, starting at fFrom and going forward or
// back. On this ridge the value 5 lies at 0.35 and 0.65, so the start and the direction decide
// which one is met, if either.
TEST(KeyCurveTest, SearchForAValueGoesOneWayFromTheStartAndStopsAtTheKeys) {
    // A ridge: 0 at 0.2, 10 at 0.5, 0 at 0.8.
    const KeyCurve ridge = MakeCurve({{0.2f, 0.0f}, {0.5f, 10.0f}, {0.8f, 0.0f}});
    struct Case {
        float fFrom, fValue;
        bool bForward, bFound;
        float fTime;
    };
    const Case cases[] = {
        {0.3f, 5.0f, true, true, 0.35f},   // on the way up
        {0.55f, 5.0f, true, true, 0.65f},  // past the peak on the way down
        {0.3f, 5.0f, false, false, 0.0f},  // below it all the way back
        {0.4f, 5.0f, false, true, 0.35f},  // back down the slope
        {0.6f, 5.0f, false, true, 0.35f},  // back over the peak
        {0.1f, 2.5f, true, true, 0.275f},  // from the flat start
        {0.6f, 12.0f, true, false, 0.0f},  // never that high
        {0.9f, 5.0f, true, false, 0.0f},   // nothing beyond the last key
        {0.7f, 0.0f, true, true, 0.8f},    // reaches the value at a key
    };
    for (const Case& c : cases) {
        float fTime = -1.0f;
        EXPECT_EQ(ridge.FindTimeOfValue(c.fFrom, c.fValue, c.bForward, fTime), c.bFound) << c.fFrom << " " << c.fValue;
        // The time is compared only when a search succeeds, so the test sets no rule for what a
        // failed search leaves in fTime.
        if (c.bFound)
            EXPECT_NEAR(fTime, c.fTime, 1e-5f) << c.fFrom << " " << c.fValue;
    }
    float fTime = 0.0f;
    EXPECT_FALSE(KeyCurve{}.FindTimeOfValue(0.5f, 0.0f, true, fTime));
}
