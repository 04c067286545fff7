// Loading a record tree of 2,000 fields through the transports, against a
// raw pugixml walk that reads the same values from the same text.
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <malloc.h>

#include <cstdlib>
#include <string>

namespace {

// Both sides build and drop a whole document every iteration. The C library
// keeps that memory for the next one, as in the game's long-lived heap,
// rather than handing it back to the system and faulting it in again, which
// would weigh on whichever side frees last.
const bool s_bEdaxBenchHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    return true;
}();

// Ten fields.
struct Leaf : EdaxStruct {
    float m_fA = 0, m_fB = 0, m_fC = 0, m_fD = 0;
    int m_nA = 0, m_nB = 0;
    uint32_t m_dwMask = 0;
    bool m_bOn = false;
    StringA m_sName;
    float3 m_vPos;

    void Transfer(EdaxArchive& ar) override
    {
        RecordField(ar, m_fA, "alpha");
        RecordField(ar, m_fB, "beta");
        RecordField(ar, m_fC, "gamma");
        RecordField(ar, m_fD, "delta");
        RecordField(ar, m_nA, "count");
        RecordField(ar, m_nB, "level");
        RecordField(ar, m_dwMask, "mask");
        RecordField(ar, m_bOn, "enabled");
        RecordField(ar, m_sName, "name");
        RecordField(ar, m_vPos, "position");
    }
};

// A name the compiler cannot see through, so its key is made at run time.
FieldKey RuntimeKey(const char* pszName)
{
    benchmark::DoNotOptimize(pszName);
    return FieldKey::Runtime(pszName);
}

// The same fields with names measured and hashed on every transfer, as names
// made at run time are: the cost the literal keys save.
struct RuntimeKeyLeaf : Leaf {
    void Transfer(EdaxArchive& ar) override
    {
        RecordField(ar, m_fA, RuntimeKey("alpha"));
        RecordField(ar, m_fB, RuntimeKey("beta"));
        RecordField(ar, m_fC, RuntimeKey("gamma"));
        RecordField(ar, m_fD, RuntimeKey("delta"));
        RecordField(ar, m_nA, RuntimeKey("count"));
        RecordField(ar, m_nB, RuntimeKey("level"));
        RecordField(ar, m_dwMask, RuntimeKey("mask"));
        RecordField(ar, m_bOn, RuntimeKey("enabled"));
        RecordField(ar, m_sName, RuntimeKey("name"));
        RecordField(ar, m_vPos, RuntimeKey("position"));
    }
};

constexpr int kLeaves = 200;

template <class L>
struct LeafTree : EdaxStruct {
    ARRAY<L> m_arrLeaves;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, m_arrLeaves, "leaf"); }
};
using Tree = LeafTree<Leaf>;

std::string MakeText()
{
    Tree tree;
    for (int i = 0; i < kLeaves; ++i) {
        Leaf& leaf = *tree.m_arrLeaves.AddNew();
        leaf.m_fA = 1.5f + i;
        leaf.m_fB = 2.5f;
        leaf.m_fC = 0.25f * i;
        leaf.m_fD = -1;
        leaf.m_nA = i + 1;
        leaf.m_nB = 7;
        leaf.m_dwMask = 0xF0u + i;
        leaf.m_bOn = true;
        leaf.m_sName = FormatString("leaf_%d", i);
        leaf.m_vPos = {1.0f * i, 2, 3};
    }
    return tree.SaveToString().c_str();
}

const std::string& Text()
{
    static const std::string s_text = MakeText();
    return s_text;
}

float RawWalk(const pugi::xml_node& root)
{
    float fSum = 0;
    for (pugi::xml_node leaf = root.child("leaf"); leaf; leaf = leaf.next_sibling("leaf")) {
        for (const char* pszName : {"alpha", "beta", "gamma", "delta"})
            fSum += static_cast<float>(std::atof(leaf.child(pszName).attribute("val").value()));
        for (const char* pszName : {"count", "level", "mask", "enabled"})
            fSum += static_cast<float>(std::atoi(leaf.child(pszName).attribute("val").value()));
        fSum += static_cast<float>(std::strlen(leaf.child("name").first_child().value()));
        const pugi::xml_node pos = leaf.child("position");
        for (const char* pszName : {"x", "y", "z"})
            fSum += static_cast<float>(std::atof(pos.child(pszName).attribute("val").value()));
    }
    return fSum;
}

void BM_EdaxLoadText(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state) {
        tree.LoadFromString(Text().c_str());
        benchmark::DoNotOptimize(tree.m_arrLeaves.GetSize());
    }
}
BENCHMARK(BM_EdaxLoadText);

void BM_RawPugiParseAndWalk(benchmark::State& state)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_string(Text().c_str(), XmlDocument::kParseOptions);
        benchmark::DoNotOptimize(RawWalk(doc.first_child()));
    }
}
BENCHMARK(BM_RawPugiParseAndWalk);

// The transfer alone, on a document parsed once.
template <class T>
void TransferParsed(benchmark::State& state)
{
    XmlDocument doc;
    doc.ParseText(Text().c_str());
    const pugi::xml_node root = doc.GetCursor();
    T tree;
    for (auto _ : state) {
        doc.GetCursor() = root;
        tree.LoadXml(doc);
        benchmark::DoNotOptimize(tree.m_arrLeaves.GetSize());
    }
}

void BM_EdaxTransferParsed(benchmark::State& state)
{
    TransferParsed<Tree>(state);
}
BENCHMARK(BM_EdaxTransferParsed);

void BM_EdaxTransferParsedRuntimeKeys(benchmark::State& state)
{
    TransferParsed<LeafTree<RuntimeKeyLeaf>>(state);
}
BENCHMARK(BM_EdaxTransferParsedRuntimeKeys);

void BM_RawPugiWalkParsed(benchmark::State& state)
{
    pugi::xml_document doc;
    doc.load_string(Text().c_str(), XmlDocument::kParseOptions);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawWalk(doc.first_child()));
}
BENCHMARK(BM_RawPugiWalkParsed);

} // namespace
