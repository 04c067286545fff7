// Loading a physics-model container (about 0.3 MB in either form; the
// sizes are reported as counters): the binary form against
// reading the same file's bytes into memory (mapping it and copying it out),
// and the XML form against a bare pugixml parse of the same text. The ratios
// are the cost of decoding the records.
// XML: 5.5-7x the bare parse, and the reference does less: it never turns
// the text into numbers, while the load converts every vertex coordinate and
// triangle index (std::from_chars and its loop are four fifths of the time).
#include "physics/PVQRecords.h"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A model of ten bodies, each with a box and a 1,682-triangle mesh.
PVQ::Container MakeContainer()
{
    PVQ::Container container;
    container.name = "bench";
    PVQ::Model& model = container.vecModels.emplace_back();
    model.name = "@main";
    for (int b = 0; b < 10; ++b) {
        PVQ::RigidBody& body = model.vecRigidBodies.emplace_back();
        body.name = FormatString("body_%d", b);
        body.position = {float(b), 0.5f, -float(b)};
        PVQ::Shape& box = body.vecShapes.emplace_back();
        box.shapeType = PVQ::Shape::Box;
        box.dimensions = {1.0f, 2.0f, 3.0f};
        PVQ::Shape& mesh = body.vecShapes.emplace_back();
        mesh.shapeType = PVQ::Shape::Mesh;
        mesh.triangleMesh = std::make_unique<PVQ::TriangleMesh>();
        constexpr int kSide = 30;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                mesh.triangleMesh->vertices.push_back({0.37f * float(x), 0.011f * float(x * z), 0.41f * float(z)});
        for (int z = 0; z + 1 < kSide; ++z)
            for (int x = 0; x + 1 < kSide; ++x) {
                const uint32_t i = uint32_t(z * kSide + x);
                for (uint32_t k : {i, i + kSide, i + 1, i + 1, i + kSide, i + kSide + 1})
                    mesh.triangleMesh->indices.push_back(k);
            }
        mesh.triangleMesh->triangles = uint32_t(mesh.triangleMesh->indices.size() / 3);
    }
    return container;
}

struct BenchFiles {
    std::string sBinary;
    std::string sXml;
    size_t nBinaryBytes = 0;
    size_t nXmlBytes = 0;
    bool bReadBack = false;

    BenchFiles()
    {
        const std::filesystem::path dir = std::filesystem::temp_directory_path();
        const std::string sStem = (dir / ("korvane_pvq_bench_" + std::to_string(getpid()))).string();
        sBinary = sStem + ".pvq";
        sXml = sStem + ".xml";
        PVQ::Container container = MakeContainer();
        PVQ::SaveBinary(container, sBinary.c_str());
        PVQ::SaveXml(container, sXml.c_str());
        nBinaryBytes = size_t(std::filesystem::file_size(sBinary));
        nXmlBytes = size_t(std::filesystem::file_size(sXml));
        PVQ::Container binary, xml;
        bReadBack = PVQ::LoadBinary(binary, sBinary.c_str()) && PVQ::LoadXml(xml, sXml.c_str())
            && binary.vecModels.size() == 1 && xml.vecModels.size() == 1
            && binary.vecModels[0].vecRigidBodies.size() == 10 && xml.vecModels[0].vecRigidBodies.size() == 10;
    }
    ~BenchFiles()
    {
        std::remove(sBinary.c_str());
        std::remove(sXml.c_str());
    }
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;
};

const BenchFiles& Files()
{
    static const BenchFiles s_files;
    return s_files;
}

// Whether both files read back whole; a benchmark of a refused file measures nothing.
bool FilesReadBack(benchmark::State& state)
{
    if (!Files().bReadBack)
        state.SkipWithError("the container does not read back");
    state.counters["binary_bytes"] = double(Files().nBinaryBytes);
    state.counters["xml_bytes"] = double(Files().nXmlBytes);
    return Files().bReadBack;
}

void BM_PvqLoadBinary(benchmark::State& state)
{
    if (!FilesReadBack(state))
        return;
    const BenchFiles& files = Files();
    for (auto _ : state) {
        PVQ::Container container;
        benchmark::DoNotOptimize(PVQ::LoadBinary(container, files.sBinary.c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.nBinaryBytes));
}

void BM_MapAndCopyFile(benchmark::State& state)
{
    if (!FilesReadBack(state))
        return;
    const BenchFiles& files = Files();
    for (auto _ : state) {
        const int fd = ::open(files.sBinary.c_str(), O_RDONLY);
        struct stat st{};
        ::fstat(fd, &st);
        void* pMap = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        std::vector<uint8_t> copy(size_t(st.st_size));
        std::memcpy(copy.data(), pMap, copy.size());
        benchmark::DoNotOptimize(copy.data());
        ::munmap(pMap, size_t(st.st_size));
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.nBinaryBytes));
}

void BM_PvqLoadXml(benchmark::State& state)
{
    if (!FilesReadBack(state))
        return;
    const BenchFiles& files = Files();
    for (auto _ : state) {
        PVQ::Container container;
        benchmark::DoNotOptimize(PVQ::LoadXml(container, files.sXml.c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.nXmlBytes));
}

void BM_RawPugixmlParse(benchmark::State& state)
{
    if (!FilesReadBack(state))
        return;
    const BenchFiles& files = Files();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(files.sXml.c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.nXmlBytes));
}

BENCHMARK(BM_PvqLoadBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapAndCopyFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PvqLoadXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPugixmlParse)->Unit(benchmark::kMicrosecond);

} // namespace
