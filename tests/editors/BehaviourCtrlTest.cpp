// The behaviour control's boxes: built per entry (none for an empty text or
// an empty first name), checked by the flag word, and read from the last to
// the first on a click, so a box covering others decides last.
#include "EditorFixture.h"

#include "editors/CBehaviourCtrl.h"
#include "editors/EditorMessages.h"

#include "platform/dialogs/WindowMessages.h"

#include <set>
#include <string>

namespace {

class BehaviourCtrlTest : public EditorTest {
protected:
    void Build(const std::string& entries, int height = 54) {
        ASSERT_TRUE(ctrl.Create(entries, {0, 0, 120, height}, &parent, 7));
    }
    CBehaviourCtrl ctrl;
};

TEST_F(BehaviourCtrlTest, ACoveringBoxIsReadLast) {
    Build("first:1;second:2;both:3;");
    ASSERT_EQ(3, ctrl.BoxCount());
    EXPECT_EQ("both", ctrl.Box(2).GetWindowText());
    EXPECT_EQ(36, ctrl.Box(2).GetWindowRect().top);
    EXPECT_EQ(52, ctrl.Box(2).GetWindowRect().bottom);
    ctrl.Box(0).Click();
    EXPECT_EQ(1u, ctrl.GetValue());
    ctrl.Box(1).Click();
    EXPECT_EQ(3u, ctrl.GetValue());
    EXPECT_TRUE(ctrl.Box(2).GetCheck());
    // Unchecking the covering box: the first two, read before it, set it again.
    ctrl.Box(2).Click();
    EXPECT_EQ(3u, ctrl.GetValue());
    EXPECT_TRUE(ctrl.Box(2).GetCheck());
    ctrl.Box(0).Click();
    EXPECT_EQ(2u, ctrl.GetValue());
    EXPECT_FALSE(ctrl.Box(2).GetCheck());
    EXPECT_EQ(4, parent.Count(CBehaviourCtrl::s_msgDataChanged));
}

TEST_F(BehaviourCtrlTest, SetValueChecksTheBoxesItCovers) {
    Build("a:1;b:2;c:6;");
    ctrl.SetValue(6);
    EXPECT_FALSE(ctrl.Box(0).GetCheck());
    EXPECT_TRUE(ctrl.Box(1).GetCheck());
    EXPECT_TRUE(ctrl.Box(2).GetCheck());
    EXPECT_EQ(0, parent.Count(CBehaviourCtrl::s_msgDataChanged));
}

TEST_F(BehaviourCtrlTest, NoEntriesOrAnEmptyFirstNameBuildNoBoxes) {
    for (const char* entries : {"", ";a:1;", ":1;b:2;"}) {
        CBehaviourCtrl empty;
        ASSERT_TRUE(empty.Create(entries, {0, 0, 120, 0}, &parent, 8)) << entries;
        EXPECT_EQ(0, empty.BoxCount()) << entries;
        empty.DestroyWindow();
    }
    EXPECT_EQ(0, CBehaviourCtrl::CountEntries(""));
    EXPECT_EQ(2, CBehaviourCtrl::CountEntries("a:1;b:2;;c:3;"));
}

TEST(EditorMessages, EveryNameHasOneNumberForTheWholeProcess) {
    std::set<unsigned> numbers;
    for (std::string_view name : EditorMessageNames()) {
        const unsigned number = dialogs::RegisterWindowMessage(name);
        EXPECT_GE(number, 0xC000u) << name;
        EXPECT_EQ(number, dialogs::RegisterWindowMessage(std::string(name))) << name;
        numbers.insert(number);
    }
    EXPECT_EQ(EditorMessageNames().size(), numbers.size());
    EXPECT_EQ(CBehaviourCtrl::s_msgDataChanged, dialogs::RegisterWindowMessage("CBehaviourCtrl::s_msgDataChanged"));
}

} // namespace
