/*
 * Checks which of a model's two files, binary or XML, the manager reads and what it keeps
 * afterwards. The tests write small containers named "binary" or "xml", so the name of the
 * container that comes back tells which file was read. File times are set by hand, so the ages in
 * a case decide and not the speed of the test. One manager lives through a test, so later calls
 * see what earlier ones cached.
 */
#include "DataFolderFixture.h"

#include "physics/PVQRecords.h"
#include "physics/PhysModelManager.h"

#include <chrono>
#include <fstream>

namespace {

using physicstest::DataFolderFixture;

class PhysModelManagerTest : public DataFolderFixture {
protected:
    // Writes both forms of a container named after its form, with set times.
    void WriteModel(const std::string& sKey, int nBinaryAge, int nXmlAge)
    {
        std::filesystem::create_directories(std::filesystem::path(DataFile(sKey)).parent_path());
        const auto now = std::filesystem::file_time_type::clock::now();
        // A negative age means that the file of this form is not written at all.
        if (nBinaryAge >= 0) {
            PVQ::Container binary;
            binary.name = "binary";
            ASSERT_TRUE(PVQ::SaveBinary(binary, DataFile(sKey + ".pvq").c_str()));
            // Both times count back from the same now, so equal ages give exactly equal times and
            // a real tie.
            std::filesystem::last_write_time(DataFile(sKey + ".pvq"), now - std::chrono::seconds(nBinaryAge));
        }
        if (nXmlAge >= 0) {
            PVQ::Container xml;
            xml.name = "xml";
            ASSERT_TRUE(PVQ::SaveXml(xml, DataFile(sKey + ".xml").c_str()));
            std::filesystem::last_write_time(DataFile(sKey + ".xml"), now - std::chrono::seconds(nXmlAge));
        }
    }

    PhysModelManager m_cache;
};

TEST_F(PhysModelManagerTest, NewerFileWinsAndTheBinaryWinsTies)
{
    struct Case {
        const char* pszKey;
        int nBinaryAge;
        int nXmlAge;
        const char* pszRead;
    };
    const Case cases[] = {
        {"equal", 10, 10, "binary"},
        {"newerxml", 10, 5, "xml"},
        {"newerpvq", 5, 10, "binary"},
        {"onlyxml", -1, 5, "xml"},
        {"onlypvq", 5, -1, "binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKey);
        WriteModel(c.pszKey, c.nBinaryAge, c.nXmlAge);
        // The key ends in .xml in every case, so "onlypvq" also shows that the extension asked for
        // does not choose the file.
        const auto pContainer = m_cache.GetContainer(FormatString("%s.xml", c.pszKey));
        ASSERT_NE(pContainer, nullptr);
        EXPECT_STREQ(pContainer->name.c_str(), c.pszRead);
    }
}

TEST_F(PhysModelManagerTest, CachedKeyIsSharedWithoutOpeningAFile)
{
    WriteModel("boat", 10, 10);
    const auto pFirst = m_cache.GetContainer("boat.pvq");
    ASSERT_NE(pFirst, nullptr);
    // A newer XML file is not read while the key is cached.
    WriteModel("boat", 10, 0);
    // The first call used .pvq; the same pointer for .xml and for no extension shows that all
    // three share one key.
    EXPECT_EQ(m_cache.GetContainer("boat.xml"), pFirst);
    EXPECT_STREQ(pFirst->name.c_str(), "binary");
    EXPECT_EQ(m_cache.GetContainer("boat"), pFirst);
    EXPECT_EQ(m_cache.GetCount(), 1u);
}

TEST_F(PhysModelManagerTest, FailureIsLoggedNotCachedAndRetried)
{
    EXPECT_EQ(m_cache.GetContainer("missing.xml"), nullptr);
    EXPECT_EQ(CountLog("Failed to load physics container, check file"), 1u);
    EXPECT_EQ(m_cache.GetCount(), 0u);
    WriteModel("missing", 5, -1);
    EXPECT_NE(m_cache.GetContainer("missing.xml"), nullptr);
    // An old-version binary fails the same way and is not cached.
    std::ofstream(DataFile("old.pvq"), std::ios::binary) << "abcdefghijklmnop";
    EXPECT_EQ(m_cache.GetContainer("old"), nullptr);
    // The one entry is "missing" from its second, successful call; "old" adds none.
    EXPECT_EQ(m_cache.GetCount(), 1u);
}

TEST_F(PhysModelManagerTest, DottedFolderKeepsItsName)
{
    WriteModel("data.v2/boat", 5, -1);
    // The dot in data.v2 belongs to a folder, so with no extension on the last part nothing is cut
    // off.
    EXPECT_STREQ(PhysModelManager::KeyOf("x/data.v2/boat").c_str(), "x/data.v2/boat");
    EXPECT_STREQ(PhysModelManager::KeyOf("x/data.v2/boat.pvq").c_str(), "x/data.v2/boat");
    const auto pContainer = m_cache.GetContainer("data.v2/boat");
    ASSERT_NE(pContainer, nullptr);
    EXPECT_STREQ(pContainer->name.c_str(), "binary");
}

} // namespace
