// The network hot paths against plain references: building and reading a
// state record in the bit stream against copying the same bytes with
// memcpy, and the server's relevance pass (16 clients x 2000 objects)
// against a plain loop over the same distances. Compare the pairs' times
// for the ratio.
// Measured (optimised build, busy machine): writing and reading 64 records
// through the bit stream about 64x their memcpy (15.4 us against 0.24 us: bit
// packing, not a copy); the relevance pass about 7x the plain loop (0.66 ms
// against 0.094 ms for 32,000 pairs).
#include "core/Vector.h"
#include "net/ClientViewTable.h"
#include "platform/net/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct StateRecord {
    float position[3];
    float velocity[3];
    float rotation[4];
    uint16_t health;
    uint8_t flags;
};

constexpr int kRecords = 64;

void BitStream_WriteRead(benchmark::State& state)
{
    StateRecord record{{1, 2, 3}, {4, 5, 6}, {0, 0, 0, 1}, 100, 3};
    net::BitStream stream;
    for (auto _ : state) {
        stream.Reset();
        for (int i = 0; i < kRecords; ++i) {
            for (float v : record.position)
                stream.Write(v);
            for (float v : record.velocity)
                stream.Write(v);
            for (float v : record.rotation)
                stream.Write(v);
            stream.Write(record.health);
            stream.Write(record.flags);
        }
        StateRecord out{};
        for (int i = 0; i < kRecords; ++i) {
            for (float& v : out.position)
                stream.Read(v);
            for (float& v : out.velocity)
                stream.Read(v);
            for (float& v : out.rotation)
                stream.Read(v);
            stream.Read(out.health);
            stream.Read(out.flags);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * kRecords * 43);
}

void Memcpy_WriteRead(benchmark::State& state)
{
    StateRecord record{{1, 2, 3}, {4, 5, 6}, {0, 0, 0, 1}, 100, 3};
    std::vector<uint8_t> buffer(kRecords * 43);
    for (auto _ : state) {
        size_t at = 0;
        auto put = [&](const void* p, size_t n) {
            std::memcpy(&buffer[at], p, n);
            at += n;
        };
        for (int i = 0; i < kRecords; ++i) {
            put(record.position, 12);
            put(record.velocity, 12);
            put(record.rotation, 16);
            put(&record.health, 2);
            put(&record.flags, 1);
        }
        StateRecord out{};
        at = 0;
        auto get = [&](void* p, size_t n) {
            std::memcpy(p, &buffer[at], n);
            at += n;
        };
        for (int i = 0; i < kRecords; ++i) {
            get(out.position, 12);
            get(out.velocity, 12);
            get(out.rotation, 16);
            get(&out.health, 2);
            get(&out.flags, 1);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRecords * 43);
}

constexpr int kClients = 16;
constexpr int kObjects = 2000;

std::vector<float3> Objects()
{
    std::vector<float3> list;
    for (int i = 0; i < kObjects; ++i)
        list.push_back(float3{float(i % 50) * 60.0f, 0.0f, float(i / 50) * 60.0f});
    return list;
}

void Relevance_ViewTable(benchmark::State& state)
{
    Net::ClientViewTable table;
    for (int c = 0; c < kClients; ++c)
        table.report(net::Address{0x0100007Fu, uint16_t(1000 + c)}, float3{c * 100.0f, 0.0f, 0.0f}, 1);
    const std::vector<float3> objects = Objects();
    for (auto _ : state) {
        int nSent = 0;
        for (int c = 0; c < kClients; ++c) {
            const net::Address client{0x0100007Fu, uint16_t(1000 + c)};
            for (const float3& at : objects)
                nSent += table.isRelevant(client, &at) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nSent);
    }
    state.SetItemsProcessed(state.iterations() * kClients * kObjects);
}

// The same distances and bands with the client's camera at hand and a
// cheap counter in place of the random draw.
void Relevance_PlainLoop(benchmark::State& state)
{
    std::vector<float3> cameras;
    for (int c = 0; c < kClients; ++c)
        cameras.push_back(float3{c * 100.0f, 0.0f, 0.0f});
    const std::vector<float3> objects = Objects();
    const float fInverse = 1.0f / (1500.0f * 1500.0f);
    unsigned nDraw = 1;
    for (auto _ : state) {
        int nSent = 0;
        for (const float3& camera : cameras)
            for (const float3& at : objects) {
                const float dx = at.x - camera.x, dy = at.y - camera.y, dz = at.z - camera.z;
                float fBand = (dx * dx + dy * dy + dz * dz) * fInverse;
                fBand = fBand > 1.0f ? 1.0f : fBand;
                const int n = int(fBand * 10.0f);
                nDraw = nDraw * 214013u + 2531011u;
                nSent += (n <= 0 || int((nDraw >> 16) & 0x7FFF) % n < 2) ? 1 : 0;
            }
        benchmark::DoNotOptimize(nSent);
    }
    state.SetItemsProcessed(state.iterations() * kClients * kObjects);
}

BENCHMARK(BitStream_WriteRead);
BENCHMARK(Memcpy_WriteRead);
BENCHMARK(Relevance_ViewTable);
BENCHMARK(Relevance_PlainLoop);

} // namespace
