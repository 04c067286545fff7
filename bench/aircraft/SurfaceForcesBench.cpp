// The forces the surfaces and engines of 50 aircraft give in one physics
// step (a wing's drag and lift, a fin's drag, a propeller's thrust, each
// reading its body's point velocity and pose) against the raw local-force
// calls they make on the same bodies with the forces worked out beforehand:
// what a falling aircraft pays for computing its forces where it applies
// them. Record the ratio of the two.
// Measured (Release, software GL, machine at load about 10): 12.3 us
// against 7.2 us, about 1.7x: reading the point velocities and the pose
// costs nearly as much again as the force calls themselves.
#include "aircraft/CAerofoil.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CPlane.h"
#include "aircraft/CPropulsor.h"
#include "aircraft/SPlaneControls.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

constexpr int kAircraft = 50;

// A part flying on its own 2 m box of a tonne and a half, controls held.
class SurfaceBenchPart : public CAirPlane::CPart {
public:
    SurfaceBenchPart()
    {
        m_physModel = std::make_unique<CPhysModel>(PhysicsAPI::GROUP_AIR);
        CPhysActor* pActor = m_physModel->AddActor(false);
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        box.dimensions = {1.0f, 1.0f, 1.0f};
        box.group = PhysicsAPI::GROUP_AIR;
        pActor->GetSDKActor()->createShape(box);
        pActor->DisablePlaceholderShape();
        pActor->GetSDKActor()->updateMassFromShapes(0.0f, 1500.0f);
        m_pControls = &m_controls;
    }
    SPlaneControls m_controls;
};

template <class T>
T* Loaded(const char* pszXml)
{
    auto* p = new T();
    XmlDocument doc;
    doc.ParseText(pszXml);
    p->LoadXml(doc);
    return p;
}

// Fifty parts, each with the seaplane's wing, fin and engine, moving
// forward and sinking a little while they roll, its engine spun up.
class SurfaceFleet {
public:
    SurfaceFleet()
    {
        Logger::Instance().SetThreshold(5);
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_fStep = CurrentFrame().fStep;
        CurrentFrame().fStep = 1.0f / 60.0f;
        for (int i = 0; i < kAircraft; ++i)
            Add(i);
    }
    ~SurfaceFleet()
    {
        for (SurfaceBenchPart* pPart : m_parts)
            pPart->Release();
        CurrentFrame().fStep = m_fStep;
        PhysicsAPI::DestroyInstance();
    }
    SurfaceFleet(const SurfaceFleet&) = delete;
    SurfaceFleet& operator=(const SurfaceFleet&) = delete;

    void StepSurfaces()
    {
        for (SurfaceBenchPart* pPart : m_parts) {
            CPhysActor* pActor = pPart->GetActor();
            const float4x3 mxPose = pActor->GetGlobalPose();
            for (CAirPlane::CPart::CComponent* pComponent : pPart->GetOwnComponents())
                pComponent->ApplyForces(mxPose);
        }
    }
    // The same calls on the same bodies, their forces already known.
    void StepRaw()
    {
        for (SurfaceBenchPart* pPart : m_parts) {
            CPhysActor* pActor = pPart->GetActor();
            pActor->AddLocalForceAtLocalPos({0.0f, -900.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
            pActor->AddLocalForceAtLocalPos({0.0f, 2500.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
            pActor->AddLocalForceAtLocalPos({-40.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
            pActor->AddLocalForce({0.0f, 0.0f, 3000.0f});
        }
    }
    // Every body still takes forces and every engine still turns.
    bool AllFlying() const
    {
        for (SurfaceBenchPart* pPart : m_parts) {
            const auto* pEngine = static_cast<const CPropulsor*>(pPart->FindComponent(StringA("engine")));
            if (pPart->IsDestroyed() || pPart->GetActor()->IsKinematic() || !pEngine || pEngine->Thrust() <= 0.0f)
                return false;
        }
        return true;
    }

private:
    void Add(int i)
    {
        auto* pPart = new SurfaceBenchPart();
        m_parts.push_back(pPart);
        pPart->SetTreePose(MatrixFromAngles(0.1f * float(i), 0.0f, 0.0f, {float(i) * 30.0f, 400.0f, 0.0f}));
        pPart->SetKinematic(false);
        pPart->AddComponent(Loaded<CAerofoil>("<root><name>lift</name>"
                                              "<plane_normal><x val=\"0\"/><y val=\"1\"/><z val=\"0\"/></plane_normal>"
                                              "<plane_front><x val=\"0\"/><y val=\"0\"/><z val=\"1\"/></plane_front>"
                                              "<area val=\"28\"/><drag_coefficient val=\"0.6\"/>"
                                              "<lift_coefficient val=\"0.05\"/></root>"));
        pPart->AddComponent(Loaded<CPlane>("<root><name>fin</name>"
                                           "<plane_normal><x val=\"1\"/><y val=\"0\"/><z val=\"0\"/></plane_normal>"
                                           "<plane_front><x val=\"0\"/><y val=\"0\"/><z val=\"1\"/></plane_front>"
                                           "<area val=\"1.8\"/><drag_coefficient val=\"1.1\"/></root>"));
        pPart->AddComponent(Loaded<CPropulsor>("<root><name>engine</name><traction_coefficient val=\"0.0015\"/>"
                                               "<min_angular_speed val=\"5\"/><max_angular_speed val=\"40\"/>"
                                               "<angular_acceleration val=\"4\"/><rad val=\"1.4\"/></root>"));
        for (CAirPlane::CPart::CComponent* pComponent : pPart->GetOwnComponents())
            pComponent->AttachToPart(*pPart);
        CPhysActor* pActor = pPart->GetActor();
        pActor->SetLinearVelocity({0.0f, -5.0f, 60.0f});
        pActor->SetAngularVelocity({0.0f, 0.0f, 0.3f});
        pActor->GetSDKActor()->bulletBody()->setActivationState(DISABLE_DEACTIVATION);
        // The engine spins up from the thrust once.
        pPart->m_controls.m_fThrust = 16000.0f;
        pPart->FindComponent(StringA("engine"))->Update(pPart->GetWorldMatrixRelative());
    }

    std::vector<SurfaceBenchPart*> m_parts;
    float m_fStep = 0.0f;
};

void BM_SurfacesAndEnginesOf50Aircraft(benchmark::State& state)
{
    SurfaceFleet fleet;
    if (!fleet.AllFlying()) {
        state.SkipWithError("a part does not fly on its body or its engine does not turn");
        return;
    }
    for (auto _ : state)
        fleet.StepSurfaces();
    if (!fleet.AllFlying())
        state.SkipWithError("a surface destroyed its part");
    state.SetItemsProcessed(state.iterations() * kAircraft);
}
BENCHMARK(BM_SurfacesAndEnginesOf50Aircraft)->Unit(benchmark::kMicrosecond);

void BM_RawLocalForcesOf50Bodies(benchmark::State& state)
{
    SurfaceFleet fleet;
    for (auto _ : state)
        fleet.StepRaw();
    state.SetItemsProcessed(state.iterations() * kAircraft);
}
BENCHMARK(BM_RawLocalForcesOf50Bodies)->Unit(benchmark::kMicrosecond);

} // namespace
