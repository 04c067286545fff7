// Orders to the naval AIs of five ships built from bytes: every order with
// any number (behaviours, attack types, naval types and formations out of
// range), points and speeds that are NaN or huge, targets that are released
// between orders, and the group orders over lists of any of them. After
// every order the group links hold: a child points at its leader, which
// lists it once and steers it; nobody is its own child.
#include "ai/CNavalAI.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "core/Logger.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "world/CAbstract3DObject.h"
#include "FuzzShip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct AIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

constexpr int kShips = 5;
constexpr int kTargets = 3;

NAI::CNavalAI& AIOf(CNavalObject* pShip)
{
    auto* pAI = dynamic_cast<NAI::CNavalAI*>(pShip->GetAI());
    Check(pAI != nullptr);
    return *pAI;
}

void CheckLinks(CNavalObject* (&ships)[kShips])
{
    for (CNavalObject* pShip : ships) {
        NAI::CNavalAI& ai = AIOf(pShip);
        for (NAI::CNavalAI* pChild : ai.GetChildren()) {
            Check(pChild != &ai);
            Check(pChild->GetStatus() == NAI::StatusChild && pChild->GetLeader() == &ai);
            Check(ai.GetNavalGroupControl()->FindMemberIndex(pChild->GetCommonControl()) >= 0);
        }
        if (NAI::CNavalAI* pLeader = ai.GetLeader()) {
            const auto& siblings = pLeader->GetChildren();
            Check(std::count(siblings.begin(), siblings.end(), &ai) == 1);
        }
        Check(ai.GetStatus() == NAI::StatusLeader || ai.GetChildren().empty());
    }
}

class Orders {
public:
    Orders(StateFuzzReader& in, CNavalObject* (&ships)[kShips], CNavalObject* (&targets)[kTargets])
        : m_in(in), m_ships(ships), m_targets(targets)
    {
    }
    CNavalObject* Ship() { return m_ships[m_in.Byte() % kShips]; }
    // A ship, a target that may be gone already, or nothing.
    CAbstractInteractiveObject* Target()
    {
        const uint8_t b = m_in.Byte() % (kShips + kTargets + 1);
        if (b < kShips)
            return m_ships[b];
        return b < kShips + kTargets ? m_targets[b - kShips] : nullptr;
    }
    std::vector<CNavalObject*> Vessels()
    {
        std::vector<CNavalObject*> out;
        for (int n = m_in.Byte() % 8; n > 0; --n)
            out.push_back(m_in.Byte() % 9 ? Ship() : nullptr);
        return out;
    }
    std::vector<CAbstractInteractiveObject*> Objects()
    {
        std::vector<CAbstractInteractiveObject*> out;
        for (int n = m_in.Byte() % 32; n > 0; --n)
            out.push_back(Target());
        return out;
    }
    int32_t Number() { return static_cast<int32_t>(m_in.Dword()) - (m_in.Byte() % 2 ? 0 : 40); }
    void Give(NAI::CNavalAI& ai);

private:
    StateFuzzReader& m_in;
    CNavalObject* (&m_ships)[kShips];
    CNavalObject* (&m_targets)[kTargets];
};

void Orders::Give(NAI::CNavalAI& ai)
{
    switch (m_in.Byte() % 30) {
    case 0: ai.SetBehavior(Number()); break;
    case 1: ai.LockControl(); break;
    case 2: ai.MoveForward(m_in.Float()); break;
    case 3: ai.Retreat(m_in.Float(), m_in.Float(), m_in.Float()); break;
    case 4: ai.MoveToObject(Target(), m_in.Float()); break;
    case 5: ai.FollowTo(Target(), m_in.Float(), m_in.Float(), m_in.Float()); break;
    case 6: ai.RetreatFrom(m_in.Float()); break;
    case 7: ai.Defend(Target()); break;
    case 8: ai.Cover(Target()); break;
    case 9: ai.Attack(Target(), Number() % 12); break;
    case 10: ai.AddAttackTarget(Target(), Number() % 12, m_in.Byte() % 2); break;
    case 11: ai.Bomb(m_in.Float(), m_in.Float(), m_in.Float(), m_in.Float(), Number() % 12); break;
    case 12: ai.Pursuit(Target(), m_in.Float(), m_in.Float()); break;
    case 13: ai.TurnTo(m_in.Float(), m_in.Float()); break;
    case 14: ai.FreeAttack(Number() % 12); break;
    case 15: ai.SetAIControlMode(m_in.Byte() % 2); break;
    case 16: ai.PushWaypoint(m_in.Float(), m_in.Float()); break;
    case 17: ai.ClearWaypoints(); break;
    case 18: ai.BeginTorpedoAvoidance(); break;
    case 19: ai.RestoreBehaviorFromMind(); break;
    case 20: NAI::CNavalAI::MakeGroupWithFormation(Vessels(), &ai, Number() % 10); break;
    case 21: NAI::CNavalAI::MakeCustomGroup(Vessels()); break;
    case 22: ai.GroupCover(Objects()); break;
    case 23: ai.GroupAttack(Objects()); break;
    case 24: NAI::CNavalAI::GroupMoveTo(Vessels(), m_in.Float(), m_in.Float()); break;
    case 25: ai.GoOutGroup(); break;
    case 26: ai.FreeGroup(); break;
    case 27: ai.SetFormation(Number() % 10); break;
    case 28: {
        // A target is gone; its AI and every pointer to it with it.
        CNavalObject*& pTarget = m_targets[m_in.Byte() % kTargets];
        if (pTarget) {
            pTarget->Release();
            pTarget = nullptr;
        }
        break;
    }
    default: ai.Update(0.3f); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    static AIServices s_services;
    NavalServices::Register(&s_services);
    auto* pRoot = new CAbstract3DObject();
    CNavalObject* ships[kShips];
    for (int i = 0; i < kShips; ++i)
        ships[i] = MakeShip(*pRoot, float3(float(i) * 120.0f, 0.0f, float(i % 2) * -90.0f));
    CNavalObject* targets[kTargets];
    for (int i = 0; i < kTargets; ++i)
        targets[i] = MakeShip(*pRoot, float3(float(i) * 200.0f, 0.0f, 1500.0f));
    {
        StateFuzzReader in(data, size);
        Orders orders(in, ships, targets);
        for (int n = 0; in.More() && n < 200; ++n) {
            orders.Give(AIOf(orders.Ship()));
            CheckLinks(ships);
        }
    }
    pRoot->Release();
    NavalServices::Register(nullptr);
    return 0;
}
