// Vertex declarations from effect sources and their ".dcl" caches.
#include "TempDir.h"
#include "core/RefPtr.h"
#include "render/VERTEXDECLARATION.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// One expected element with its per-instance flag. In the tests below type 2 with usage 0 comes
// from POSITION3, usage 3 from NORMAL3, and type 3 with usage 5 from TEX4.
struct Expect {
    uint16_t stream, offset;
    uint8_t type, usage, index;
    uint32_t instanced;
};

void Check(const VERTEXDECLARATION& d, const std::vector<Expect>& expected)
{
    // The count leaves out the end marker. A mismatch returns here, before the loop reads elements
    // that were not parsed.
    ASSERT_EQ(d.m_nElements, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const VertexElement& e = d.m_Elements[i];
        EXPECT_EQ(e.Stream, expected[i].stream) << i;
        EXPECT_EQ(e.Offset, expected[i].offset) << i;
        EXPECT_EQ(e.Type, expected[i].type) << i;
        EXPECT_EQ(e.Usage, expected[i].usage) << i;
        EXPECT_EQ(e.UsageIndex, expected[i].index) << i;
        EXPECT_EQ(d.m_InstanceFlags[i], expected[i].instanced) << i;
    }
    // The eight byte end marker must directly follow the last element, as readers of the array
    // find its end by it.
    EXPECT_EQ(std::memcmp(&d.m_Elements[expected.size()], &VERTEXDECLARATION::kEnd, 8), 0);
}

// Offsets run separately for each stream: NORMAL3 follows the 12 bytes of POSITION3, while stream
// 1 starts again at 0. The second TEX4 repeats a usage and so gets usage index 1, and two times 16
// bytes make the stride of 32.
TEST(VertexDeclaration, InstancedExampleGivesOffsetsAndStreams)
{
    RefPtr<VERTEXDECLARATION> d(new VERTEXDECLARATION);
    ASSERT_TRUE(d->ParseSource("// VDADD(0, POSITION3)\n// VDADD(0, NORMAL3)\n// IDADD(1, TEX4)\n// IDADD(1, TEX4)\n"));
    Check(*d, {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 3, 0, 0}, {1, 0, 3, 5, 0, 1}, {1, 16, 3, 5, 1, 1}});
    EXPECT_EQ(d->m_nStreams, 2u);
    EXPECT_EQ(d->m_StreamInstanced[0], 0u);
    EXPECT_EQ(d->m_StreamInstanced[1], 1u);
    EXPECT_EQ(d->m_bHasInstancing, 1u);
    EXPECT_EQ(GetStreamStride(*d, 1), 32u);
}

// The macros are searched as plain text, one per line, with anything but a semicolon in front.
// Spaces inside the brackets are accepted; an unknown type name, a missing comma or lower case
// makes the line count for nothing without failing the parse. DIFFUSE and SPECULAR share a usage
// and differ by index, and a last line without a newline is still read.
TEST(VertexDeclaration, LineSyntax)
{
    const struct {
        const char* text;
        std::vector<Expect> elements;
    } cases[] = {
        {"VDADD(0, NORMAL3) ; VDADD(0, TEX2)\n; VDADD(0, TEX2)\n", {{0, 0, 2, 3, 0, 0}}},
        {"VDADD( 0 ,  TEX2 )\nVDADD(0, TEX5)\nVDADD(0 TEX2)\nvdadd(0, TEX2)\n", {{0, 0, 1, 5, 0, 0}}},
        {"x VDADD(0, POSITION3)\r\nVDADD(0, DIFFUSE)\nVDADD(0, SPECULAR)\nVDADD(0, BLENDWEIGHT4B)\n"
         "VDADD(0, BLENDWEIGHT4H)\nVDADD(0, TEX2S)",
         {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 10, 0, 0}, {0, 16, 4, 10, 1, 0}, {0, 20, 8, 1, 0, 0}, {0, 24, 16, 1, 1, 0},
          {0, 32, 6, 5, 0, 0}}},
        {"VDADD(0, POSITION3)\nVDADD(1, TEX2)\nVDADD(0, NORMAL3)\n",
         {{0, 0, 2, 0, 0, 0}, {1, 0, 1, 5, 0, 0}, {0, 12, 2, 3, 0, 0}}},
    };
    for (const auto& c : cases) {
        RefPtr<VERTEXDECLARATION> d(new VERTEXDECLARATION);
        ASSERT_TRUE(d->ParseSource(c.text)) << c.text;
        Check(*d, c.elements);
    }
}

// A refused source must leave the previous layout whole, so each case first parses a good one and
// then checks that its single element is still there.
TEST(VertexDeclaration, RefusedLayoutsLeaveTheDeclarationAlone)
{
    std::string tooMany;
    // Three hundred well-formed lines fail by their number alone.
    for (int i = 0; i < 300; ++i)
        tooMany += "VDADD(0, TEX1)\n";
    const char* cases[] = {
        "",                                           // no element
        "VDADD(0, TEX2)\nIDADD(0, TEX2)\n",           // one stream of both kinds
        "IDADD(0, TEX2)\n",                           // no per-vertex stream
        "VDADD(0, TEX2)\nIDADD(1, TEX2)\nIDADD(2, TEX2)\n",  // two per-instance streams
        "VDADD(0, TEX2)\nVDADD(2, TEX2)\n",           // a gap in the stream numbers
        "VDADD(8, TEX2)\n",                           // beyond the stream limit
        "VDADD(99999999999999999999, TEX2)\n",
        tooMany.c_str(),
    };
    for (const char* text : cases) {
        RefPtr<VERTEXDECLARATION> d(new VERTEXDECLARATION);
        ASSERT_TRUE(d->ParseSource("VDADD(0, POSITION3)\n"));
        EXPECT_FALSE(d->ParseSource(text)) << std::string(text).substr(0, 40);
        Check(*d, {{0, 0, 2, 0, 0, 0}});
    }
}

TEST(VertexDeclaration, LookupsOfRenderers)
{
    RefPtr<VERTEXDECLARATION> d(new VERTEXDECLARATION);
    ASSERT_TRUE(d->ParseSource("VDADD(0, POSITION3)\nVDADD(0, BLENDWEIGHT4H)\nVDADD(1, TEX2)\n"));
    // 12 bytes of POSITION3 and 8 of BLENDWEIGHT4H make 20; a stream without elements has stride
    // 0.
    EXPECT_EQ(GetStreamStride(*d, 0), 20u);
    EXPECT_EQ(GetStreamStride(*d, 5), 0u);
    EXPECT_EQ(FindElementOffset(*d, 1, 0), 12);
    EXPECT_EQ(FindElementOffset(*d, 5, 0), -1) << "only stream 0 is searched";
    // Stream -1 searches every stream and finds TEX2 in stream 1. Restricted to stream 0, the same
    // lookup gives -1.
    EXPECT_EQ(GetElementType(*d, 5, 0, -1), 1);
    EXPECT_EQ(GetElementType(*d, 5, 0, 0), -1);
}

class DeclarationCache : public ::testing::Test {
protected:
    // No test creates deep/folder, so writing a cache has to make the folders itself.
    std::string Path(const char* name) const { return m_temp.str() + "/deep/folder/" + name; }
    testsupport::TempDir m_temp;
};

TEST_F(DeclarationCache, ThreeElementsMake52BytesAndReadBack)
{
    const std::string source = m_temp.write("lit.fx", "// VDADD(0, POSITION3)\n// VDADD(0, NORMAL3)\n// IDADD(1, TEX4)\n").string();
    RefPtr<VERTEXDECLARATION> d(new VERTEXDECLARATION);
    ASSERT_TRUE(d->LoadFromSource(nullptr, source.c_str(), Path("lit.dcl").c_str()));
    const std::string bytes = testsupport::readFile(Path("lit.dcl"));
    // The file holds a 4 byte count, then 8 bytes per element, then a 4 byte instance flag per
    // element. With the end marker counted there are four entries: 4 + 4 x 8 + 4 x 4 = 52.
    ASSERT_EQ(bytes.size(), 52u);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 4u);
    // A fresh object makes sure that the values checked below come from the file.
    RefPtr<VERTEXDECLARATION> read(new VERTEXDECLARATION);
    ASSERT_TRUE(read->LoadCache(nullptr, Path("lit.dcl").c_str()));
    Check(*read, {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 3, 0, 0}, {1, 0, 3, 5, 0, 1}});
    // The 52 bytes have no room for stream data, so loading must work out the stream count and
    // kinds from the elements.
    EXPECT_EQ(read->m_nStreams, 2u);
    EXPECT_EQ(read->m_StreamInstanced[1], 1u);
}

TEST_F(DeclarationCache, UnusableSourcesWriteNoCache)
{
    RefPtr<VERTEXDECLARATION> d(new VERTEXDECLARATION);
    EXPECT_FALSE(d->LoadFromSource(nullptr, (m_temp.str() + "/missing.fx").c_str(), Path("a.dcl").c_str()));
    const std::string mixed = m_temp.write("mixed.fx", "VDADD(0, TEX2)\nIDADD(0, TEX2)\n").string();
    EXPECT_FALSE(d->LoadFromSource(nullptr, mixed.c_str(), Path("b.dcl").c_str()));
    // The layout is checked before anything is written, so a refused source leaves no file that a
    // later run could load.
    EXPECT_FALSE(std::filesystem::exists(Path("b.dcl")));
    const std::string good = m_temp.write("good.fx", "VDADD(0, TEX2)\n").string();
    EXPECT_FALSE(d->LoadFromSource(nullptr, good.c_str(), "nofolder.dcl")) << "a path without a folder";
}

TEST_F(DeclarationCache, DamagedCachesAreRefused)
{
    const std::string source = m_temp.write("lit.fx", "VDADD(0, POSITION3)\nVDADD(0, NORMAL3)\nVDADD(0, TEX2)\n").string();
    RefPtr<VERTEXDECLARATION> d(new VERTEXDECLARATION);
    // This must come before the damaged files are written, because it also creates the folder that
    // the plain ofstream below needs.
    ASSERT_TRUE(d->LoadFromSource(nullptr, source.c_str(), Path("good.dcl").c_str()));
    const std::string good = testsupport::readFile(Path("good.dcl"));
    // Only the leading count changes; the length of the file stays, so count and size disagree.
    auto withCount = [&good](uint32_t n) {
        std::string s = good;
        std::memcpy(s.data(), &n, 4);
        return s;
    };
    // Positions are given as 4 for the count, plus 8 per element, plus 32 to pass all four
    // elements; 4 + 32 + 4 is the flag of the second element.
    auto patched = [&good](size_t at, uint8_t value) {
        std::string s = good;
        s[at] = char(value);
        return s;
    };
    const std::string cases[] = {
        "",
        good.substr(0, 3),
        good.substr(0, good.size() - 1),   // short of its count
        good + "x",                        // longer than its count
        withCount(0),
        withCount(1),
        withCount(257),
        withCount(0xFFFFFFFF),
        patched(4 + 0, 9),                 // stream 9 of the first element
        patched(4 + 8 * 3, 0),             // the end marker damaged
        patched(4 + 4, 99),                // an unknown type
        patched(4 + 32 + 4, 1),            // per-instance flag on one element of stream 0
        patched(4 + 32 + 4, 7),            // a flag that is neither 0 nor 1
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before LoadCache opens it.
        std::ofstream(Path("bad.dcl"), std::ios::binary | std::ios::trunc) << cases[i];
        RefPtr<VERTEXDECLARATION> read(new VERTEXDECLARATION);
        EXPECT_FALSE(read->LoadCache(nullptr, Path("bad.dcl").c_str())) << "case " << i;
        // A refused cache must leave the new object empty, not filled up to the point of damage.
        EXPECT_EQ(read->m_nElements, 0u) << "case " << i;
    }
    EXPECT_FALSE(d->LoadCache(nullptr, Path("none.dcl").c_str()));
}

} // namespace
