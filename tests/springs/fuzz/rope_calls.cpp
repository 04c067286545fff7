// Any bytes as a run of rope calls: set-ups with any numbers, connections
// between missing, identical, fixed or moving bodies at any anchors
// (coinciding ones included), freezing, rebuilding, removing and making the
// segments again, physics steps and updates; never a crash or a leak.
#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "springs/CPhysRope.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float Float()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(Byte()) << (8 * i);
        // Every other value small, so that ropes also come out sane.
        if (bits & 1) {
            return float(int32_t(bits >> 8) % 2000) * 0.01f;
        }
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    float3 Vector() { return float3{Float(), Float(), Float()}; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CurrentFrame().vcOrigin = float3{};
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    {
        // A fixed body, a moving one, and none.
        std::unique_ptr<CPhysActor> bodies[2] = {std::make_unique<CPhysActor>(3, false, false),
                                                 std::make_unique<CPhysActor>(3, false, true)};
        bodies[1]->CreateSphereShape(float3{}, 0.2f);
        bodies[1]->SetMass(2.0f, true);
        bodies[1]->SetGlobalPosition({2.0f, 0.0f, 0.0f});
        CPhysActor* choices[4] = {nullptr, bodies[0].get(), bodies[1].get(), bodies[1].get()};
        auto pRope = std::make_unique<CPhysRope>();
        Reader in(data, size);
        float fTime = 1.0f;
        for (int call = 0; call < 24 && in.More(); ++call) {
            switch (in.Byte() % 9) {
            case 0: {
                const float fDensity = in.Float(), fLength = in.Float(), fRadius = in.Float();
                const float2 twist{in.Float(), in.Float()};
                // Bounded work per input: at most 32 segments.
                pRope->Setup(fDensity, twist, fLength, fRadius, float(in.Byte() % 33));
                break;
            }
            case 1: {
                CPhysActor* pA = choices[in.Byte() % 4];
                CPhysActor* pB = choices[in.Byte() % 4];
                const float3 anchorA = in.Vector();
                const float3 anchorB = (in.Byte() & 1) ? anchorA : in.Vector();
                pRope->Connect(pA, anchorA, pB, anchorB, in.Float());
                break;
            }
            case 2: pRope->Disconnect(); break;
            case 3: pRope->Freeze(); break;
            case 4:
                pRope->m_bUseJointLimits = in.Byte() & 1;
                pRope->m_bEnableCollision = in.Byte() & 1;
                pRope->m_sectors = in.Byte();
                pRope->m_segments = in.Byte() % 33;
                pRope->Rebuild();
                break;
            case 5: pRope->RemoveSegments(); break;
            case 6: pRope->CreateSegments(in.Byte() % 33, in.Float(), in.Float()); break;
            case 7:
                for (int i = in.Byte() % 8; i >= 0; --i) {
                    fTime += PhysicsAPI::Instance().GetStep();
                    PhysicsAPI::Instance().Step(fTime);
                }
                break;
            default: {
                float4x3 world = float4x3::Identity();
                world.SetTranslation(in.Vector());
                pRope->Update(world);
                break;
            }
            }
        }
        pRope.reset();
    }
    PhysicsAPI::DestroyInstance();
    return 0;
}
