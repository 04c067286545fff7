// Arbitrary bytes as what a server tells a client's crew: each record
// readers alone, then a run of messages (a kind byte and its payload; kind
// 255 stands for a snapshot) handed to a crew with duties of every kind.
// ASan and UBSan catch what goes wrong; the caps keep the crew small.
#include "core/Logger.h"
#include "crew/CCrewManager.h"
#include "crew/CrewDuty.h"
#include "crew/CrewMessages.h"
#include "crew/CrewTemplateRecords.h"
#include "naval/NavalServices.h"
#include "platform/net/BitStream.h"

#include <cstdint>

namespace {

// The process is a network client: the crew only follows.
struct ClientRole : INavalServices {
    bool IsNetworkClient() const override { return true; }
    bool IsAuthoritative() const override { return false; }
};

template <class T>
void ReadAlone(const uint8_t* data, size_t size)
{
    net::BitStream s(data, size);
    T record{};
    (void)CrewNet::Read(s, record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ClientRole s_role;
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        NavalServices::Register(&s_role);
        return true;
    }();
    (void)s_bReady;
    ReadAlone<CrewNet::KillHuman>(data, size);
    ReadAlone<CrewNet::CreateHuman>(data, size);
    ReadAlone<CrewNet::AssignOrder>(data, size);
    ReadAlone<CrewNet::HumanCommand>(data, size);
    ReadAlone<CrewNet::Snapshot>(data, size);

    auto* pCrew = new CCrewManager();
    CREW_ORDER order;
    order.command.AddTail(StringA("wait 1"));
    pCrew->AddDuty(CrewDuty::MakeOrder(order));
    pCrew->AddDuty(CrewDuty::MakeOrder(order));
    pCrew->AddReserveDuty();
    net::BitStream in(data, size);
    uint8_t nKind = 0;
    while (in.Read(nKind)) {
        if (nKind == 0xFF)
            (void)pCrew->ReadSnapshot(in);
        else
            pCrew->HandleNetMessage(nKind, in);
    }
    pCrew->Update(float4x3::Identity());
    pCrew->Release();
    if (CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny())
        pGlobal->Release();
    CCrewManager::ReleaseSharedMeshes();
    return 0;
}
