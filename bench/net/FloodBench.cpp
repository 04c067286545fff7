// A server's frame (its network update) while one player floods it with a
// thousand of his vessel's helm orders a second for five seconds, against
// the same frames while he keeps quiet. The frames run about sixty a second
// on the wall clock; only the update is timed. Compare the two mean frame
// times: the flood is dropped unread past the player's rate and the player
// is cut off, so the flooded frames stay within a tenth of the quiet ones.
// The counter cut_off is 1 when the flooding player was disconnected, and
// orders_sent says how many orders left him.
#include "../../tests/net/LoopbackPort.h"
#include "../../tests/net/RawPeer.h"

#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "net/NetGameMode.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Every vessel is the one joined player's.
class OneOwnerMode final : public Net::NetGameMode {
public:
    using Net::NetGameMode::NetGameMode;
    net::Address owner;
    net::Address ownerOf(const CAbstract3DObject*) const override { return owner; }
};

void ServerFrame(benchmark::State& state)
{
    const bool bFlood = state.range(0) != 0;
    Net::NetGameMode::setFactory([](int, Net::NetSystem& system) { return std::make_unique<OneOwnerMode>(system); });
    CurrentFrame().fStep = 1.0f / 60.0f;
    CurrentFrame().fGameTime = 10.0f;
    auto pServer = std::make_unique<Net::NetSystem>();
    pServer->setPort(nettest::FreePort());
    pServer->createGameMode(0);
    pServer->startServer(4, false);
    auto* pNaval = new CNavalObject();
    pNaval->SetHP(100.0f, 100.0f);
    pNaval->SetDead(false);
    auto* pReplica = Net::NetNavalSyncObject::Create(pServer->getObjectList(), *pNaval);
    nettest::RawPeer player;
    player.Connect(pServer->getPort());
    nettest::WaitUntil([&] {
        pServer->update();
        player.Service();
        return player.bAccepted;
    });
    static_cast<OneOwnerMode*>(pServer->getGameMode())->owner = pServer->getPeer()->GetConnectionList().front();

    std::atomic<bool> bStop{false};
    std::atomic<uint32_t> nSent{0};
    const net::NetworkId id = pReplica->GetNetworkID();
    // The player's own thread: one order a millisecond while flooding.
    std::thread peer([&] {
        auto next = std::chrono::steady_clock::now();
        uint32_t n = 0;
        while (!bStop) {
            player.Service();
            if (bFlood && !player.bDisconnected) {
                net::BitStream order;
                Net::Msg::writeReplicaEvent(order, net::GetTime(), id, Net::NetNavalSyncObject::kRudder);
                order.Write(float(++n % 2));
                if (player.Send(order))
                    nSent.fetch_add(1);
            }
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
    });
    for (auto _ : state) {
        pServer->update();
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        state.ResumeTiming();
    }
    bStop = true;
    peer.join();
    state.counters["cut_off"] = pServer->getGuard().cutOffCount();
    state.counters["orders_sent"] = nSent.load();
    state.counters["refused"] = pServer->getGuard().totalRefusals();
    delete pReplica;
    pNaval->Release();
    pServer->stop();
    pServer.reset();
    Net::NetGameMode::setFactory(nullptr);
}

// About five seconds of frames each: quiet, then flooded.
BENCHMARK(ServerFrame)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
