// Subsets moved and merged by drag and drop in the mesh editor's tree: the
// questions asked, what a merge does to the indices and streams, and the
// merges refused.
#include "MeshEditorFixture.h"

#include <algorithm>

namespace meshedittest {
namespace {

using Answer = dialogs::Desktop::Answer;

// Both ends of a drag are given as record addresses and turned into rows through the tree, so a
// test needs no coordinates. Both records must have an item at the time of the call.
class MeshEditorDragTest : public MeshEditorTest {
protected:
    // A drag of one record's item onto another's, as the mouse makes it.
    void Drag(const void* pFrom, const void* pTo)
    {
        CMETreeCtrl& tree = dlg.Tree();
        const dialogs::Point from{20, tree.RowOf(ItemOf(pFrom)) + 4};
        const dialogs::Point to{20, tree.RowOf(ItemOf(pTo)) + 4};
        tree.OnLButtonDown(from);
        // Six pixels with the button down are enough to turn the press into a drag. An assertion
        // that fails here returns from Drag only, not from the test.
        tree.OnMouseMove({from.x, from.y + 6}, 0);
        ASSERT_TRUE(dlg.IsDragging());
        // Once the drag runs, the dialog handles the mouse and not the tree, so the point is
        // converted from the tree's client area through the screen to the dialog's.
        const dialogs::Point at = dlg.ScreenToClient(tree.ClientToScreen(to));
        dlg.OnMouseMove(at, 0);
        // The highlight has to follow to the target during the drag and be gone after the drop.
        EXPECT_EQ(tree.GetDropHighlightItem(), ItemOf(pTo));
        dlg.OnLButtonUp(at);
        EXPECT_FALSE(dlg.IsDragging());
        EXPECT_EQ(tree.GetDropHighlightItem(), nullptr);
    }
};

TEST_F(MeshEditorDragTest, AMergeJoinsTheIndicesAfterTheTargetsVerticesAndDropsTheDraggedSubset)
{
    Open(Models() / "sample.vq");
    XLevel& main = Mesh().m_aLevels[0];
    XSubset& box = main.m_aSubsets[0];
    XSubset& lid = main.m_aSubsets[1];
    lid.m_sNodeName = "body";   // same locator: only the merge question
    // Counts and indices are taken as copies before the drop, because the merge changes the box in
    // place and the expectations need the old values.
    const uint32_t nBoxVertices = box.m_nVertexCount;
    const uint32_t nBoxIndices = box.m_aIndices.GetSize();
    const uint32_t nLidVertices = lid.m_nVertexCount;
    const ARRAY<uint32_t> lidIndices = lid.m_aIndices;
    const uint32_t nBoxBytes = box.m_aStreams[0].m_aData.GetSize();
    answers = {Answer::Ok};
    Drag(&lid, &box);
    ASSERT_EQ(asked.size(), 1u);
    // Nothing stands before the bar, so this question has an empty caption. The escapes are
    // compared byte for byte.
    EXPECT_EQ(asked[0], "|\xD1\xEB\xE8\xE2\xE0\xE5\xEC \xF1\xE0\xE1\xF1\xE5\xF2\xFB lid \xE8 box");
    EXPECT_EQ(box.m_nVertexCount, nBoxVertices + nLidVertices);
    ASSERT_EQ(box.m_aIndices.GetSize(), nBoxIndices + lidIndices.GetSize());
    // The lid's vertices now follow the box's, so each of its indices moves up by the box's old
    // vertex count. If the box had 24 vertices, index 3 would become 27.
    for (uint32_t i = 0; i < lidIndices.GetSize(); ++i)
        EXPECT_EQ(box.m_aIndices[nBoxIndices + i], lidIndices[i] + nBoxVertices);
    EXPECT_GT(box.m_aStreams[0].m_aData.GetSize(), nBoxBytes);
    // The subset stays in the level's array, marked, which keeps the reference lid valid here. Its
    // tree item goes at once.
    EXPECT_EQ(lid.m_dwUser1, 1u) << "the dragged subset is flagged";
    EXPECT_EQ(ItemOf(&lid), nullptr);
    dlg.OnSaveMesh();
    const XMesh saved = Read(Models() / "sample.vq");
    // The level had three subsets; saving leaves the flagged one out, so the file read back has
    // two.
    ASSERT_EQ(saved.m_aLevels[0].m_aSubsets.GetSize(), 2u);
    EXPECT_EQ(saved.m_aLevels[0].m_aSubsets[0].m_nVertexCount, nBoxVertices + nLidVertices);
}

TEST_F(MeshEditorDragTest, EachWarningCanStopTheMerge)
{
    Open(Models() / "sample.vq");
    XSubset& box = Mesh().m_aLevels[0].m_aSubsets[0];
    XSubset& lid = Mesh().m_aLevels[0].m_aSubsets[1];
    const uint32_t nVertices = box.m_nVertexCount;
    // One row is a material for the lid, the replies in order, and how many questions come before
    // the refusal. With "lit" the materials agree and the second question is about locators; with
    // "other" the materials question comes in between, so No as the second reply stops at 2 and No
    // as the third stops at 3.
    struct Case {
        const char* material;
        std::deque<Answer> answers;
        size_t nAsked;
        bool merged;
    };
    // The locators differ (body, lid); a different material asks first.
    const Case cases[] = {{"lit", {Answer::Cancel}, 1, false},
                          {"lit", {Answer::Ok, Answer::No}, 2, false},
                          {"other", {Answer::Ok, Answer::Yes, Answer::No}, 3, false},
                          {"other", {Answer::Ok, Answer::No}, 2, false}};
    // A refused merge must leave both subsets as they were, which is also what lets all the rows
    // share one open mesh.
    for (const Case& c : cases) {
        lid.m_sMaterial = c.material;
        asked.clear();
        // Replaces the whole queue, so no reply left from the row before can answer a question of
        // this one.
        answers = c.answers;
        Drag(&lid, &box);
        EXPECT_EQ(asked.size(), c.nAsked) << c.material;
        EXPECT_EQ(box.m_nVertexCount, nVertices);
        EXPECT_NE(ItemOf(&lid), nullptr);
    }
    lid.m_sMaterial = "other";
    asked.clear();
    answers = {Answer::Ok, Answer::Yes, Answer::Yes};
    Drag(&lid, &box);
    ASSERT_EQ(asked.size(), 3u);
    // Entry 0 is the question about the merge itself, so the two warnings are entries 1 and 2.
    EXPECT_NE(asked[1].find("\xEC\xE0\xF2\xE5\xF0\xE8\xE0\xEB\xFB"), std::string::npos) << "materials first";
    EXPECT_NE(asked[2].find("\xEB\xEE\xEA\xE0\xF2\xEE\xF0\xFB"), std::string::npos) << "then locators";
    // The caption comes first in each entry: seven letters and the bar make eight characters.
    EXPECT_EQ(asked[1].substr(0, 8), "Warning|");
    EXPECT_GT(box.m_nVertexCount, nVertices);
}

TEST_F(MeshEditorDragTest, SubsetsOfDifferentVertexLayoutsAreNotMerged)
{
    Open(Models() / "sample.vq");
    XSubset& box = Mesh().m_aLevels[0].m_aSubsets[0];
    XSubset& lid = Mesh().m_aLevels[0].m_aSubsets[1];
    // Equal locators keep that warning away, so the second message can only be the one about the
    // layout.
    lid.m_sNodeName = box.m_sNodeName;
    // The extra colour element goes into the lid's stream alone, which makes the two layouts
    // differ.
    lid.m_aStreams[0].AddElement(XVertexStream::ColorUsage, 0, XVertexStream::Color, 4);
    const uint32_t nIndices = box.m_aIndices.GetSize();
    // The second Ok answers the message about the layout. It does not let the merge through: the
    // indices and the flag stay unchanged.
    answers = {Answer::Ok, Answer::Ok};
    Drag(&lid, &box);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].find("differ in layout"), std::string::npos) << asked[1];
    EXPECT_EQ(box.m_aIndices.GetSize(), nIndices);
    EXPECT_EQ(lid.m_dwUser1, 0u);
}

TEST_F(MeshEditorDragTest, ASubsetMovesToAnotherLevelAndStaysOnItsOwnOrItself)
{
    Open(Models() / "sample.vq");
    Open(Other() / "extra.vq");
    XSubset& box = Mesh(0).m_aLevels[0].m_aSubsets[0];
    // The level the subset already belongs to, and then the subset itself, are targets that ask
    // nothing and change nothing.
    Drag(&box, &Mesh(0).m_aLevels[0]);
    Drag(&box, &box);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(box.m_dwUser1, 0u);
    EXPECT_EQ(Mesh(0).m_aLevels[0].m_aSubsets.GetSize(), 3u);
    // Onto the other mesh's level: a copy there, the original flagged.
    Drag(&box, &Mesh(1).m_aLevels[0]);
    EXPECT_EQ(Mesh(0).m_aLevels[0].m_aSubsets[0].m_dwUser1, 1u);
    ASSERT_EQ(Mesh(1).m_aLevels[0].m_aSubsets.GetSize(), 2u);
    EXPECT_EQ(std::string(Mesh(1).m_aLevels[0].m_aSubsets[1].m_sName.c_str()), "box");
    const std::vector<std::string> lines = TreeLines();
    // Four spaces mean depth two, a subset below its level and mesh. The original is still in the
    // array but has no line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "    box"), 1) << "only the moved copy shows";
    dlg.OnSaveAll();
    // Three less the flagged original makes two here, and one plus the copy makes two in the other
    // file.
    EXPECT_EQ(Read(Models() / "sample.vq").m_aLevels[0].m_aSubsets.GetSize(), 2u);
    EXPECT_EQ(Read(Other() / "extra.vq").m_aLevels[0].m_aSubsets.GetSize(), 2u);
}

} // namespace
} // namespace meshedittest
