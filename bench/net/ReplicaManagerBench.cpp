// The replica manager's frame on a server: every replica asked to send its
// state to each of 16 participants (as the server's tick asks), then one
// update that writes and sends the records. Run at 250, 500, 1000 and 2000
// replicas and compare the time per replica (the items-per-second counter):
// the work is linear when it stays the same from 250 to 2000. The records go
// to addresses nobody listens on, so the cost is the manager's own and the
// host's lookup of the participant.
// Also an update with nothing due (it ran once a received packet before it
// ran once a frame), and the registration of the replicas one after another
// (a server filling its world), per replica at the same sizes.
#include "platform/net/Host.h"
#include "platform/net/NetworkIdManager.h"
#include "platform/net/ReplicaManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kParticipants = 16;

// A replica whose state is a vessel's size: 40 bytes.
class BenchReplica final : public net::Replica {
public:
    net::ReplicaResult SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream& out, bool&) override
    {
        out.Write(uint8_t(0));
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult SendDestruction(net::BitStream&, const net::Address&, bool&) override
    {
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult ReceiveDestruction(net::BitStream&, const net::Address&, uint32_t) override
    {
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult SendScopeChange(bool, net::BitStream&, uint32_t, const net::Address&, bool&) override
    {
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult ReceiveScopeChange(net::BitStream&, const net::Address&, uint32_t) override
    {
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult Serialize(bool& bStamp, net::BitStream& out, uint32_t, net::Priority&, net::Reliability&,
                                 uint32_t, const net::Address&, uint32_t&) override
    {
        bStamp = true;
        for (int i = 0; i < 10; ++i)
            out.Write(float(i));
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult Deserialize(net::BitStream&, uint32_t, uint32_t, const net::Address&) override
    {
        return net::ReplicaResult::ProcessingDone;
    }
};

struct ServerWorld {
    explicit ServerWorld(int nReplicas)
    {
        ids.SetIsNetworkIDAuthority(true);
        manager.SetNetworkIdManager(&ids);
        manager.SetDefaultScope(true);
        manager.SetAutoConstructToNewParticipants(true);
        host.Startup(kParticipants, 0);
        host.AttachPlugin(&manager);
        for (int i = 0; i < kParticipants; ++i)
            manager.AddParticipant(net::Address{0x0100007Fu, uint16_t(40000 + i)});
        for (int i = 0; i < nReplicas; ++i) {
            replicas.push_back(std::make_unique<BenchReplica>());
            replicas.back()->SetNetworkIDManager(&ids);
            manager.Construct(replicas.back().get(), false, net::Address::Unassigned(), true);
        }
        // The constructions go out once; the frames after send states only.
        manager.Update();
    }
    ~ServerWorld() { host.DetachPlugin(&manager); }

    net::Host host;
    net::NetworkIdManager ids;
    net::ReplicaManager manager;
    std::vector<std::unique_ptr<BenchReplica>> replicas;
};

void ReplicaManager_Update(benchmark::State& state)
{
    ServerWorld world(int(state.range(0)));
    const net::Address none = net::Address::Unassigned();
    for (auto _ : state) {
        for (const auto& pReplica : world.replicas)
            world.manager.SignalSerializeNeeded(pReplica.get(), none, true);
        world.manager.Update();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["us_per_replica"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// An update with nothing due: what each received packet used to cost when
// the update ran once a packet.
void ReplicaManager_UpdateIdle(benchmark::State& state)
{
    ServerWorld world(int(state.range(0)));
    for (auto _ : state)
        world.manager.Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReplicaManager_Register(benchmark::State& state)
{
    const int nReplicas = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto pWorld = std::make_unique<ServerWorld>(0);
        std::vector<std::unique_ptr<BenchReplica>> replicas;
        for (int i = 0; i < nReplicas; ++i) {
            replicas.push_back(std::make_unique<BenchReplica>());
            replicas.back()->SetNetworkIDManager(&pWorld->ids);
        }
        state.ResumeTiming();
        for (const auto& pReplica : replicas)
            pWorld->manager.Construct(pReplica.get(), false, net::Address::Unassigned(), true);
        state.PauseTiming();
        pWorld.reset();
        replicas.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nReplicas);
}

BENCHMARK(ReplicaManager_Update)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000);
BENCHMARK(ReplicaManager_UpdateIdle)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000);
BENCHMARK(ReplicaManager_Register)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000);

} // namespace
