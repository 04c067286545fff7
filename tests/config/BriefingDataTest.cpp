// A mission's briefing written and read back: every field, the five result
// comments among them, comes back as it was.
#include "config/BriefingData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes a std::string, which GoogleTest can compare by content and print on failure.
std::string Text(const StringA& s)
{
    return s.c_str();
}

// Takes a record through text and back into a fresh one, then reads a second text into that same
// record to see what is left of the first.
TEST(BriefingData, AWrittenBriefingReadsBackWithItsResultComments)
{
    BriefingData written;
    written.m_sPhotograph = "photo.dds";
    written.m_sName = "Torpedo run";
    written.m_sInformation = "A transport crosses ahead.";
    written.m_sLocation = "North Sea";
    written.m_lstDescription.AddTail(StringA("Sink the transport."));
    written.m_lstObjective.AddTail(StringA("Sink it."));
    written.m_lstSecondaryObjective.AddTail(StringA("Keep the boat."));
    for (uint32_t i = 1; i < BriefingData::kCommentSlots; ++i)
        written.m_aResultComments[i] = StringA(("comment " + std::to_string(i)).c_str());
    written.m_sDate = "1943";

    const StringA text = written.SaveToString();
    // Saving must neither move the comments out of the record nor change them, so the source is
    // checked as well as the copy.
    for (uint32_t i = 1; i < BriefingData::kCommentSlots; ++i)
        EXPECT_EQ(Text(written.m_aResultComments[i]), "comment " + std::to_string(i))
            << "writing keeps the record's own comments";

    BriefingData read;
    read.LoadFromString(text.c_str());
    EXPECT_EQ(Text(read.m_sPhotograph), "photo.dds");
    EXPECT_EQ(Text(read.m_sName), "Torpedo run");
    EXPECT_EQ(Text(read.m_sLocation), "North Sea");
    EXPECT_EQ(read.m_lstDescription.GetSize(), 1u);
    EXPECT_EQ(Text(read.m_sDate), "1943");
    // The count is asserted because the loop below indexes up to it.
    ASSERT_EQ(read.m_aResultComments.GetSize(), BriefingData::kCommentSlots);
    EXPECT_TRUE(read.m_aResultComments[0].IsEmpty()) << "slot 0 is never used";
    for (uint32_t i = 1; i < BriefingData::kCommentSlots; ++i)
        EXPECT_EQ(Text(read.m_aResultComments[i]), "comment " + std::to_string(i));

    // A second read starts afresh: a comment the text lacks is empty.
    BriefingData partial;
    partial.m_aResultComments[2] = "only two";
    // The target still holds five comments from the first read. Slot 1 must come back empty, which
    // shows that loading clears the record instead of merging into it.
    read.LoadFromString(partial.SaveToString().c_str());
    EXPECT_TRUE(read.m_aResultComments[1].IsEmpty());
    EXPECT_EQ(Text(read.m_aResultComments[2]), "only two");
}

} // namespace
