// Floating garbage's buoyancy at every physics step: 1,000 crates of four
// mass points each, half under a calm sea, pushed through their units'
// step handler, against the same forces computed and applied straight on
// the rigid bodies underneath with btRigidBody::applyForce.
//
// The ratio is the cost of the actor wrapper's pose and force calls, the
// finiteness guards and the per-point random draws the unit makes over the
// bare loop. Measure an optimised build, e.g.
// bench_ambient --benchmark_filter=Buoyancy.
// Measured (optimised build, loaded machine): about 2.6x the bare loop in
// CPU time (337 us against 131 us for the thousand crates), 2.3x in wall
// time.
#include "ambient/CGarbageUnit.h"
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "core/XmlDocument.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "platform/rigid/Actor.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

namespace {

constexpr int kUnits = 1000;

// A thousand crates placed on a grid 4 m apart, centres 0.1 m under the sea.
class Crates {
public:
    Crates()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        os::Random::Seed(11);
        std::string sPoints;
        for (const char* pszAt : {"0.4\"/><y val=\"-0.2\"/><z val=\"0.3", "-0.4\"/><y val=\"-0.2\"/><z val=\"0.3",
                                  "0.4\"/><y val=\"-0.2\"/><z val=\"-0.3", "-0.4\"/><y val=\"-0.2\"/><z val=\"-0.3"})
            sPoints += std::string("<m_vecPoint><m_vcLocalPos><x val=\"") + pszAt +
                       "\"/></m_vcLocalPos><m_fRad val=\"0.35\"/><m_fMass val=\"50\"/></m_vecPoint>";
        const std::string sText =
            "<root><m_vecSwarmStorage><clsid>CGarbageSwarm</clsid><m_sName>G</m_sName></m_vecSwarmStorage>"
            "<m_vecUnitFacing><clsid>CUnitFacing</clsid><m_sName>f</m_sName></m_vecUnitFacing>"
            "<m_vecUnitStorage><clsid>CGarbageUnit</clsid><m_sName>c</m_sName><m_fPhysRad val=\"0.6\"/>" +
            sPoints +
            "</m_vecUnitStorage><m_vecDescStorage><clsid>SSwarmDesc</clsid><m_sUnitName>c</m_sUnitName>"
            "<m_sSwarmName>G</m_sSwarmName><m_sUnitFacingName>f</m_sUnitFacingName><m_dwUnitCount val=\"" +
            std::to_string(kUnits) + "\"/></m_vecDescStorage></root>";
        XmlDocument doc;
        doc.ParseText(sText.c_str());
        doc.SetTransferMode(EDAX_MODE_FILES);
        CLots& lots = CLots::GetLots();
        lots.LoadXml(doc);
        CSwarm* pSwarm = lots.PutSwarmAtPos("G", "G_0", float3{});
        int i = 0;
        for (CSwarmUnit* pUnit : pSwarm->GetUnits()) {
            auto* pCrate = dynamic_cast<CGarbageUnit*>(pUnit);
            pCrate->SetEnabled(true);
            pCrate->SetLocalMatrix(float4x3(float3x3::Identity(),
                                            float3{4.0f * float(i % 32), -0.1f, 4.0f * float(i / 32)}));
            units.push_back(pCrate);
            bodies.push_back(pCrate->GetActor()->GetSDKActor()->bulletBody());
            ++i;
        }
    }
    ~Crates()
    {
        CLots::GetLots().Release();
        PhysicsAPI::DestroyInstance();
    }
    Crates(const Crates&) = delete;
    Crates& operator=(const Crates&) = delete;

    std::vector<CGarbageUnit*> units;
    std::vector<btRigidBody*> bodies;
};

void BM_GarbageBuoyancy(benchmark::State& state)
{
    Crates crates;
    for (auto _ : state)
        for (CGarbageUnit* pUnit : crates.units)
            pUnit->ApplyBuoyancy();
    state.SetItemsProcessed(state.iterations() * kUnits);
}

// The same four points, depths against a flat sea at 0, the same force
// with its random share and sideways jitter, applied at the point.
void BM_RawBulletBuoyancy(benchmark::State& state)
{
    Crates crates;
    const btVector3 points[4] = {{0.4f, -0.2f, 0.3f}, {-0.4f, -0.2f, 0.3f}, {0.4f, -0.2f, -0.3f}, {-0.4f, -0.2f, -0.3f}};
    const float R = 0.35f;
    for (auto _ : state)
        for (btRigidBody* pBody : crates.bodies) {
            const btTransform& pose = pBody->getWorldTransform();
            for (const btVector3& local : points) {
                const btVector3 p = pose * local;
                const float fDepth = -p.y();
                if (fDepth < -R)
                    continue;
                const float u = float(os::Random::Next()) / float(os::Random::kMax);
                const float fForce = (std::min(fDepth, R) + R) * R * R * 4.0f * 9810.0f * (0.9f + 0.1f * u);
                const float fx = 3.0f * (float(os::Random::Next()) / float(os::Random::kMax) - 0.5f);
                const float fz = 3.0f * (float(os::Random::Next()) / float(os::Random::kMax) - 0.5f);
                pBody->applyForce(btVector3(fx, fForce, fz), p - pose.getOrigin());
            }
        }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

BENCHMARK(BM_GarbageBuoyancy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletBuoyancy)->Unit(benchmark::kMicrosecond);

} // namespace
