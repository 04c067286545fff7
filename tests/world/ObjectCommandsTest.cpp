// Object text commands: the tokenisers and the base object's properties and
// path walk.
#include "WorldFixture.h"

#include "world/ObjectCommands.h"

#include <cmath>

namespace worldtest {
namespace {

using namespace ObjectCommands;
using ObjectCommandsTest = WorldFixture;

// Checks text commands from the tokenisers up to their effect on real objects. A line is split
// into a word, an optional slash-separated path and comma-separated arguments; the path picks the
// target object and the last word picks the property to change. The token tests call the free
// functions directly, while the fixture tests send whole lines through ExecuteCommand or
// SetProperty and read the result from the local matrix. Matrix rows are compared with a tolerance
// where angles or products are involved.
void ExpectNear3(const float3& a, const float3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(ObjectCommandTokens, WordsPathsAndArguments) {
    struct Case {
        const char* line;
        const char* word;
        const char* path;
        const char* firstPart;
        const char* rest;
        const char* arguments;
        uint32_t count;
    };
    // Only commas separate arguments, so "1 2 3" counts as one. The count is the number of commas
    // plus one, empty items included: "a,,b" gives 3 after a word, but 0 when it is itself the
    // word and no arguments follow.
    const Case cases[] = {
        {"translate 1,2,3", "translate", "", "", "", "1,2,3", 1 + 2},
        {"translate 1 2 3", "translate", "", "", "", "1 2 3", 1},
        {"hull/rotate 0, 90, 0", "hull/rotate", "hull", "hull", "rotate 0, 90, 0", "0, 90, 0", 3},
        {"a/b/scale\t2 ", "a/b/scale", "a/b", "a", "b/scale\t2 ", "2", 1},
        {"/scale 1", "/scale", "", "", "scale 1", "1", 1},
        {"scale", "scale", "", "", "", "", 0},
        {"a,,b", "a,,b", "", "", "", "", 0},
        {"x a,,b", "x", "", "", "", "a,,b", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(GetFirstWord(c.line), c.word);
        EXPECT_EQ(GetCommandPath(c.line), c.path);
        EXPECT_EQ(HasNoCommandPath(c.line), StringA(c.path).IsEmpty());
        EXPECT_EQ(GetFirstPathPart(c.line), c.firstPart);
        // The rest is compared only when the line has a first part.
        if (*c.firstPart)
            EXPECT_EQ(GetPathRest(c.line), c.rest);
        EXPECT_EQ(GetCommandArguments(c.line), c.arguments);
        EXPECT_EQ(GetArgumentCount(c.line), c.count);
    }
}

TEST(ObjectCommandTokens, ListItemsAndNumbers) {
    EXPECT_EQ(GetListItem("a,,b", 0), "a");
    // An empty item and an index past the end both give an empty string, so only the argument
    // count tells them apart.
    EXPECT_EQ(GetListItem("a,,b", 1), "");
    EXPECT_EQ(GetListItem("a,,b", 2), "b");
    EXPECT_EQ(GetListItem("a,,b", 3), "");
    // The last item is kept as it stands; the others are trimmed.
    EXPECT_EQ(GetListItem(" a , b ", 0), "a");
    EXPECT_EQ(GetListItem(" a , b ", 1), " b ");
    EXPECT_EQ(GetListItem(" a ", 0), " a ");
    // An empty argument reads as zero, just as unreadable text does for the integer version below.
    EXPECT_EQ(GetArgumentFloat("x a,,2.5", 1), 0.0f);
    EXPECT_EQ(GetArgumentFloat("x a,,2.5", 2), 2.5f);
    EXPECT_EQ(GetArgumentFloat("x 1e3, -0.25", 1), -0.25f);
    EXPECT_EQ(GetArgumentInt("x 7, 42", 1), 42);
    EXPECT_EQ(GetArgumentInt("x 7, junk", 1), 0);
    // A number too large for the type stops at its maximum instead of wrapping round.
    EXPECT_EQ(GetArgumentInt("x 99999999999", 0), INT32_MAX);
}

TEST_F(ObjectCommandsTest, NamesOfPropertiesAndNamedChildren) {
    RootHolder root;
    auto* pHull = new Probe(m_log, "hull");
    auto* pUnnamed = new Probe(m_log, "");
    root->AttachChild(pHull);
    root->AttachChild(pUnnamed);
    // The stale entry proves that the call replaces the set's contents rather than adding to them.
    // The same set is then reused for the child names, where the unnamed child is left out.
    std::set<StringA> names{StringA("stale")};
    root->GetPropertyNames(names);
    EXPECT_EQ(names, (std::set<StringA>{"rotate", "rotation", "scale", "scaling", "translate", "translation"}));
    root->GetChildNames(names);
    EXPECT_EQ(names, (std::set<StringA>{"hull"}));
}

TEST_F(ObjectCommandsTest, PropertiesChangeTheLocalMatrix) {
    CAbstract3DObject object;
    // Without commas this is a single argument, and a translation needs exactly three, so the
    // matrix stays as it was.
    object.ExecuteCommand("translate 1 2 3");
    EXPECT_EQ(object.GetLocalMatrix(), float4x3::Identity());
    object.ExecuteCommand("translate 1,2,3");
    ExpectNear3(object.GetLocalMatrix().Translation(), {1, 2, 3});
    // Leading blanks are skipped. The verb adds to the present offset, (1, 2, 3) + (1, 1, 1) = (2,
    // 3, 4), while the noun form below overwrites it.
    object.ExecuteCommand("  translate 1, 1, 1");
    ExpectNear3(object.GetLocalMatrix().Translation(), {2, 3, 4});
    object.ExecuteCommand("translation 5, 6, 7");
    ExpectNear3(object.GetLocalMatrix().Translation(), {5, 6, 7});

    // Yaw first: a turn about y keeps the y row.
    object.ExecuteCommand("rotation 90, 0, 0");
    const float4x3 m = object.GetLocalMatrix();
    ExpectNear3(m.Row(1), {0, 1, 0});
    EXPECT_NEAR(std::fabs(m.Row(0).z), 1.0f, 1e-4f);
    ExpectNear3(m.Translation(), {5, 6, 7});
    // This turn is added to the one already there: 90 + 90 = 180 degrees about y, which points the
    // x row at (-1, 0, 0).
    object.ExecuteCommand("rotate 90, 0, 0");
    ExpectNear3(object.GetLocalMatrix().Row(0), {-1, 0, 0});

    object.ExecuteCommand("scale 2, 3, 4");
    ExpectNear3(object.GetLocalMatrix().Row(0), {-2, 0, 0});
    ExpectNear3(object.GetLocalMatrix().Row(1), {0, 3, 0});
    // The noun form replaces the whole 3x3 part, so the half turn is lost along with the earlier
    // scale. The translation is kept.
    object.ExecuteCommand("scaling 1, 1, 1");
    EXPECT_EQ(object.GetLocalMatrix().Rotation(), float3x3::Identity());
    object.ExecuteCommand("rotation 0, 0, 0");
    EXPECT_EQ(object.GetLocalMatrix().Rotation(), float3x3::Identity());
    ExpectNear3(object.GetLocalMatrix().Translation(), {5, 6, 7});
}

TEST_F(ObjectCommandsTest, SetPropertyAnswersForKnownWordsWhateverTheArguments) {
    CAbstract3DObject object;
    // The answer tells only whether the word is known, not whether anything changed. A wrong
    // argument count, a value that is not a number or one beyond float range leaves the matrix
    // untouched.
    for (const char* pszLine : {"translate", "translate 1", "translate 1, 2", "translate 1, 2, 3, 4",
                                "scale nan, 1, 1", "translation 1e99, 0, 0"}) {
        SCOPED_TRACE(pszLine);
        EXPECT_TRUE(object.SetProperty(pszLine));
        EXPECT_EQ(object.GetLocalMatrix(), float4x3::Identity());
    }
    // ExecuteCommand lower-cases for its test only; SetProperty compares exactly.
    EXPECT_FALSE(object.SetProperty("Translation 1, 2, 3"));
    object.ExecuteCommand("Translation 1, 2, 3");
    EXPECT_EQ(object.GetLocalMatrix(), float4x3::Identity());
    EXPECT_FALSE(object.SetProperty("colour 1, 2, 3"));
}

TEST_F(ObjectCommandsTest, PathsNameChildrenTheObjectAndItsParent) {
    RootHolder root;
    auto* pBoat = new Probe(m_log, "boat");
    auto* pHull = new Probe(m_log, "Hull");
    root->AttachChild(pBoat);
    pBoat->AttachChild(pHull);

    // The child is called "Hull", so path parts match without regard to case. The second angle
    // turns about x, which keeps the x row, and the boat itself must not move.
    pBoat->ExecuteCommand("hull/rotate 0, 90, 0");
    ExpectNear3(pHull->GetLocalMatrix().Row(0), {1, 0, 0});
    EXPECT_NEAR(std::fabs(pHull->GetLocalMatrix().Row(1).z), 1.0f, 1e-4f);
    EXPECT_EQ(pBoat->GetLocalMatrix(), float4x3::Identity());

    pBoat->ExecuteCommand("./scale 2, 2, 2");
    ExpectNear3(pBoat->GetLocalMatrix().Row(2), {0, 0, 2});
    // Steps can go down and come back up: hull, then its parent, which is the boat again.
    pBoat->ExecuteCommand("hull/../translation 4, 0, 0");
    ExpectNear3(pBoat->GetLocalMatrix().Translation(), {4, 0, 0});
    pHull->ExecuteCommand("../translation 0, 0, 0");
    ExpectNear3(pBoat->GetLocalMatrix().Translation(), {0, 0, 0});

    // A missing child, a path ending in a slash: nothing, no error.
    pBoat->ExecuteCommand("deck/translate 1, 1, 1");
    pBoat->ExecuteCommand("hull/ 1, 1, 1");
    ExpectNear3(pHull->GetLocalMatrix().Translation(), {0, 0, 0});
    // The world matrix waits for the next update.
    ExpectNear3(pBoat->GetWorldMatrixRelative().Row(2), {0, 0, 1});
}

TEST_F(ObjectCommandsTest, LongDotPathCostsNoStack) {
    CAbstract3DObject object;
    StringA sLine;
    // A walk that called itself once per path part would nest 100000 calls deep here.
    for (int i = 0; i < 100000; ++i)
        sLine += "./";
    sLine += "translate 1, 2, 3";
    object.ExecuteCommand(sLine);
    ExpectNear3(object.GetLocalMatrix().Translation(), {1, 2, 3});
}

} // namespace
} // namespace worldtest
