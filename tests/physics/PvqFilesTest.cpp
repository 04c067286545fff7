/*
 * Checks that PVQ containers survive both of their file forms, a binary of keyed records and an
 * XML text, and that bad input is handled as agreed: a damaged binary is refused whole, while a
 * bad number in XML costs just its own field or array. Contents are compared by writing both sides
 * out again with ToBinary or ToXmlText. Hand-made binaries come from PutRecord, which appends
 * records to a payload, and WithFileHeader, which puts the 12-byte file header in front.
 */
#include "DataFolderFixture.h"
#include "PvqTestData.h"

#include "physics/PVQRecords.h"

#include <cstring>
#include <fstream>

namespace {

using physicstest::DataFolderFixture;
using physicstest::PvqFactory;

// Returns the whole file as bytes; a file that cannot be opened gives an empty vector, which then
// shows up as a size mismatch in the caller.
std::vector<uint8_t> Bytes(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record of a hand-made binary: key, size, payload.
void PutRecord(std::vector<uint8_t>& out, const char* pszName, const void* pPayload, uint32_t nSize)
{
    // The size counts the payload without these 8 bytes, so "boat" with its closing zero has size
    // 5 and takes 13 bytes in the file. Words are written in the machine's own byte order.
    const uint32_t header[2] = {PVQ::FieldKey(pszName), nSize};
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + 8);
    out.insert(out.end(), static_cast<const uint8_t*>(pPayload), static_cast<const uint8_t*>(pPayload) + nSize);
}

std::vector<uint8_t> WithFileHeader(const std::vector<uint8_t>& payload)
{
    // The last word is the payload's size without the 12 header bytes; the damaged-file test
    // overwrites it at offset 8.
    const uint32_t header[3] = {0x00707671u, 0, uint32_t(payload.size())};
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + 12);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

using PvqFilesTest = DataFolderFixture;

TEST_F(PvqFilesTest, SeededContainersRoundTripInBothForms)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The trace names the seed, so a failing container can be made again on its own.
        SCOPED_TRACE(seed);
        PvqFactory factory(seed);
        PVQ::Container original = factory.MakeContainer();
        const std::string sBinary = DataFile("model.pvq");
        const std::string sXml = DataFile("model.xml");
        ASSERT_TRUE(PVQ::SaveBinary(original, sBinary.c_str()));
        ASSERT_TRUE(PVQ::SaveXml(original, sXml.c_str()));
        PVQ::Archive measure(PVQ::MeasureBinary);
        original.Serialize(measure);
        // The measuring run counts the payload without the file header, hence the 12 added here. A
        // field that is measured differently from how it is written breaks this equality.
        EXPECT_EQ(Bytes(sBinary).size(), 12u + measure.m_dwMeasured);

        PVQ::Container fromBinary;
        ASSERT_TRUE(PVQ::LoadBinary(fromBinary, sBinary.c_str()));
        EXPECT_EQ(PVQ::ToBinary(fromBinary), PVQ::ToBinary(original));
        PVQ::Container fromXml;
        ASSERT_TRUE(PVQ::LoadXml(fromXml, sXml.c_str()));
        // This side is compared as text because the XML form leaves out cooked bytes, so the
        // binary forms of the two containers may differ.
        EXPECT_EQ(PVQ::ToXmlText(fromXml), PVQ::ToXmlText(original));
        // XML -> binary -> XML is unchanged.
        const std::vector<uint8_t> binary = PVQ::ToBinary(fromXml);
        PVQ::Container again;
        ASSERT_TRUE(PVQ::FromBinary(again, binary.data(), binary.size()));
        EXPECT_EQ(PVQ::ToXmlText(again), PVQ::ToXmlText(original));
    }
}

TEST_F(PvqFilesTest, BuiltBinaryModelsReadAsTheirXml)
{
    const char* pszBin = std::getenv("KORVANE_BIN");
    // The variable has to name the folder that holds the built gamedata; when it is unset the test
    // fails and is not skipped.
    ASSERT_NE(pszBin, nullptr);
    for (const char* pszModel : {"NAVALS/Elco/hull_phys", "NAVALS/Transport/hull_phys", "HUMANS/RagDoll"}) {
        SCOPED_TRACE(pszModel);
        const std::string sBase = std::string(pszBin) + "/gamedata/" + pszModel;
        PVQ::Container binary, xml;
        ASSERT_TRUE(binary.Load((sBase + ".pvq").c_str()));
        ASSERT_TRUE(xml.Load((sBase + ".xml").c_str()));
        EXPECT_EQ(PVQ::ToXmlText(binary), PVQ::ToXmlText(xml));
        ASSERT_EQ(binary.vecModels.size(), 1u);
        // Two empty containers would compare equal above, so the test also insists on a model with
        // a body and a shape.
        ASSERT_FALSE(binary.vecModels[0].vecRigidBodies.empty());
        EXPECT_FALSE(binary.vecModels[0].vecRigidBodies[0].vecShapes.empty());
    }
}

TEST_F(PvqFilesTest, ReorderedRecordsAndUnknownKeysReadTheSame)
{
    std::vector<uint8_t> payload;
    const uint32_t version = 7;
    const float junk[2] = {1.0f, 2.0f};
    // The unknown record comes first and name stands before version, so the reader has to skip by
    // size and find fields by key, not by position.
    PutRecord(payload, "somethingNew", junk, sizeof junk);
    PutRecord(payload, "name", "boat", 5);
    PutRecord(payload, "version", &version, 4);
    const std::vector<uint8_t> file = WithFileHeader(payload);
    PVQ::Container c;
    ASSERT_TRUE(PVQ::FromBinary(c, file.data(), file.size()));
    EXPECT_EQ(c.version, 7u);
    EXPECT_STREQ(c.name.c_str(), "boat");
    EXPECT_TRUE(c.vecModels.empty());
    EXPECT_EQ(PVQ::FieldKey(""), 0u);
}

TEST_F(PvqFilesTest, TwoModelsUnderOneKeyComeBackInOrder)
{
    PVQ::Container c;
    c.vecModels.resize(2);
    c.vecModels[0].name = "first";
    c.vecModels[1].name = "second";
    const std::vector<uint8_t> file = PVQ::ToBinary(c);
    // The array record, then two element records with the same key.
    const uint32_t key = PVQ::FieldKey("vecModels");
    size_t nKeys = 0;
    // Records are not aligned, so the scan moves one byte at a time past the 12-byte header, and
    // the bound keeps the four compared bytes inside the file.
    for (size_t i = 12; i + 4 <= file.size(); ++i)
        if (std::memcmp(&file[i], &key, 4) == 0)
            ++nKeys;
    // One key is the array record, which holds the count, and the other two are the elements. The
    // reader has to keep file order, as nothing else tells the elements apart.
    EXPECT_EQ(nKeys, 3u);
    PVQ::Container back;
    ASSERT_TRUE(PVQ::FromBinary(back, file.data(), file.size()));
    ASSERT_EQ(back.vecModels.size(), 2u);
    EXPECT_STREQ(back.vecModels[0].name.c_str(), "first");
    EXPECT_STREQ(back.vecModels[1].name.c_str(), "second");
}

TEST_F(PvqFilesTest, MeshesBelongToTheirShapeKindOnly)
{
    // The text offers both meshes to every type, so the shape type alone decides which is kept:
    // type 4 the hull, type 5 the triangle mesh, type 0 neither.
    const char* pszXml =
        "<root><shapeType>%d</shapeType><triangleMesh><vertices size=\"1\">1 2 3 </vertices></triangleMesh>"
        "<convexHull><vertices size=\"1\">4 5 6 </vertices></convexHull></root>";
    struct Case {
        int nType;
        bool bMesh;
        bool bHull;
    };
    for (const Case& c : {Case{0, false, false}, Case{4, false, true}, Case{5, true, false}}) {
        SCOPED_TRACE(c.nType);
        PVQ::Shape shape;
        ASSERT_TRUE(PVQ::FromXmlText(shape, FormatString(pszXml, c.nType).c_str()));
        EXPECT_EQ(shape.triangleMesh != nullptr, c.bMesh);
        EXPECT_EQ(shape.convexHull != nullptr, c.bHull);
    }
    // Type 5 owns a mesh even when the file has none, in both forms.
    PVQ::Shape bare;
    ASSERT_TRUE(PVQ::FromXmlText(bare, "<root><shapeType>5</shapeType></root>"));
    ASSERT_NE(bare.triangleMesh, nullptr);
    EXPECT_TRUE(bare.triangleMesh->vertices.empty());
    PVQ::Shape typed;
    // Just the type is set here, and the mesh has to exist after the read all the same, so code
    // that sees type 5 in a loaded shape can count on the pointer.
    typed.shapeType = 5;
    const std::vector<uint8_t> file = PVQ::ToBinary(typed);
    PVQ::Shape fromBinary;
    ASSERT_TRUE(PVQ::FromBinary(fromBinary, file.data(), file.size()));
    EXPECT_NE(fromBinary.triangleMesh, nullptr);
    // Copies own their own meshes.
    PVQ::Shape copy = bare;
    ASSERT_NE(copy.triangleMesh, nullptr);
    // A shared pointer would pass the null check above, but then editing one shape's mesh would
    // change the other's.
    EXPECT_NE(copy.triangleMesh.get(), bare.triangleMesh.get());
}

TEST_F(PvqFilesTest, XmlArraysReadOnlyWhatTheirSizeAndTextHold)
{
    struct Case {
        const char* pszElement;
        size_t nExpected;
    };
    // A vertex takes three numbers. The size is an upper bound and a missing one counts as 0, so
    // seven numbers under a size of 4000000000 give two vertices, with the seventh left over. Text
    // that is no number drops the array, even the vertex before it.
    const Case cases[] = {
        {"<vertices size=\"0\">1 2 3</vertices>", 0},
        {"<vertices>1 2 3</vertices>", 0},
        {"<vertices size=\"1\">1 2 3 4 5 6</vertices>", 1},
        {"<vertices size=\"2\">1 2 3 4 5 6</vertices>", 2},
        {"<vertices size=\"4000000000\">1 2 3 4 5 6 7</vertices>", 2},
        {"<vertices size=\"2\">1 2 x 4 5 6</vertices>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszElement);
        PVQ::ConvexHull hull;
        ASSERT_TRUE(PVQ::FromXmlText(hull, (std::string("<root>") + c.pszElement + "</root>").c_str()));
        EXPECT_EQ(hull.vertices.size(), c.nExpected);
    }
}

// A hand-edited model file with one number that cannot be: the field keeps
// what it held, and one line names the file, the field and the text.
TEST_F(PvqFilesTest, XmlNumbersPassTheCheckedReader)
{
    struct Case {
        const char* pszElement;
        const char* pszNamed;   // field (and component) as the line names it
        const char* pszText;
    };
    // The refusals cover values that are not finite, too large for the field, not numeric,
    // followed by more text, or negative or fractional where a count is wanted. For a vector the
    // log names the component too, as in 'position.y'.
    const Case cases[] = {
        {"<massDensity>nan</massDensity>", "'massDensity'", "nan"},
        {"<massDensity>1e300</massDensity>", "'massDensity'", "1e300"},
        {"<massDensity>lots</massDensity>", "'massDensity'", "lots"},
        {"<massDensity>2 3</massDensity>", "'massDensity'", "2 3"},
        {"<solverCount>-3</solverCount>", "'solverCount'", "-3"},
        {"<solverCount>2.5</solverCount>", "'solverCount'", "2.5"},
        {"<rigidBodyFlags>99999999999</rigidBodyFlags>", "'rigidBodyFlags'", "99999999999"},
        {"<position>1 nan 3</position>", "'position.y'", "nan"},
        {"<orientation>0 0 0 inf</orientation>", "'orientation.w'", "inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszElement);
        const std::string sPath = DataFile("hand_edited.xml");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadXml opens it.
        std::ofstream(sPath) << "<root>" << c.pszElement << "</root>";
        m_log.clear();
        PVQ::RigidBody body;
        // An untouched body supplies the defaults that each field must still hold after the
        // refusal.
        const PVQ::RigidBody fresh;
        // A refused number does not fail the load: the call returns true, and the log line is the
        // sign that something was left out.
        ASSERT_TRUE(PVQ::LoadXml(body, sPath.c_str()));
        EXPECT_EQ(body.massDensity, fresh.massDensity);
        EXPECT_EQ(body.solverCount, fresh.solverCount);
        EXPECT_EQ(body.rigidBodyFlags, fresh.rigidBodyFlags);
        EXPECT_EQ(body.position, fresh.position);
        EXPECT_EQ(body.orientation, fresh.orientation);
        ASSERT_EQ(m_log.size(), 1u);
        const std::string& line = m_log[0].sText;
        EXPECT_NE(line.find(std::string("Refused '") + c.pszText + "' for " + c.pszNamed), std::string::npos) << line;
        EXPECT_NE(line.find("hand_edited.xml"), std::string::npos) << line;
    }
    // In an array a refused element keeps the whole array, and a size that is
    // no count is said too.
    for (const char* pszElement : {"<vertices size=\"2\">1 2 3 4 nan 6</vertices>", "<vertices size=\"lots\">1 2 3</vertices>"}) {
        SCOPED_TRACE(pszElement);
        m_log.clear();
        PVQ::ConvexHull hull;
        // The vertex put in beforehand shows that the old array stays as it was: neither emptied
        // nor filled with the numbers read before the bad one.
        hull.vertices = {{7, 8, 9}};
        ASSERT_TRUE(PVQ::FromXmlText(hull, (std::string("<root>") + pszElement + "</root>").c_str()));
        ASSERT_EQ(hull.vertices.size(), 1u);
        EXPECT_EQ(hull.vertices[0].x, 7.0f);
        // The search text has no closing quote, so it also matches when the log adds something
        // after the field's name.
        EXPECT_EQ(CountLog("for 'vertices"), 1u);
    }
}

TEST_F(PvqFilesTest, CookedBytesLiveInTheBinaryFormOnly)
{
    PVQ::TriangleMesh mesh;
    mesh.vertices = {{1, 2, 3}};
    // Both buffers are filled so that their absence from the text is down to the XML form and not
    // to empty data.
    mesh.cookedBuffer = {1, 2, 3};
    mesh.pmapBuffer = {4};
    const std::string xml = PVQ::ToXmlText(mesh);
    EXPECT_EQ(xml.find("cookedBuffer"), std::string::npos);
    EXPECT_EQ(xml.find("pmapBuffer"), std::string::npos);
    PVQ::TriangleMesh fromXml;
    ASSERT_TRUE(PVQ::FromXmlText(fromXml, xml.c_str()));
    EXPECT_TRUE(fromXml.cookedBuffer.empty());
    // Saved as binary, the empty arrays are still written, with count 0.
    const std::vector<uint8_t> file = PVQ::ToBinary(fromXml);
    const uint32_t key = PVQ::FieldKey("cookedBuffer");
    bool bFound = false;
    for (size_t i = 12; i + 12 <= file.size(); ++i) {
        uint32_t words[3];
        std::memcpy(words, &file[i], 12);
        // An empty array is a record of its key, a payload size of 4 and a count of 0. The words
        // are copied out with memcpy because the scan also stops at unaligned offsets.
        if (words[0] == key && words[1] == 4 && words[2] == 0)
            bFound = true;
    }
    EXPECT_TRUE(bFound);
}

TEST_F(PvqFilesTest, DamagedBinaryIsRefusedWholeWithOneLogLine)
{
    PvqFactory factory(3);
    PVQ::Container good = factory.MakeContainer();
    good.name = "kept";
    const std::vector<uint8_t> valid = PVQ::ToBinary(good);
    // Copies the valid file and changes just the payload size at offset 8. Passing the full file
    // size claims 12 bytes more than follow the header.
    auto withSize = [&](uint32_t n) {
        std::vector<uint8_t> f = valid;
        std::memcpy(&f[8], &n, 4);
        return f;
    };
    std::vector<uint8_t> noZero;
    // A size of 4 leaves out the closing zero of "boat", while the reordered-records test stores
    // the same text with 5 and is accepted.
    PutRecord(noZero, "name", "boat", 4);
    std::vector<uint8_t> shortScalar;
    PutRecord(shortScalar, "version", "ab", 2);
    std::vector<uint8_t> hugeCount;
    // The count claims over a billion models, but the record ends right after it, so the count has
    // to be checked against the bytes that are left.
    const uint32_t count = 0x40000000u;
    PutRecord(hugeCount, "vecModels", &count, 4);
    std::vector<uint8_t> pastParent;
    // The record announces 1000 bytes and none follow, so it would run past the end of the payload
    // around it.
    const uint32_t bad[2] = {PVQ::FieldKey("name"), 1000};
    pastParent.insert(pastParent.end(), reinterpret_cast<const uint8_t*>(bad), reinterpret_cast<const uint8_t*>(bad) + 8);
    struct Case {
        const char* pszName;
        std::vector<uint8_t> file;
    };
    // The truncated case loses its last 7 bytes while the header still gives the full size. The
    // last case differs from a good header in its fourth byte, which is 1 where WithFileHeader
    // writes 0.
    const Case cases[] = {
        {"root larger than the file", withSize(uint32_t(valid.size()))},
        {"truncated", std::vector<uint8_t>(valid.begin(), valid.end() - 7)},
        {"string without its zero", WithFileHeader(noZero)},
        {"short scalar", WithFileHeader(shortScalar)},
        {"count past the bytes", WithFileHeader(hugeCount)},
        {"record past its parent", WithFileHeader(pastParent)},
        {"old version", std::vector<uint8_t>{'q', 'v', 'p', 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string sPath = DataFile("damaged.pvq");
        std::ofstream(sPath, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()),
                                                     std::streamsize(c.file.size()));
        m_log.clear();
        PVQ::Container read;
        EXPECT_FALSE(PVQ::LoadBinary(read, sPath.c_str()));
        // The truncated file has a good name near its start, so these checks also show that fields
        // read before the damage do not reach the caller's container.
        EXPECT_TRUE(read.vecModels.empty());
        EXPECT_TRUE(read.name.IsEmpty());
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_NE(m_log[0].sText.find("damaged.pvq"), std::string::npos);
    }
}

TEST_F(PvqFilesTest, OverlongPathIsRefused)
{
    // The file name alone has 524 characters, so the limit of 511 is passed wherever the data
    // folder lies. No such file is made; the log line tells this refusal from a missing file.
    const std::string sPath = DataFile(std::string(520, 'a') + ".pvq");
    PVQ::Container c;
    EXPECT_FALSE(c.Load(sPath.c_str()));
    EXPECT_EQ(CountLog("longer than 511"), 1u);
}

TEST_F(PvqFilesTest, TheFileNameChoosesTheFormWhereverItSaysPvq)
{
    struct Case {
        const char* pszFile;
        bool bBinary;   // the form written there, and the one Load must take
    };
    // The form is binary when the last path component contains "pvq" in either case, even if
    // another extension follows, so m.pvq.xml is read as binary. In data.pvq/boat.xml just the
    // folder matches, and the file is XML.
    const Case cases[] = {
        {"m.pvq.xml", true},
        {"M.PVQ", true},
        {"boat.xml.pvq", true},
        {"boat.pvq.bak", true},
        {"boat.xml", false},
        {"boat.xml.bak", false},
        {"data.pvq/boat.xml", false},   // a folder's name does not decide
    };
    std::filesystem::create_directories(GameData() / "data.pvq");
    PvqFactory factory(5);
    PVQ::Container original = factory.MakeContainer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFile);
        const std::string sPath = DataFile(c.pszFile);
        // The writer is picked by the table and not by the name, so Load is tested alone: choosing
        // the other reader would fail on the contents.
        ASSERT_TRUE(c.bBinary ? PVQ::SaveBinary(original, sPath.c_str()) : PVQ::SaveXml(original, sPath.c_str()));
        PVQ::Container read;
        ASSERT_TRUE(read.Load(sPath.c_str()));
        EXPECT_EQ(PVQ::ToXmlText(read), PVQ::ToXmlText(original));
    }
}

TEST_F(PvqFilesTest, SavedFilesTakeTheLastComponentsExtensionOnly)
{
    struct Case {
        const char* pszFile;
        const char* pszXml;
    };
    // The extension starts at the last dot of the last component, whatever its length, and is
    // replaced. A dot in a folder name is left alone with either slash, and a name without an
    // extension has the new one added.
    const Case cases[] = {
        {"a/boat.pvq", "a/boat.xml"},
        {"a/boat.longext", "a/boat.xml"},
        {"data.v2/boat", "data.v2/boat.xml"},
        {"data.v2\\boat", "data.v2\\boat.xml"},
        {"boat", "boat.xml"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PVQ::Container::SiblingPath(c.pszFile, ".xml").c_str(), c.pszXml) << c.pszFile;
}

TEST_F(PvqFilesTest, SaveFilesWritesBothFormsBesideTheLoadedFile)
{
    std::filesystem::create_directories(GameData() / "data.v2");
    PvqFactory factory(11);
    PVQ::Container c = factory.MakeContainer();
    // The name has no extension and its folder has a dot, so cutting at the last dot of the whole
    // path would write data.xml beside the folder and the loads below would fail.
    c.fileName = DataFile("data.v2/boat").c_str();
    ASSERT_TRUE(c.SaveFiles());
    PVQ::Container xml, binary;
    ASSERT_TRUE(xml.Load(DataFile("data.v2/boat.xml").c_str()));
    ASSERT_TRUE(binary.Load(DataFile("data.v2/boat.pvq").c_str()));
    EXPECT_EQ(PVQ::ToXmlText(xml), PVQ::ToXmlText(c));
    // The binary form keeps the cooked bytes, so this side can be compared byte for byte; the XML
    // side is compared as text.
    EXPECT_EQ(PVQ::ToBinary(binary), PVQ::ToBinary(c));
}

TEST_F(PvqFilesTest, FailedBinarySaveLeavesBothOldFilesAndNamesIt)
{
    const std::string sXml = DataFile("boat.xml");
    std::ofstream(sXml) << "<root><name>old</name></root>";
    // A folder where the binary file should go cannot be replaced by a file.
    std::filesystem::create_directories(GameData() / "boat.pvq");
    PVQ::Container c;
    c.name = "new";
    // Both target names derive from this path, so the binary goes to boat.pvq, where the folder
    // stands in the way.
    c.fileName = sXml.c_str();
    EXPECT_FALSE(c.SaveFiles());
    // The XML could have been written, yet it keeps its old text: the two files are replaced as a
    // pair, so a failed save does not leave a new XML beside an old binary.
    EXPECT_EQ(testsupport::readFile(sXml), "<root><name>old</name></root>");
    EXPECT_TRUE(std::filesystem::is_directory(GameData() / "boat.pvq"));
    EXPECT_EQ(CountLog("boat.pvq"), 1u);
}

} // namespace
