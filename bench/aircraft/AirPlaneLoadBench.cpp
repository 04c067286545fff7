// Reading the seaplane's description with its part tree into an aircraft,
// against a raw pugixml parse of the same text that walks every element and
// reads its value. Record the ratio of the two.
// Measured (optimised build, busy machine), with the wing, tail and
// propeller in the description and their meshes and models not found beside
// the bench: 0.92 ms against 42 us, about 22x; the records, the part factory
// and the logged misses cost far more than walking the text.
#include "aircraft/CAirPlane.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string SeaplaneText()
{
    std::ifstream in(KORVANE_SEAPLANE_DEF, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_LoadSeaplaneWithItsPartTree(benchmark::State& state)
{
    Logger::Instance().SetThreshold(5);
    const std::string text = SeaplaneText();
    for (auto _ : state) {
        auto* pAirPlane = new CAirPlane();
        XmlDocument doc;
        doc.ParseText(text.c_str());
        pAirPlane->LoadXml(doc);
        benchmark::DoNotOptimize(pAirPlane->GetMainPart());
        pAirPlane->CalmDestroy();
    }
}
BENCHMARK(BM_LoadSeaplaneWithItsPartTree);

float Walk(const pugi::xml_node& node)
{
    float fSum = node.attribute("val").as_float();
    fSum += static_cast<float>(std::char_traits<char>::length(node.child_value()));
    for (const pugi::xml_node& child : node.children())
        fSum += Walk(child);
    return fSum;
}

void BM_RawParseOfTheSameText(benchmark::State& state)
{
    const std::string text = SeaplaneText();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_string(text.c_str());
        benchmark::DoNotOptimize(Walk(doc.document_element()));
    }
}
BENCHMARK(BM_RawParseOfTheSameText);

} // namespace
