/*
 * Simulates a rope as a chain of capsule actors linked by spherical joints and draws it as a tube.
 * Build limits the settings, then creates the chain along Y and a template tube; Connect lays the
 * chain between two anchors and fastens it. Update copies the segment poses into m_vecFrames, one
 * frame per ring, and AddToRenderCycle moves the template's rings by those frames into camera
 * memory. Freeze drops the segments and lets the last shape follow the object, until Rebuild makes
 * a new chain.
 */
#include "springs/CPhysRope.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "edax/EdaxArchive.h"
#include "edax/FieldName.h"
#include "edax/RecordField.h"
#include "physics/PhysActor.h"
#include "physics/PhysConvert.h"
#include "physics/PhysJoint.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Joint.h"
#include "platform/rigid/Scene.h"
#include "render/CAPID3D.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

const char CPhysRope::TYPEID[] = "CPhysRope::TYPEID";

namespace {

constexpr const char* kPhysRopeLog = "PHYSICS\\PhysRope";
// Vertices are written straight into reserved camera memory with this size as the stride, so a
// changed layout would alter the stream.
static_assert(sizeof(CPhysRope::Vertex) == 32);

// The world axis along which dir has the smallest component.
float3 RopeLeastAxis(const float3& dir)
{
    // The axis furthest from parallel to dir is the best start for a perpendicular: for (0, 1, 0)
    // the tie between X and Z goes to X.
    const float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    if (ay > ax)
        return ax <= az ? float3{1, 0, 0} : float3{0, 0, 1};
    return ay <= az ? float3{0, 1, 0} : float3{0, 0, 1};
}

// Rows: a unit axis across dir, dir, and their cross product; the identity
// when dir is zero (coinciding anchors).
float3x3 RopeFrame(const float3& dir)
{
    // Written as a negated comparison so that a NaN direction also ends in the identity.
    if (!(LengthSq(dir) > 0.0f))
        return float3x3::Identity();
    const float3 axis = RopeLeastAxis(dir);
    // Removing the part of the axis that lies along dir leaves a vector at right angles to it,
    // provided that dir has unit length. For dir (0, 1, 0) the rows come out as X, Y and Z, so a
    // chain built along Y is not turned.
    const float3 across = axis - dir * Dot(axis, dir);
    const float3 first = across * SafeReciprocal(Length(across));
    return float3x3{first, dir, Cross(first, dir)};
}

// A segment's pose: interpolated at the frame's game time for a dynamic
// actor that interpolates (and has two steps to go between), the library's
// own pose otherwise.
float4x3 RopeSegmentPose(const CPhysActor& actor)
{
    if (actor.m_bInterpolated && actor.m_bHasInterpolation && !actor.IsImmovable())
        return actor.GetInterpolatedPose(CurrentFrame().fGameTime);
    return actor.GetGlobalPoseSDK();
}

float RopeFinite(float f, float fallback) { return std::isfinite(f) ? f : fallback; }

// A plain spherical joint between two actors (the first given first) at a
// world point; false when there is no scene or an actor has no body.
bool RopeSphericalJoint(CPhysActor* pFirst, CPhysActor* pSecond, const float3& vAnchor, rigid::JointDesc& desc)
{
    if (!PhysicsAPI::Instance().GetScene() || !pFirst || !pSecond || !pFirst->GetSDKActor() ||
        !pSecond->GetSDKActor())
        return false;
    desc.type = rigid::JointType::Spherical;
    desc.actors[0] = pFirst->GetSDKActor();
    desc.actors[1] = pSecond->GetSDKActor();
    desc.setGlobalAnchor(ToNxVec3(vAnchor));
    return true;
}

} // namespace

CPhysRope::CPhysRope() : CAbstractInteractiveObject(kRopeGroup)
{
    m_pTypeId = TYPEID;
    m_sName = "phys_rope";
    m_fExplosionModifier = kExplosionModifier;
}

CPhysRope::~CPhysRope()
{
    // Every joint goes before the segments it holds (the base releases them).
    m_pEndJointA.reset();
    m_pEndJointB.reset();
    ReleaseDistanceJoint();
    ReleaseSegmentJoints();
}

void CPhysRope::Release()
{
    // With the arrays gone, AddToRenderCycle returns early and the next CreateSegments builds the
    // mesh anew.
    m_pIndices.reset();
    m_pVertices.reset();
    m_nIndices = m_nVertices = 0;
    m_pEndJointB.reset();
    m_pEndJointA.reset();
    ReleaseDistanceJoint();
    ReleaseSegmentJoints();
    CAbstractInteractiveObject::Release();
}

namespace {

// The rope's fields in transfer order; their element names are the edax
// conversions of the member names, made once.
enum RopeField {
    RopeSegments, RopeSectors, RopeLength, RopeTexture, RopeMaterial, RopeDensity, RopeRadius, RopeBreakForce,
    RopeBreakTorque, RopeUseJointLimits, RopeTwistLimit, RopeSwingLimit, RopeSpring, RopeDamper,
    RopeEnableCollision, RopeFieldCount
};

FieldKey RopeKey(RopeField field)
{
    // The order must match RopeField, whose values index this table; a field added to one has to
    // be added at the same place in the other.
    static const char* const s_members[RopeFieldCount] = {
        "m_segments", "m_sectors", "m_length",     "m_sTexture",   "m_sMaterial",
        "m_density",  "m_radius",  "m_breakForce", "m_breakTorque", "m_bUseJointLimits",
        "m_twistLimit", "m_swingLimit", "m_spring", "m_damper",    "m_bEnableCollision"};
    // The names stay in a static vector that is not changed after it is built, so the c_str
    // pointers handed to FieldKey remain valid.
    static const std::vector<StringA> s_names = [] {
        std::vector<StringA> names;
        for (const char* pszMember : s_members)
            names.push_back(FieldNameToCaption(pszMember));
        return names;
    }();
    return FieldKey::Runtime(s_names[size_t(field)].c_str());
}

} // namespace

void CPhysRope::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, m_segments, RopeKey(RopeSegments));
    RecordField(ar, m_sectors, RopeKey(RopeSectors));
    RecordField(ar, m_length, RopeKey(RopeLength));
    RecordField(ar, m_sTexture, RopeKey(RopeTexture));
    RecordField(ar, m_sMaterial, RopeKey(RopeMaterial));
    RecordField(ar, m_density, RopeKey(RopeDensity));
    RecordField(ar, m_radius, RopeKey(RopeRadius));
    RecordField(ar, m_breakForce, RopeKey(RopeBreakForce));
    RecordField(ar, m_breakTorque, RopeKey(RopeBreakTorque));
    RecordField(ar, m_bUseJointLimits, RopeKey(RopeUseJointLimits));
    RecordField(ar, m_twistLimit, RopeKey(RopeTwistLimit));
    RecordField(ar, m_swingLimit, RopeKey(RopeSwingLimit));
    RecordField(ar, m_spring, RopeKey(RopeSpring));
    RecordField(ar, m_damper, RopeKey(RopeDamper));
    RecordField(ar, m_bEnableCollision, RopeKey(RopeEnableCollision));
    // Files may hold any numbers, so the values are limited after reading; saving writes them
    // untouched.
    if (ar.IsData() && ar.Has(EDAX_READ))
        ClampCounts();
}

void CPhysRope::ClampCounts()
{
    // The minimum corner count must stay at 2 or more, because BuildMesh divides by the count less
    // one.
    const uint32_t nSectors = std::max(m_sectors, kMinSectors);
    // (n + 1) rings of s corners must be indexable in 16 bits.
    const uint32_t nMaxSegments = kMaxVertices / nSectors - 1;
    const uint32_t nSegments = std::clamp(m_segments, 1u, nMaxSegments);
    if (nSectors != m_sectors || nSegments != m_segments)
        Logger::Instance().Log(Logger::Warning, kPhysRopeLog, __LINE__,
                               "Rope \"%s\": %u segments of %u corners taken as %u of %u", m_sName.c_str(),
                               m_segments, m_sectors, nSegments, nSectors);
    m_sectors = nSectors;
    m_segments = nSegments;
    // NaN and infinity become 0, and so do negative values.
    m_length = std::max(RopeFinite(m_length, 0.0f), 0.0f);
    m_radius = std::max(RopeFinite(m_radius, 0.0f), 0.0f);
    m_density = std::max(RopeFinite(m_density, 0.0f), 0.0f);
}

// Replaces the rope's settings and builds at once. Joint limits are switched off, so the twist,
// swing, spring and damper values take effect only if m_bUseJointLimits is set before a later
// build.
void CPhysRope::Setup(float fDensity, const float2& vTwistLimit, float fLength, float fRadius, float fSegments)
{
    m_density = fDensity;
    m_radius = fRadius;
    m_breakForce = 0.0f;
    m_breakTorque = 0.0f;
    // Truncated; a count that is no number or out of range becomes 1 below.
    m_segments = std::isfinite(fSegments) && fSegments >= 1.0f && fSegments < 4294967296.0f ? uint32_t(fSegments) : 1u;
    m_sectors = 3;
    m_bUseJointLimits = 0;
    m_twistLimit = vTwistLimit;
    m_swingLimit = 60.0f;
    m_spring = 500.0f;
    m_damper = 0.5f;
    m_length = fLength;
    Build();
}

void CPhysRope::Build()
{
    // Must come first: it makes m_segments at least 1, and the segment length below divides by it.
    ClampCounts();
    // Without a renderer the rope is still simulated, only without material and texture.
    if (g_pAPI3D) {
        m_pMaterial = m_sMaterial.IsEmpty() ? RefPtr<API3DMaterial>() : g_pAPI3D->GetMaterial(m_sMaterial, nullptr);
        m_pTexture = nullptr;
        if (!m_sTexture.IsEmpty())
            g_pAPI3D->GetTexture(m_pTexture, m_sTexture, TextureLoadParams{});
    }
    // Needed here as well as in BuildMesh, which is skipped when the old template still fits and
    // would leave the previous material and texture in the subset.
    RefreshSubset();
    m_fSegmentLength = m_length / float(m_segments);
    CreateSegments(m_segments, m_radius, m_density);
}

void CPhysRope::CreateSegments(uint32_t nSegments, float fRadius, float fDensity)
{
    // A second set would hang beside the first.
    if (HasSegments() || m_vecSegmentJoints.GetSize() > 0)
        RemoveSegments();
    nSegments = std::clamp(nSegments, 1u, kMaxVertices / std::max(m_sectors, kMinSectors) - 1);
    fRadius = std::max(RopeFinite(fRadius, 0.0f), 0.0f);
    // Density is mass per unit of length here, and the radius plays no part: a segment of 0.5 at
    // density 2 weighs 1.
    const float fMass = m_fSegmentLength * RopeFinite(fDensity, 0.0f);
    m_vecSegmentJoints.Reserve(nSegments);
    CPhysModel& model = *m_physModel;
    CPhysActor* pPrevious = nullptr;
    for (uint32_t i = 0; i < nSegments; ++i) {
        CPhysActor* pActor = model.AddActor(false);
        // An actor's origin is the lower end of its segment, and so the point where it joins the
        // one before. With segments of 0.5, actor 3 stands at y = 1.5; with a radius of 0.1, its
        // capsule is centred 0.35 above that.
        const float3 vcAt{0.0f, float(i) * m_fSegmentLength, 0.0f};
        pActor->CreateCapsuleShape(float4x3(float3x3::Identity(), {0.0f, m_fSegmentLength * 0.5f + fRadius, 0.0f}),
                                   fRadius, m_fSegmentLength);
        pActor->SetLinearDamping(kSegmentDamping);
        pActor->SetAngularDamping(kSegmentDamping);
        pActor->SetMass(fMass, true);
        pActor->SetCollision(m_bEnableCollision != 0);
        pActor->SetGlobalPosition(vcAt);
        if (pPrevious) {
            // A missing joint, as when there is no scene, is not stored, so the list may be
            // shorter than the number of links.
            if (rigid::Joint* pJoint = CreateSegmentJoint(pPrevious, pActor, vcAt))
                m_vecSegmentJoints.Add(pJoint);
        }
        pPrevious = pActor;
    }
    // One frame per ring: the start of each segment plus the free end of the last. Update fills
    // them.
    m_vecFrames.SetSize(nSegments + 1);
    const uint32_t nSectors = std::max(m_sectors, kMinSectors);
    // The template depends only on corners, segments and radius, so a rebuild that changes just
    // the length or density keeps it.
    if (!m_pIndices || !m_pVertices || m_nMeshSectors != nSectors || m_nMeshSegments != nSegments ||
        m_fMeshRadius != m_radius)
        BuildMesh(nSectors, nSegments);
}

rigid::Joint* CPhysRope::CreatePlainJoint(CPhysActor* pFirst, CPhysActor* pSecond, const float3& vAnchor) const
{
    rigid::JointDesc desc;
    return RopeSphericalJoint(pFirst, pSecond, vAnchor, desc) ? PhysicsAPI::Instance().GetScene()->createJoint(desc)
                                                              : nullptr;
}

rigid::Joint* CPhysRope::CreateSegmentJoint(CPhysActor* pPrevious, CPhysActor* pNext, const float3& vAnchor) const
{
    rigid::JointDesc desc;
    if (!RopeSphericalJoint(pPrevious, pNext, vAnchor, desc))
        return nullptr;
    // The segments stand unrotated along Y when this runs, so world Y is the rope's own axis:
    // twist turns about it and swing bends away from it. The limits are given in degrees and
    // converted to radians.
    if (m_bUseJointLimits) {
        desc.setGlobalAxis(rigid::Vec3{0.0f, 1.0f, 0.0f});
        desc.twistLimitLow.value = m_twistLimit.x * kDegreesToRadians;
        desc.twistLimitHigh.value = m_twistLimit.y * kDegreesToRadians;
        desc.swing1Limit.value = m_swingLimit * kDegreesToRadians;
        desc.twistSpring = rigid::JointDrive{m_spring, m_damper};
        desc.swingSpring = rigid::JointDrive{m_spring, m_damper};
        desc.sphericalFlags = rigid::SphericalTwistLimit | rigid::SphericalSwingLimit | rigid::SphericalTwistSpring |
                              rigid::SphericalSwingSpring;
    }
    return PhysicsAPI::Instance().GetScene()->createJoint(desc);
}

bool CPhysRope::HasSegments() const { return m_physModel && m_physModel->GetActorCount() > 0; }

CPhysActor* CPhysRope::GetFirstActor() const { return HasSegments() ? m_physModel->GetActor(0) : nullptr; }

CPhysActor* CPhysRope::GetLastActor() const
{
    return HasSegments() ? m_physModel->GetActor(m_physModel->GetActorCount() - 1) : nullptr;
}

void CPhysRope::ReleaseSegmentJoints()
{
    for (rigid::Joint* pJoint : m_vecSegmentJoints)
        rigid::Scene::releaseJoint(pJoint);
    // Emptying the list keeps a later call from releasing the same joints twice.
    m_vecSegmentJoints.SetSize(0);
}

void CPhysRope::ReleaseDistanceJoint()
{
    rigid::Scene::releaseJoint(m_pDistanceJoint);
    m_pDistanceJoint = nullptr;
}

void CPhysRope::RemoveSegments()
{
    // The end and segment joints go before the actors they hold. The distance joint stays, as it
    // ties the two outer actors and no segment.
    m_pEndJointA.reset();
    m_pEndJointB.reset();
    ReleaseSegmentJoints();
    m_physModel->Release();
}

bool CPhysRope::Connect(CPhysActor* pActorA, const float3& vAnchorA, CPhysActor* pActorB, const float3& vAnchorB,
                        float fSpring)
{
    // Fastening again replaces the old joints instead of adding to them. This comes before the
    // checks, so a failed call leaves the rope unfastened.
    Disconnect();
    if (!pActorA || !pActorB || !pActorA->GetSDKActor() || !pActorB->GetSDKActor()) {
        Logger::Instance().Log(Logger::Error, kPhysRopeLog, __LINE__,
                               "Rope \"%s\" cannot be fastened: an end has no physics actor", m_sName.c_str());
        return false;
    }
    // The anchors are given in each actor's own space, while the chain is laid out in world space.
    const float3 WA = TransformPoint(vAnchorA, pActorA->GetGlobalPose());
    const float3 WB = TransformPoint(vAnchorB, pActorB->GetGlobalPose());
    if (!IsValidFloat3(WA) || !IsValidFloat3(WB)) {
        Logger::Instance().Log(Logger::Error, kPhysRopeLog, __LINE__,
                               "Rope \"%s\" cannot be fastened: an anchor is not a number", m_sName.c_str());
        return false;
    }
    // A spring that is no number holds nothing.
    if (!(std::isfinite(fSpring) && fSpring > 0.0f))
        fSpring = 0.0f;
    const float3 D = WB - WA;
    const float len = Length(D);
    const float3 dir = D * SafeReciprocal(len);
    const float3x3 frame = RopeFrame(dir);
    for (uint32_t i = 0; i < m_physModel->GetActorCount(); ++i) {
        CPhysActor& segment = *m_physModel->GetActor(i);
        const float3 p = RopeSegmentPose(segment).Translation();
        // Turns the chain from its Y axis onto the line between the anchors and moves its start to
        // WA. A segment at (0, 1.5, 0) lands 1.5 from WA toward WB. This takes the segments to
        // stand as CreateSegments left them.
        const float3 placed = frame.Row(0) * p.x + frame.Row(1) * p.y + frame.Row(2) * p.z + WA;
        segment.SetGlobalPose(float4x3(frame, placed));
    }
    if (CPhysActor* pFirst = GetFirstActor()) {
        // The end joints come after the segments have moved, because a world anchor is tied to the
        // bodies where they stand at that moment. In a rope of one segment both joints hold the
        // same actor.
        m_pEndJointA = std::make_unique<CPhysJoint>(CreatePlainJoint(pActorA, pFirst, WA));
        m_pEndJointB = std::make_unique<CPhysJoint>(CreatePlainJoint(pActorB, GetLastActor(), WB));
        m_pEndJointA->m_sigBreak.connect(sigc::mem_fun(*this, &CPhysRope::OnEndJointBreak));
        m_pEndJointB->m_sigBreak.connect(sigc::mem_fun(*this, &CPhysRope::OnEndJointBreak));
    }
    rigid::Scene* pScene = PhysicsAPI::Instance().GetScene();
    if (pActorA == pActorB) {
        // Both ends on one body: there is no pair for the distance to hold.
        Logger::Instance().Log(Logger::Warning, kPhysRopeLog, __LINE__,
                               "Rope \"%s\" hangs both ends on one body: no distance joint", m_sName.c_str());
    } else if (pScene) {
        rigid::JointDesc desc;
        desc.type = rigid::JointType::Distance;
        desc.actors[0] = pActorA->GetSDKActor();
        desc.actors[1] = pActorB->GetSDKActor();
        desc.localAnchor[0] = ToNxVec3(vAnchorA);
        desc.localAnchor[1] = ToNxVec3(vAnchorB);
        // The distance at the moment of fastening becomes the longest allowed. No minimum is
        // enabled, so the ends may come closer and let the rope hang slack.
        desc.maxDistance = len;
        desc.spring = fSpring;
        // Damping follows the spring at a tenth: a spring of 500 gets 50, and a spring of 0 gets
        // none.
        desc.damping = 0.1f * fSpring;
        desc.distanceFlags = rigid::DistanceMaxEnabled | rigid::DistanceSpringEnabled;
        desc.jointFlags = 0x1;
        m_pDistanceJoint = pScene->createJoint(desc);
    }
    // True means that both ends and anchors were usable; without a scene, no distance joint has
    // been made.
    return true;
}

void CPhysRope::OnEndJointBreak(const PhysJointBreakInfo&) { m_bBroken = 1; }

// Lets go of both ends but leaves the segments and their joints, so the chain stays whole.
void CPhysRope::Disconnect()
{
    m_pEndJointB.reset();
    m_pEndJointA.reset();
    ReleaseDistanceJoint();
}

// The object's matrix is relative to the frame's origin, while the ring frames are absolute;
// adding the origin brings both into one space.
float4x3 CPhysRope::AbsoluteWorld() const
{
    float4x3 mx = m_mxWorld;
    mx.SetTranslation(mx.Translation() + CurrentFrame().vcOrigin);
    return mx;
}

void CPhysRope::Freeze()
{
    // A second call would find no segments to drop and must not store the shape again.
    if (!m_bPhysical)
        return;
    m_physModel->Release();
    m_pEndJointA.reset();
    m_pEndJointB.reset();
    ReleaseSegmentJoints();
    m_bPhysical = 0;
    // Stores each ring relative to the object, so that Update can carry the frozen shape along. A
    // ring at x = 103 on an object at 100 is kept as 3 and appears at 113 once the object is at
    // 110.
    const float4x3 inverse = InverseAdjugate(AbsoluteWorld());
    m_vecLocalFrames.SetSize(m_vecFrames.GetSize());
    for (uint32_t i = 0; i < m_vecFrames.GetSize(); ++i)
        m_vecLocalFrames[i] = m_vecFrames[i] * inverse;
}

void CPhysRope::Rebuild()
{
    // The new chain stands straight along Y from the world origin and hangs on nothing until
    // Connect is called.
    m_bPhysical = 1;
    Build();
}

bool CPhysRope::Update(const float4x3& mParentWorld)
{
    const bool bResult = CAbstractInteractiveObject::Update(mParentWorld);
    if (m_bPhysical) {
        const uint32_t n = m_physModel->GetActorCount();
        // A chain that does not match the frame count leaves the last frames standing rather than
        // writing past the array.
        if (n == 0 || m_vecFrames.GetSize() != n + 1)
            return bResult;
        for (uint32_t i = 0; i < n; ++i)
            m_vecFrames[i] = RopeSegmentPose(*m_physModel->GetActor(i));
        // The last ring has no actor of its own. It takes the last segment's rotation and sits one
        // segment length further along that segment's Y axis, which is row 1.
        float4x3 end = m_vecFrames[n - 1];
        end.SetTranslation(end.Translation() + end.Row(1) * m_fSegmentLength);
        m_vecFrames[n] = end;
    } else {
        const float4x3 world = AbsoluteWorld();
        const uint32_t n = std::min(m_vecLocalFrames.GetSize(), m_vecFrames.GetSize());
        for (uint32_t i = 0; i < n; ++i)
            m_vecFrames[i] = m_vecLocalFrames[i] * world;
    }
    return bResult;
}

void CPhysRope::BuildMesh(uint32_t nSectors, uint32_t nSegments)
{
    nSectors = std::max(nSectors, kMinSectors);
    nSegments = std::clamp(nSegments, 1u, kMaxVertices / nSectors - 1);
    // Each side of a segment is two triangles, so six indices. Ten segments of 3 corners need 180
    // indices and 33 vertices.
    m_nIndices = nSegments * nSectors * 6;
    m_nVertices = (nSegments + 1) * nSectors;
    m_pIndices = std::make_unique<uint16_t[]>(m_nIndices);
    m_pVertices = std::make_unique<Vertex[]>(m_nVertices);
    for (uint32_t i = 0; i <= nSegments; ++i) {
        for (uint32_t j = 0; j < nSectors; ++j) {
            const float theta = 2.0f * std::numbers::pi_v<float> * float(j) / float(nSectors);
            Vertex& vertex = m_pVertices[i * nSectors + j];
            // All rings lie at y = 0 and differ only in v; FillTube spreads them along the rope by
            // giving each its own frame.
            vertex.vcPosition = float3{m_radius * std::cos(theta), 0.0f, m_radius * std::sin(theta)};
            vertex.vcNormal = vertex.vcPosition * SafeReciprocal(Length(vertex.vcPosition));
            vertex.u = float(j) / float(nSectors - 1);
            vertex.v = float(i) / float(nSegments);
        }
    }
    uint16_t* pIndex = m_pIndices.get();
    for (uint32_t i = 0; i < nSegments; ++i) {
        for (uint32_t j = 0; j < nSectors; ++j) {
            // Wraps the last corner round to the first to close the tube. With 3 corners, side 2
            // of segment 0 joins vertices 2, 5, 0 and 3.
            const uint32_t k = (j + 1) % nSectors;
            const uint16_t a = uint16_t(i * nSectors + j), b = uint16_t((i + 1) * nSectors + j);
            const uint16_t c = uint16_t(i * nSectors + k), d = uint16_t((i + 1) * nSectors + k);
            *pIndex++ = a, *pIndex++ = b, *pIndex++ = c;
            *pIndex++ = c, *pIndex++ = b, *pIndex++ = d;
        }
    }
    m_nMeshSectors = nSectors;
    m_nMeshSegments = nSegments;
    m_fMeshRadius = m_radius;
    // Starting from a fresh chunk drops the old stream and the pointer to the replaced index
    // array. The vertex data stays null until AddToRenderCycle supplies it.
    m_chunk = DynamicMeshChunk{};
    m_chunk.AddStream(nullptr, m_nVertices * sizeof(Vertex), sizeof(Vertex));
    m_chunk.pIndices = m_pIndices.get();
    m_chunk.nIndexCount = m_nIndices;
    m_chunk.nPrimitiveType = DynamicMeshChunk::kTriangleList;
    m_chunk.nPrimitiveCount = m_nIndices / 3;
    m_chunk.nVertexCount = m_nVertices;
    RefreshSubset();
}

void CPhysRope::RefreshSubset()
{
    m_Subset.m_sName = "Rope";
    m_Subset.m_pMaterial = m_pMaterial;
    m_Subset.m_aTextures.SetSize(0);
    if (m_pTexture)
        m_Subset.m_aTextures.Add(m_pTexture);
}

// The caller must provide room for m_nVertices vertices and a frame for each ring; neither is
// checked here.
void CPhysRope::FillTube(Vertex* pOut) const
{
    const Vertex* pTemplate = m_pVertices.get();
    const uint32_t nRings = m_nMeshSegments + 1;
    for (uint32_t i = 0; i < nRings; ++i) {
        const float4x3& frame = m_vecFrames[i];
        for (uint32_t j = 0; j < m_nMeshSectors; ++j, ++pOut, ++pTemplate) {
            pOut->vcPosition = TransformPoint(pTemplate->vcPosition, frame);
            pOut->vcNormal = TransformDirection(pTemplate->vcNormal, frame);
            pOut->u = pTemplate->u;
            pOut->v = pTemplate->v;
        }
    }
}

int32_t CPhysRope::AddToRenderCycle(ICamera& camera, int32_t, int32_t nLod)
{
    if ((camera.GetPassFlags() & 0xF) == 0 || nLod == -1 || !m_pVertices)
        return 0;
    auto* pCamera = dynamic_cast<CCamera*>(&camera);
    // With too few frames FillTube would read past the array, for instance after a mesh has been
    // built for more segments.
    if (!pCamera || m_vecFrames.GetSize() < m_nMeshSegments + 1)
        return 0;
    // No room in the camera's staging: the rope is not drawn this frame.
    auto* pOut = reinterpret_cast<Vertex*>(pCamera->ReserveDynamicVertices(m_nVertices * sizeof(Vertex)));
    if (!pOut)
        return 0;
    FillTube(pOut);
    // The vertices are rewritten into newly reserved camera memory on each call, so the pointer
    // has to be set again every time.
    m_chunk.aStreams[0].pData = pOut;
    m_chunk.mxWorld = float4x3::Identity();
    // The vertices are absolute, so the chunk's matrix takes the frame's origin away again, the
    // reverse of AbsoluteWorld.
    m_chunk.mxWorld.SetTranslation(float3{} - CurrentFrame().vcOrigin);
    m_chunk.pRoot = CRootObject::Current();
    m_chunk.pSubset = &m_Subset;
    if (CCameraDynamicObject* pDynamic = pCamera->GetDynamicObject())
        pDynamic->AddChunk(*pCamera, m_chunk);
    return 0;
}
