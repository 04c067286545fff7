/*
 * Moves point masses with position Verlet and culls and lights their object. Update composes the
 * world matrix, asks GateStep for a usable step, then runs EstimateMotion before Simulate, because
 * force code such as CWire's reads the motion vectors filled in there. Simulate cuts the step into
 * quanta, each made of ApplyForces, VerletStep and the Relax passes. m_bVisible closes the loop:
 * it starts false, and until AddToRenderCycle sets it Update moves no particles.
 */
#include "springs/CSpringObject.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "edax/EdaxArchive.h"
#include "edax/FieldName.h"
#include "edax/RecordField.h"
#include "world/CLight.h"

#include <cmath>

namespace {
constexpr const char* kSpringObjectLog = "SPRINGS\\SpringObject";
} // namespace

CSpringObject::CSpringObject() = default;

CSpringObject::~CSpringObject() { m_owner.Reset(); }

void CSpringObject::Transfer(EdaxArchive& ar)
{
    CAbstract3DObject::Transfer(ar);
    // Element names are the edax conversions of the member names.
    static const StringA sRelaxPasses = FieldNameToCaption("m_relaxPasses");
    static const StringA sVerletFade = FieldNameToCaption("m_verletFade");
    static const StringA sTimeQuantum = FieldNameToCaption("m_timeQuantum");
    static const FieldKey kRelaxPasses = FieldKey::Runtime(sRelaxPasses.c_str());
    static const FieldKey kVerletFade = FieldKey::Runtime(sVerletFade.c_str());
    static const FieldKey kTimeQuantum = FieldKey::Runtime(sTimeQuantum.c_str());
    RecordField(ar, m_relaxPasses, kRelaxPasses);
    RecordField(ar, m_verletFade, kVerletFade);
    RecordField(ar, m_timeQuantum, kTimeQuantum);
    // The negated comparison also catches NaN, which a plain less-than test would let through.
    if (ar.IsData() && ar.Has(EDAX_READ) && Simulates() && !(m_timeQuantum >= kMinTimeQuantum)) {
        // A quantum of 0 or less would never end the sub-steps.
        Logger::Instance().Log(Logger::Warning, kSpringObjectLog, __LINE__,
                               "Spring object \"%s\": time quantum %g raised to %g", GetName().c_str(),
                               double(m_timeQuantum), double(kMinTimeQuantum));
        m_timeQuantum = kMinTimeQuantum;
    }
    if (ar.IsData() && ar.Has(EDAX_READ) && Simulates() && m_relaxPasses > kMaxRelaxPasses) {
        // Billions of passes a sub-step would stall the frame for good.
        Logger::Instance().Log(Logger::Warning, kSpringObjectLog, __LINE__,
                               "Spring object \"%s\": %u relaxation passes cut to %u", GetName().c_str(),
                               m_relaxPasses, kMaxRelaxPasses);
        m_relaxPasses = kMaxRelaxPasses;
    }
}

float CSpringObject::GateStep() const
{
    if (!m_bVisible)
        return -1.0f;
    const FrameValues& frame = CurrentFrame();
    if (frame.pRoot && frame.pRoot->Clock().bPaused)
        return -1.0f;
    const float dt = std::fabs(frame.fStep);
    // Both tests are negated so that a NaN step is refused too; the bounds themselves are
    // accepted.
    if (!(dt >= kMinStep) || !(dt <= kMaxStep))
        return -1.0f;
    return dt;
}

bool CSpringObject::Update(const float4x3& mParentWorld)
{
    m_mxWorld = m_mxLocal * mParentWorld;
    const float dt = GateStep();
    if (dt < 0.0f)
        return true;
    EstimateMotion(dt);
    Simulate(dt);
    return true;
}

void CSpringObject::EstimateMotion(float fStep)
{
    const float3 p = GetPosition();
    const float4x3 inverse = InverseAdjugate(m_mxWorld);
    // Points against the motion: going from x = 0 to 0.1 in 0.02 s gives n.x = -5. A speed above
    // about 31.6 (the root of kMaxSquaredSpeed) counts as a jump and becomes zero, so a teleport
    // does not fling the particles.
    float3 n = (m_vcPrevPos - p) / fStep;
    if (LengthSq(n) > kMaxSquaredSpeed)
        n = float3{};
    m_vcPrevPos = p;
    // Old minus new negated velocity gives the true acceleration, here (0 - -5) / 0.02 = 250. The
    // old value must be read before the next line replaces it.
    m_vcAcceleration = (m_vcNegVelocity - n) / fStep;
    m_vcNegVelocity = n;
    m_vcLocalUp = TransformDirection(float3{0.0f, 1.0f, 0.0f}, inverse);
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    const float2 wind = pEnvironment ? pEnvironment->GetWind() : float2{};
    m_vcAirFlow = float3{n.x - wind.x, n.y, n.z - wind.y};
    m_vcLocalAirFlow = TransformDirection(m_vcAirFlow, inverse);
}

void CSpringObject::Simulate(float fStep)
{
    float remaining = fStep;
    do {
        // A step of 0.025 with a quantum of 0.01 runs sub-steps of 0.01, 0.01 and 0.005. The end
        // test drops a rounding remainder below about twice kMinStep.
        const float h = std::fmin(m_timeQuantum, remaining);
        if (!ApplyForces())
            return;
        VerletStep(h);
        for (uint32_t pass = 0; pass < m_relaxPasses; ++pass)
            Relax();
        remaining -= m_timeQuantum;
    } while (remaining > kMinStep && std::fabs(remaining - kMinStep) >= kMinStep);
}

void CSpringObject::VerletStep(float fH)
{
    const float h2 = fH * fH;
    for (SpringParticle& particle : m_particles) {
        if (!particle.nMovable)
            continue;
        const float3 old = particle.vcPosition;
        // Velocity is implicit in the last displacement: position 1.0, previous 0.9, fade 0.5,
        // force 10 and step 0.01 give 1.0 + 0.05 + 0.001 = 1.051. The force is cleared afterwards,
        // so ApplyForces must supply it again each sub-step.
        particle.vcPosition = old + (old - particle.vcPrevious) * m_verletFade + particle.vcForce * h2;
        particle.vcPrevious = old;
        particle.vcForce = float3{};
    }
}

void CSpringObject::Relax()
{
    for (SpringConstraint& constraint : m_constraints) {
        const float3 d = constraint.pA->vcPosition - constraint.pB->vcPosition;
        const float len = Length(d);
        // Coinciding particles give no direction to correct along.
        if (!(len > 0.0f))
            continue;
        // Each end takes half the error: A at 0 and B at 3 with rest length 2 give c = -0.5,
        // moving them to 0.5 and 2.5. With one end pinned, a pass removes only half the error.
        const float3 c = d * (0.5f * (len - constraint.fRestLength) / len);
        if (constraint.pA->nMovable)
            constraint.pA->vcPosition = constraint.pA->vcPosition - c;
        if (constraint.pB->nMovable)
            constraint.pB->vcPosition = constraint.pB->vcPosition + c;
    }
}

int32_t CSpringObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t)
{
    m_bVisible = true;
    if (nVisibility == 1)
        return 1;
    const int32_t answer = camera.IsBoxVisibleRelative(m_boxLocal, m_mxWorld);
    if (answer == -1)
        m_bVisible = false;
    return answer;
}

void CSpringObject::ApplyLights(const LightList& lights)
{
    m_subset.m_aPointLights.SetSize(0);
    m_subset.m_aSpotLights.SetSize(0);
    // A light that left keeps no kind bit behind with an empty array.
    m_subset.m_dwFlags &= ~(GameObjectSubset::kPointLights | GameObjectSubset::kSpotLights);
    for (CLight* pLight : lights)
        if (pLight && pLight->TouchesBox(m_boxLocal, m_mxWorld))
            m_subset.AddLight(*pLight);
}
