/*
 * Wraps one rigid-body SDK actor together with the shape wrappers it owns, builds both from PVQ
 * records or from direct calls, and carries forces, pose queries, buoyancy, editing and saving
 * between the game and the SDK. A step is bracketed by PreStep, which stores the starting pose and
 * velocity, and PostStep, which stores the ending ones and replays forces queued while the actor
 * was locked. The pose getters blend between those two states at the frame's time when the actor
 * is interpolated, and otherwise ask the SDK. When a body is built from a record, pose and shapes
 * come first, then mass, then centre of mass and inertia, as each later stage refines what the
 * shapes gave.
 */
#include "physics/PhysActor.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/Quaternion.h"
#include "core/State.h"
#include "edax/RecordField.h"
#include "physics/BoxShape.h"
#include "physics/BuoyancyMesh.h"
#include "physics/BuoyancySolver.h"
#include "physics/CapsuleShape.h"
#include "physics/ConvexShape.h"
#include "physics/GuardedMath.h"
#include "physics/MemoryWriteBuffer.h"
#include "physics/TriangleMeshShape.h"
#include "platform/os/MessageBox.h"
#include "platform/rigid/ConvexMesh.h"
#include "platform/rigid/TriangleMesh.h"
#include "physics/PVQRecords.h"
#include "physics/PhysConvert.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "physics/PlaneShape.h"
#include "physics/SphereShape.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Scene.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr const char* kPhysActorSource = "PHYSICS/PhysActor";
// Radius of the sphere that an actor without a body is created with, before it has a shape of its
// own.
constexpr float kPlaceholderRadius = 2.0f;

// Zero is refused along with negatives, infinities and NaN, so a mass or density of 0 in a record
// or in the editor means no change rather than a massless body.
bool PositiveFinite(float f) { return std::isfinite(f) && f > 0.0f; }

// x * sign(d) / max(|d|, 1e-20) on every division of the level-keeping mode.
float3 SafeNormalize3(const float3& v) { return v * SafeReciprocal(Length(v)); }

// The quaternion is normalized first because a record can hold one that is not of unit length, and
// that would scale the matrix as well as rotate it.
float4x3 PoseFromDesc(const PVQ::Quat& q, const float3& t)
{
    return float4x3(QuaternionToMatrix(QuaternionNormalize({q.x, q.y, q.z, q.w})), t);
}

// The bound root's game time, at which the frame updates and draws; with no
// root bound, the game time the physics clock last followed.
float PoseTime()
{
    const float fTime = CurrentFrame().fGameTime;
    return fTime != FrameValues::kUnboundTime ? fTime : PhysicsAPI::Instance().GetGameTime();
}

} // namespace

// bDynamic decides whether the actor gets a body at all, and bKinematic counts only together with
// it. An actor with a body starts without shapes, so it is given mass 1 and unit inertia outright;
// one without a body gets the placeholder sphere instead. The new actor registers itself with
// PhysicsAPI, which ReleaseActor undoes.
CPhysActor::CPhysActor(int nCollisionGroup, bool bKinematic, bool bDynamic)
    : m_nCollisionGroup(nCollisionGroup), m_bInterpolated(bDynamic)
{
    rigid::ActorDesc desc;
    desc.group = nCollisionGroup;
    desc.density = 0.0f;
    // The way back from the SDK actor to this wrapper; ReleaseActor clears it before the SDK actor
    // goes.
    desc.userData = this;
    rigid::BodyDesc body;
    if (bDynamic) {
        body.mass = 1.0f;
        body.massSpaceInertia = {1.0f, 1.0f, 1.0f};
        if (bKinematic)
            body.flags |= rigid::BodyKinematic;
        // The descriptor only points at the body, so body is declared outside this branch to live
        // until CreateActor has read it.
        desc.body = &body;
    } else {
        rigid::ShapeDesc sphere;
        sphere.type = rigid::ShapeType::Sphere;
        sphere.radius = kPlaceholderRadius;
        sphere.group = 0;
        desc.shapes.push_back(sphere);
        m_bPlaceholderShape = true;
    }
    PhysicsAPI& api = PhysicsAPI::Instance();
    m_pActor = api.CreateActor(desc);
    // A kinematic body reports its SDK pose directly, the same rule that SetKinematic and
    // BuildFromDesc keep.
    if (bDynamic && bKinematic)
        m_bInterpolated = false;
    api.RegisterActor(this);
}

CPhysActor::~CPhysActor() { ReleaseActor(); }

// The wrappers go first, while the SDK shapes they refer to still exist, and the SDK actor after
// them. Both the list and the pointer are emptied, so when the destructor runs after an explicit
// release nothing is freed twice; only UnregisterActor is called again.
void CPhysActor::ReleaseActor()
{
    for (CPhysShape* pShape : m_listShapes)
        delete pShape;
    m_listShapes.clear();
    PhysicsAPI& api = PhysicsAPI::Instance();
    if (m_pActor) {
        // Cleared before the release so that nothing reaching the SDK actor from here on is led to
        // a wrapper that is being torn down.
        m_pActor->userData = nullptr;
        api.ReleaseActor(m_pActor);
        m_pActor = nullptr;
    }
    api.UnregisterActor(this);
}

// Shapes ----------------------------------------------------------------------

CPhysShape* CPhysActor::GetShape(uint32_t nIndex) const
{
    return nIndex < m_listShapes.size() ? m_listShapes[nIndex] : nullptr;
}

// Takes ownership: from here the wrapper is deleted by RemoveShape or ReleaseActor. The -1 marks
// the stored floating volume as out of date, and the first real shape retires the placeholder
// sphere.
CPhysShape* CPhysActor::AdoptShape(CPhysShape* pShape)
{
    m_listShapes.push_back(pShape);
    m_fFloatVolume = -1.0f;
    DisablePlaceholderShape();
    return pShape;
}

// A group of 0 counts as not set and is replaced by the actor's own. With actor group 3, a
// descriptor with group 0 is created in group 3 and one with group 5 stays in 5. Returns null when
// there is no SDK actor.
rigid::Shape* CPhysActor::MakeShape(rigid::ShapeDesc& desc)
{
    if (!m_pActor)
        return nullptr;
    if (desc.group == 0)
        desc.group = m_nCollisionGroup;
    return m_pActor->createShape(desc);
}

// Works once per actor, since the flag is cleared on the first call. The placeholder is SDK shape
// 0 because the constructor put it in the creation descriptor, ahead of the shapes that MakeShape
// adds later.
void CPhysActor::DisablePlaceholderShape()
{
    if (!m_bPlaceholderShape)
        return;
    m_bPlaceholderShape = false;
    if (m_pActor && m_pActor->getNbShapes() > 0)
        PhysicsAPI::Instance().DisableShape(m_pActor->getShape(0));
}

CPhysShape* CPhysActor::CreateSphereShape(const float3& vLocalPos, float fRadius)
{
    rigid::ShapeDesc desc;
    desc.type = rigid::ShapeType::Sphere;
    desc.localPose = ToNxMat34(float4x3(float3x3::Identity(), vLocalPos));
    desc.radius = fRadius;
    desc.group = m_nCollisionGroup;
    rigid::Shape* pShape = MakeShape(desc);
    return pShape ? AdoptShape(new CSphereShape(this, pShape)) : nullptr;
}

CPhysShape* CPhysActor::CreateCapsuleShape(const float4x3& mxLocalPose, float fRadius, float fHeight)
{
    rigid::ShapeDesc desc;
    desc.type = rigid::ShapeType::Capsule;
    desc.localPose = ToNxMat34(mxLocalPose);
    desc.radius = fRadius;
    desc.height = fHeight;
    desc.group = m_nCollisionGroup;
    rigid::Shape* pShape = MakeShape(desc);
    return pShape ? AdoptShape(new CCapsuleShape(this, pShape)) : nullptr;
}

CPhysShape* CPhysActor::CreatePlaneShape(const float3& vNormal, float fDistance)
{
    rigid::ShapeDesc desc;
    desc.type = rigid::ShapeType::Plane;
    desc.normal = ToNxVec3(vNormal);
    desc.distance = fDistance;
    desc.group = m_nCollisionGroup;
    rigid::Shape* pShape = MakeShape(desc);
    return pShape ? AdoptShape(new CPlaneShape(this, pShape)) : nullptr;
}

// Tries the record's cooked bytes first and cooks from the vertices only when the SDK makes no
// mesh of them. The new bytes are stored in the record, which is why it is taken by non-const
// reference: a later build from it can skip the cooking. The wrapper is returned without being
// adopted; CreateShapeFromDesc does that for all shape types.
CPhysShape* CPhysActor::CreateConvexFromDesc(PVQ::Shape& d, rigid::ShapeDesc& desc)
{
    // A record without a hull gets an empty one, which then goes through the same create and cook
    // steps instead of needing a branch of its own.
    if (!d.convexHull)
        d.convexHull = std::make_unique<PVQ::ConvexHull>();
    PVQ::ConvexHull& hull = *d.convexHull;
    std::shared_ptr<rigid::ConvexMesh> pMesh = rigid::ConvexMesh::create(hull.cookedBuffer.data(), hull.cookedBuffer.size());
    if (!pMesh) {
        // The casts of vertex arrays here and in CreateMeshFromDesc read float3 as rigid::Vec3, so
        // the two must keep the same size and member order; this catches a change in size only.
        static_assert(sizeof(float3) == sizeof(rigid::Vec3));
        MemoryWriteBuffer cooked;
        if (!rigid::ConvexMesh::cook(reinterpret_cast<const rigid::Vec3*>(hull.vertices.data()),
                                     uint32_t(hull.vertices.size()), cooked)) {
            os::ShowMessageBox("Error!", "Cooking convex mesh failed!");
            return nullptr;
        }
        hull.cookedBuffer.assign(cooked.data(), cooked.data() + cooked.currentSize);
        pMesh = rigid::ConvexMesh::create(hull.cookedBuffer.data(), hull.cookedBuffer.size());
        if (!pMesh)
            return nullptr;
    }
    desc.type = rigid::ShapeType::Convex;
    desc.skinWidth = hull.skinWidth;
    desc.convexMesh = pMesh;
    rigid::Shape* pShape = MakeShape(desc);
    if (!pShape)
        return nullptr;
    auto* pWrapper = new CConvexShape(this, pShape);
    // With HullWaterMesh the wrapper makes its own water mesh; without it, the record's vertices
    // and indices serve as the water mesh. Because the choice needs the hull data it is made here,
    // and CreateShapeFromDesc leaves convex shapes out of its own floating step.
    if (d.shapeFlags & PVQ::Shape::Floating) {
        pWrapper->m_bFloating = true;
        if (d.shapeFlags & PVQ::Shape::HullWaterMesh)
            pWrapper->CreateWaterMesh();
        else
            pWrapper->SetWaterMeshData(hull.vertices, hull.indices);
    }
    return pWrapper;
}

// Follows the same path as CreateConvexFromDesc, but cooking also needs the indices and the
// triangle count. A floating mesh has its water mesh made by the wrapper whatever HullWaterMesh
// says.
CPhysShape* CPhysActor::CreateMeshFromDesc(PVQ::Shape& d, rigid::ShapeDesc& desc)
{
    if (!d.triangleMesh)
        d.triangleMesh = std::make_unique<PVQ::TriangleMesh>();
    PVQ::TriangleMesh& mesh = *d.triangleMesh;
    std::shared_ptr<rigid::TriangleMesh> pMesh =
        rigid::TriangleMesh::create(mesh.cookedBuffer.data(), mesh.cookedBuffer.size());
    if (!pMesh) {
        MemoryWriteBuffer cooked;
        if (!rigid::TriangleMesh::cook(reinterpret_cast<const rigid::Vec3*>(mesh.vertices.data()),
                                       uint32_t(mesh.vertices.size()), mesh.indices.data(),
                                       uint32_t(mesh.indices.size()), mesh.triangles, cooked)) {
            os::ShowMessageBox("Error!", "Cooking triangle mesh failed!");
            return nullptr;
        }
        mesh.cookedBuffer.assign(cooked.data(), cooked.data() + cooked.currentSize);
        pMesh = rigid::TriangleMesh::create(mesh.cookedBuffer.data(), mesh.cookedBuffer.size());
        if (!pMesh)
            return nullptr;
    }
    desc.type = rigid::ShapeType::Mesh;
    desc.triangleMesh = pMesh;
    rigid::Shape* pShape = MakeShape(desc);
    if (!pShape)
        return nullptr;
    auto* pWrapper = new CTriangleMeshShape(this, pShape);
    if (d.shapeFlags & PVQ::Shape::Floating) {
        pWrapper->m_bFloating = true;
        pWrapper->CreateWaterMesh();
    }
    return pWrapper;
}

// Each case checks its own sizes and leaves pWrapper null when they are refused, when the SDK
// makes no shape or when the type is unknown, such as the record's default of -1. All these end in
// the one failure branch after the switch. Sizes of exactly zero pass the checks.
CPhysShape* CPhysActor::CreateShapeFromDesc(PVQ::Shape& d)
{
    rigid::ShapeDesc desc;
    desc.group = int(d.collisionGroup);
    desc.localPose = ToNxMat34(PoseFromDesc(d.localOrientation, d.localPosition));
    CPhysShape* pWrapper = nullptr;
    rigid::Shape* pShape = nullptr;
    switch (d.shapeType) {
    case PVQ::Shape::Box:
        // The comparison is written as a negated "all at least zero" so that a NaN, for which each
        // comparison is false, is refused as well.
        if (!IsValidFloat3(d.dimensions) || !(d.dimensions.x >= 0 && d.dimensions.y >= 0 && d.dimensions.z >= 0))
            break;
        desc.type = rigid::ShapeType::Box;
        desc.dimensions = ToNxVec3(d.dimensions);
        if ((pShape = MakeShape(desc)))
            pWrapper = new CBoxShape(this, pShape);
        break;
    case PVQ::Shape::Sphere:
        if (!std::isfinite(d.raduis) || d.raduis < 0.0f)
            break;
        desc.type = rigid::ShapeType::Sphere;
        desc.radius = d.raduis;
        if ((pShape = MakeShape(desc)))
            pWrapper = new CSphereShape(this, pShape);
        break;
    // For a plane the record's height field holds the distance along the normal, not an extent, so
    // it may be negative.
    case PVQ::Shape::Plane:
        if (!IsValidFloat3(d.plane) || !std::isfinite(d.height))
            break;
        desc.type = rigid::ShapeType::Plane;
        desc.normal = ToNxVec3(d.plane);
        desc.distance = d.height;
        if ((pShape = MakeShape(desc)))
            pWrapper = new CPlaneShape(this, pShape);
        break;
    case PVQ::Shape::Capsule:
        if (!std::isfinite(d.raduis) || d.raduis < 0.0f || !std::isfinite(d.height) || d.height < 0.0f)
            break;
        desc.type = rigid::ShapeType::Capsule;
        desc.radius = d.raduis;
        desc.height = d.height;
        if ((pShape = MakeShape(desc)))
            pWrapper = new CCapsuleShape(this, pShape);
        break;
    case PVQ::Shape::Convex:
        pWrapper = CreateConvexFromDesc(d, desc);
        break;
    case PVQ::Shape::Mesh:
        pWrapper = CreateMeshFromDesc(d, desc);
        break;
    default:
        break;
    }
    // The placeholder is disabled on failure too; otherwise a static body whose records were all
    // refused would keep the sphere of radius 2 that nobody asked for.
    if (!pWrapper) {
        DisablePlaceholderShape();
        return nullptr;
    }
    AdoptShape(pWrapper);
    const bool bMesh = d.shapeType == PVQ::Shape::Convex || d.shapeType == PVQ::Shape::Mesh;
    // Planes get no water mesh, and convex and triangle meshes have already dealt with theirs,
    // which leaves box, sphere and capsule.
    if ((d.shapeFlags & PVQ::Shape::Floating) && d.shapeType != PVQ::Shape::Plane && !bMesh) {
        pWrapper->m_bFloating = true;
        pWrapper->CreateWaterMesh();
    }
    return pWrapper;
}

// The order matters: the mass is worked out from the shapes, so they must exist first, and the
// centre of mass and inertia from the record must come after the mass update, which derives both
// anew. An actor without a body is finished once its shapes are in. A refused shape is skipped and
// does not change the result.
bool CPhysActor::BuildFromDesc(PVQ::RigidBody& d)
{
    m_sName = d.name;
    // A position that is not valid discards the orientation as well, and the body starts at the
    // identity pose.
    SetGlobalPose(IsValidFloat3(d.position) ? PoseFromDesc(d.orientation, d.position) : float4x3::Identity());
    for (PVQ::Shape& shape : d.vecShapes)
        CreateShapeFromDesc(shape);
    if (!m_pActor || !m_pActor->isDynamic())
        return true;
    // massDensity has two meanings, chosen by the TotalMass flag. A value of 50 goes in as (0,
    // 50), a total mass of 50, when the flag is set, and as (50, 0), a density of 50, when it is
    // not. Zero, negative or non-finite values leave the mass the actor already has.
    if (PositiveFinite(d.massDensity)) {
        if (d.rigidBodyFlags & PVQ::RigidBody::TotalMass)
            m_pActor->updateMassFromShapes(0.0f, d.massDensity);
        else
            m_pActor->updateMassFromShapes(d.massDensity, 0.0f);
    }
    // A w of -1 is accepted too, because a quaternion and its negation describe the same rotation.
    // An identity COMROT keeps the mass frame's rotation that the SDK has now.
    const bool bIdentity = d.COMROT.x == 0.0f && d.COMROT.y == 0.0f && d.COMROT.z == 0.0f && std::fabs(d.COMROT.w) == 1.0f;
    rigid::Mat34 mass = m_pActor->getCMassLocalPose();
    if (!bIdentity)
        mass = ToNxMat34(PoseFromDesc(d.COMROT, FromNxVec3(mass.t)));
    // A COM of exactly zero is read as not given, so the centre that came from the shapes stays.
    if (d.COM != float3{} && IsValidFloat3(d.COM))
        mass.t = ToNxVec3(d.COM);
    m_pActor->setCMassOffsetLocalPose(mass);
    // Zero damping in a record likewise means leaving the SDK's current value alone.
    if (d.linearDamping != 0.0f)
        SetLinearDamping(d.linearDamping);
    if (d.angularDamping != 0.0f)
        SetAngularDamping(d.angularDamping);
    m_fWaterDensity = d.waterDensity;
    // The components are stored as pressure, friction, viscosity, which is not the order of the
    // record's fields. UpdateBuoyancy hands the vector to the solver in this order.
    m_shapeWaterK = {d.waterPressure, d.waterFriction, d.waterViscosity};
    m_pActor->setSolverIterationCount(d.solverCount);
    // These members are copies for the editor and the archive, read back only now that the mass
    // and its centre have been settled.
    m_fMass = m_pActor->getMass();
    m_MassLocalCenter = FromNxVec3(m_pActor->getCMassLocalPose().t);
    m_InertiaTensor = FromNxVec3(m_pActor->getMassSpaceInertiaTensor());
    m_bInterpolated = !IsKinematic();
    m_pActor->setSleepLinearVelocity(d.sleepLinearVelocity);
    m_pActor->setSleepAngularVelocity(d.sleepAngularVelocity);
    // Unit inertia is the record's default and counts as not given. One bad component refuses the
    // whole vector: (2, 0, 3) leaves the tensor derived from the shapes.
    const bool bUnitInertia = d.inertiaTensor == float3{1.0f, 1.0f, 1.0f};
    if (!bUnitInertia && IsValidFloat3(d.inertiaTensor) && d.inertiaTensor.x > 0.0f && d.inertiaTensor.y > 0.0f
        && d.inertiaTensor.z > 0.0f) {
        m_InertiaTensor = d.inertiaTensor;
        m_pActor->setMassSpaceInertiaTensor(ToNxVec3(d.inertiaTensor));
    }
    return true;
}

// The index counts wrappers, not SDK shapes, whose numbering can include the placeholder. Wrappers
// after the removed one move down by one, so indices held by a caller change meaning.
void CPhysActor::RemoveShape(uint32_t nIndex)
{
    if (nIndex >= m_listShapes.size()) {
        Logger::Instance().Log(Logger::Error, kPhysActorSource, __LINE__,
                               "RemoveShape: no shape %u on %s (it has %u)", nIndex, GetDisplayName().c_str(),
                               uint32_t(m_listShapes.size()));
        return;
    }
    CPhysShape* pShape = m_listShapes[nIndex];
    m_listShapes.erase(m_listShapes.begin() + nIndex);
    // Fetched before the wrapper is deleted, as the wrapper is the only thing here that knows its
    // SDK shape.
    rigid::Shape* pSdkShape = pShape->GetSDKShape();
    delete pShape;
    PhysicsAPI::Instance().DisableShape(pSdkShape);
    m_fFloatVolume = -1.0f;
}

// Forces ----------------------------------------------------------------------

bool CPhysActor::IsKinematic() const { return m_pActor && m_pActor->readBodyFlag(rigid::BodyKinematic); }

// The common gate of the force and velocity methods. It is also true when there is no SDK actor,
// so code that has passed it uses m_pActor without another null check.
bool CPhysActor::IsImmovable() const { return !m_pActor || !m_pActor->isDynamic() || IsKinematic(); }

// While the actor is locked the force is only added to a running sum, which PostStep applies once
// the lock is off.
void CPhysActor::AddForce(const float3& vForce, rigid::ForceMode mode)
{
    if (IsImmovable() || !IsValidFloat3(vForce))
        return;
    if (m_bLocked) {
        m_vPendingForce += vForce;
        // Flag 0 goes with a pending force and flag 1 with a pending torque.
        PhysicsAPI::Instance().SetActorFlag(this, 0, true);
        return;
    }
    m_pActor->addForce(ToNxVec3(vForce), mode, true);
}

void CPhysActor::AddForceAtPos(const float3& vForce, const float3& vPos, rigid::ForceMode mode)
{
    if (!IsValidFloat3(vForce) || !IsValidFloat3(vPos) || IsImmovable())
        return;
    if (m_bLocked) {
        // An off-centre force is split into the same force at the centre of mass plus the torque
        // it makes about it. With the centre at the origin, a force (0, 10, 0) at (1, 0, 0) adds
        // (0, 0, 10) to the torque and (0, 10, 0) to the force. The centre is the one at the time
        // of the call, so later motion does not change the queued torque.
        const float3 vCentre = FromNxVec3(m_pActor->getCMassGlobalPosition());
        m_vPendingTorque += Cross(vPos - vCentre, vForce);
        m_vPendingForce += vForce;
        PhysicsAPI& api = PhysicsAPI::Instance();
        api.SetActorFlag(this, 0, true);
        api.SetActorFlag(this, 1, true);
        return;
    }
    m_pActor->addForceAtPos(ToNxVec3(vForce), ToNxVec3(vPos), mode, true);
}

void CPhysActor::AddTorque(const float3& vTorque)
{
    if (!IsImmovable() && IsValidFloat3(vTorque))
        m_pActor->addTorque(ToNxVec3(vTorque));
}

void CPhysActor::AddLocalTorque(const float3& vTorque)
{
    if (!IsImmovable() && IsValidFloat3(vTorque))
        m_pActor->addLocalTorque(ToNxVec3(vTorque));
}

void CPhysActor::AddLocalForce(const float3& vForce)
{
    if (!IsImmovable() && IsValidFloat3(vForce))
        m_pActor->addLocalForce(ToNxVec3(vForce));
}

void CPhysActor::AddForceAtLocalPos(const float3& vForce, const float3& vLocalPos)
{
    if (!IsImmovable() && IsValidFloat3(vForce) && IsValidFloat3(vLocalPos))
        m_pActor->addForceAtLocalPos(ToNxVec3(vForce), ToNxVec3(vLocalPos));
}

void CPhysActor::AddLocalForceAtLocalPos(const float3& vForce, const float3& vLocalPos)
{
    if (!IsImmovable() && IsValidFloat3(vForce) && IsValidFloat3(vLocalPos))
        m_pActor->addLocalForceAtLocalPos(ToNxVec3(vForce), ToNxVec3(vLocalPos));
}

void CPhysActor::SetLinearVelocity(const float3& v)
{
    if (!IsImmovable() && IsValidFloat3(v))
        m_pActor->setLinearVelocity(ToNxVec3(v));
}

void CPhysActor::SetAngularVelocity(const float3& w)
{
    if (!IsImmovable() && IsValidFloat3(w))
        m_pActor->setAngularVelocity(ToNxVec3(w));
}

void CPhysActor::SetCMassOffsetLocalPosition(const float3& v)
{
    if (!IsImmovable() && IsValidFloat3(v))
        m_pActor->setCMassOffsetLocalPosition(ToNxVec3(v));
}

void CPhysActor::WakeUp()
{
    if (m_pActor)
        m_pActor->wakeUp(0.4f);
}

void CPhysActor::PutToSleep()
{
    if (m_pActor)
        m_pActor->putToSleep();
}

bool CPhysActor::IsSleeping() const { return m_pActor && m_pActor->isSleeping(); }

// Pose and motion --------------------------------------------------------------

void CPhysActor::SetGlobalPose(const float4x3& mx)
{
    if (m_pActor)
        m_pActor->setGlobalPose(ToNxMat34(mx));
}

void CPhysActor::SetGlobalPosition(const float3& v)
{
    if (m_pActor && IsValidFloat3(v))
        m_pActor->setGlobalPosition(ToNxVec3(v));
}

float4x3 CPhysActor::GetGlobalPoseSDK() const
{
    return m_pActor ? FromNxMat34(m_pActor->getGlobalPose()) : float4x3::Identity();
}

float3 CPhysActor::GetLinearVelocitySDK() const
{
    return m_pActor ? FromNxVec3(m_pActor->getLinearVelocity()) : float3{};
}

// The start-of-step weight at a game time: 0 at the end of the last step, 1
// at its start.
float CPhysActor::Interpolation(float fTime) const
{
    const PhysicsAPI& api = PhysicsAPI::Instance();
    // With the clock at 10.00, a step of 0.02 and a time of 9.995 the weight is 0.25: a quarter of
    // the starting pose and three quarters of the ending one. The result is not clamped here; the
    // callers do that. SafeReciprocal keeps a zero step from dividing by zero.
    return (api.GetClock() - fTime) * SafeReciprocal(api.GetStep());
}

// Each matrix and its decomposed parts must be set together: GetInterpolatedPose returns the
// matrices at the ends of the step but blends the parts in between, and a mismatch would make the
// body jump.
void CPhysActor::SetStepPoses(const float4x3& mxPrev, const float4x3& mxCur)
{
    m_mxPrevPose = mxPrev;
    m_mxCurPose = mxCur;
    DecomposeTransform(mxPrev, m_prevParts);
    DecomposeTransform(mxCur, m_curParts);
}

float4x3 CPhysActor::GetInterpolatedPose(float fTime) const
{
    if (!m_bInterpolated)
        return GetGlobalPoseSDK();
    const float f = Interpolation(fTime);
    // Times outside the step are held at the nearer end, so a pose is never extrapolated past what
    // the simulation computed.
    if (f <= 0.0f)
        return m_mxCurPose;
    if (f >= 1.0f)
        return m_mxPrevPose;
    return InterpolateTransform(m_curParts, m_prevParts, f).ToMatrix();
}

float3 CPhysActor::GetInterpolatedPosition(float fTime) const
{
    if (!m_bInterpolated)
        return GetGlobalPoseSDK().Translation();
    const float f = Interpolation(fTime);
    if (f <= 0.0f)
        return m_mxCurPose.Translation();
    if (f >= 1.0f)
        return m_mxPrevPose.Translation();
    // Blends the translations directly and leaves out the rotation work. With current x = 4,
    // previous x = 2 and f = 0.25 the result is 4 * 0.75 + 2 * 0.25 = 3.5.
    return m_mxCurPose.Translation() * (1.0f - f) + m_mxPrevPose.Translation() * f;
}

float3 CPhysActor::GetInterpolatedLinearVelocity(float fTime) const
{
    if (!m_bInterpolated)
        return GetLinearVelocitySDK();
    // The two velocities are those stored by PreStep and PostStep; SetStepPoses replaces poses
    // only and does not touch them.
    const float f = Interpolation(fTime);
    if (f <= 0.0f)
        return m_vCurVelocity;
    if (f >= 1.0f)
        return m_vPrevVelocity;
    return m_vCurVelocity * (1.0f - f) + m_vPrevVelocity * f;
}

// Both flags are needed: m_bInterpolated says this kind of body is blended at all,
// m_bHasInterpolation that a step has finished and left an ending pose to blend with. Code that
// needs the simulation's own pose uses GetGlobalPoseSDK.
float4x3 CPhysActor::GetGlobalPose() const
{
    if (m_bHasInterpolation && m_bInterpolated)
        return GetInterpolatedPose(PoseTime());
    return GetGlobalPoseSDK();
}

float3 CPhysActor::GetGlobalPosition() const
{
    if (m_bHasInterpolation && m_bInterpolated)
        return GetInterpolatedPosition(PoseTime());
    return GetGlobalPoseSDK().Translation();
}

float3 CPhysActor::GetLinearVelocity() const
{
    if (m_bHasInterpolation && m_bInterpolated)
        return GetInterpolatedLinearVelocity(PoseTime());
    return GetLinearVelocitySDK();
}

// Unlike GetGlobalPose this is not blended, so between steps it can differ from the rotation of
// that matrix. Without an actor it is the identity rotation.
float4 CPhysActor::GetGlobalOrientationQuat() const
{
    if (!m_pActor)
        return {0, 0, 0, 1};
    const rigid::Quat q = m_pActor->getGlobalOrientationQuat();
    return {q.x, q.y, q.z, q.w};
}

float3 CPhysActor::GetAngularVelocity() const
{
    return m_pActor ? FromNxVec3(m_pActor->getAngularVelocity()) : float3{};
}

float3 CPhysActor::GetPointVelocity(const float3& vWorld) const
{
    return m_pActor ? FromNxVec3(m_pActor->getPointVelocity(ToNxVec3(vWorld))) : float3{};
}

float3 CPhysActor::GetLocalPointVelocity(const float3& vLocal) const
{
    return m_pActor ? FromNxVec3(m_pActor->getLocalPointVelocity(ToNxVec3(vLocal))) : float3{};
}

float3 CPhysActor::GetCMassGlobalPosition() const
{
    return m_pActor ? FromNxVec3(m_pActor->getCMassGlobalPosition()) : float3{};
}

float3 CPhysActor::GetCMassLocalPosition() const
{
    return m_pActor ? FromNxVec3(m_pActor->getCMassLocalPose().t) : float3{};
}

float3 CPhysActor::GetMassSpaceInertiaTensor() const
{
    return m_pActor ? FromNxVec3(m_pActor->getMassSpaceInertiaTensor()) : float3{};
}

float3x3 CPhysActor::GetGlobalInertiaTensor() const
{
    float3x3 out;
    if (m_pActor)
        m_pActor->getGlobalInertiaTensor(out.m);
    return out;
}

float CPhysActor::GetMass() const { return m_pActor ? m_pActor->getMass() : 0.0f; }

AABB CPhysActor::GetWorldBounds() const
{
    // With no actor the box spans the whole float range, so an overlap test against it passes
    // instead of dropping the object.
    if (!m_pActor)
        return {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}};
    const rigid::Bounds b = m_pActor->getWorldBounds();
    return AABB::FromPoints(FromNxVec3(b.min), FromNxVec3(b.max));
}

// Mass and material --------------------------------------------------------------

void CPhysActor::SetMass(float fMass, bool bFromShapes)
{
    m_fMass = fMass;
    if (!m_pActor || !PositiveFinite(fMass))
        return;
    m_pActor->setMass(fMass);
    // Density 0 with a given total makes the SDK spread that same mass over the shapes, so the
    // inertia and centre follow it too.
    if (bFromShapes)
        m_pActor->updateMassFromShapes(0.0f, fMass);
}

// The other callers in this class pass one of the two as 0: (density, 0) derives the total from
// the shapes' volume, and (0, total) fixes the total.
void CPhysActor::UpdateMassFromShapes(float fDensity, float fTotalMass)
{
    if (m_pActor && std::isfinite(fDensity) && std::isfinite(fTotalMass))
        m_pActor->updateMassFromShapes(fDensity, fTotalMass);
}

void CPhysActor::SetLinearDamping(float f)
{
    if (m_pActor)
        m_pActor->setLinearDamping(f);
}

void CPhysActor::SetAngularDamping(float f)
{
    if (m_pActor)
        m_pActor->setAngularDamping(f);
}

// The interpolation flag has to change together with the body flag, since PreStep, PostStep and
// the getters look only at m_bInterpolated. Turning kinematic off restores blending only for an
// actor that has a body.
void CPhysActor::SetKinematic(bool bKinematic)
{
    if (!m_pActor)
        return;
    if (bKinematic) {
        m_pActor->raiseBodyFlag(rigid::BodyKinematic);
        m_bInterpolated = false;
    } else {
        m_pActor->clearBodyFlag(rigid::BodyKinematic);
        m_bInterpolated = m_pActor->isDynamic();
    }
}

void CPhysActor::SetCollision(bool bEnable)
{
    if (!m_pActor)
        return;
    if (bEnable)
        m_pActor->clearActorFlag(rigid::ActorDisableCollision);
    else
        m_pActor->raiseActorFlag(rigid::ActorDisableCollision);
}

void CPhysActor::SetResponse(bool bEnable)
{
    if (!m_pActor)
        return;
    if (bEnable)
        m_pActor->clearActorFlag(rigid::ActorDisableResponse);
    else
        m_pActor->raiseActorFlag(rigid::ActorDisableResponse);
}

bool CPhysActor::IsCollisionEnabled() const
{
    return m_pActor && !m_pActor->readActorFlag(rigid::ActorDisableCollision);
}

// Buoyancy ------------------------------------------------------------------------

void CPhysActor::SetBuoyancyMesh(BuoyancyMesh* pMesh)
{
    // The actor owns the mesh. The comparison matters because resetting to the pointer already
    // held would delete the mesh and then keep using it. Passing null drops the mesh and leaves
    // the solve flags as they are.
    if (pMesh != m_pBuoyancyMesh.get())
        m_pBuoyancyMesh.reset(pMesh);
    if (pMesh && !pMesh->m_pActor)
        pMesh->m_pActor = this;
    // Handing over a mesh also switches the buoyancy mode to Hull, replacing whatever flags were
    // set before.
    if (pMesh && !(m_buoyancySolveFlags & Hull))
        m_buoyancySolveFlags = Hull;
}

void CPhysActor::SetBuoyancySolveFlags(uint32_t dwFlags)
{
    // Once in Hull mode the only change accepted is to exactly HullSimple; other values are
    // ignored, so a general setting cannot turn off a mode that came with the mesh.
    if (m_buoyancySolveFlags & Hull) {
        if (dwFlags == HullSimple)
            m_buoyancySolveFlags = HullSimple;
        return;
    }
    m_buoyancySolveFlags = dwFlags;
}

// Sums the volumes of the floating shapes afresh on each call and stores the total, replacing the
// -1 that adding or removing a shape leaves behind.
float CPhysActor::GetFloatVolume()
{
    float fVolume = 0.0f;
    for (const CPhysShape* pShape : m_listShapes)
        if (pShape->m_bFloating)
            fVolume += pShape->m_fVolume;
    m_fFloatVolume = fVolume;
    return fVolume;
}

// Must run before the simulation moves the body, as it captures the state the next blend starts
// from. If blending is off, the getters go back to the SDK pose. Listeners are told last, after
// the capture.
void CPhysActor::PreStep(float fStep)
{
    if (PhysicsAPI::Instance().IsInterpolating() && m_bInterpolated) {
        m_mxPrevPose = GetGlobalPoseSDK();
        m_vPrevVelocity = GetLinearVelocitySDK();
        // Split once a step, not at every blend between steps.
        DecomposeTransform(m_mxPrevPose, m_prevParts);
    } else {
        m_bHasInterpolation = false;
    }
    m_sigPreStep.Emit(this, fStep);
}

// Holds the actor near m_fLevelHeight and upright with forces instead of solving for displaced
// water. Returns false, without applying anything, when the floating shapes show the actor to be
// out of the water. It uses m_pActor unchecked, relying on the test at the top of UpdateBuoyancy.
bool CPhysActor::KeepLevel()
{
    // The walk over the floating shapes: a change between under and above
    // water means the actor crosses the surface.
    int nLast = 0;
    bool bCrossing = false;
    for (const CPhysShape* pShape : m_listShapes) {
        if (!pShape->m_bFloating)
            continue;
        const int nState = pShape->GetWaterState();
        if ((nState == CPhysShape::AboveWater && nLast == CPhysShape::UnderWater)
            || (nState == CPhysShape::UnderWater && nLast == CPhysShape::AboveWater)) {
            bCrossing = true;
            break;
        }
        nLast = nState;
    }
    if (!bCrossing && nLast == CPhysShape::AboveWater)
        return false;

    const float4x3 pose = GetGlobalPose();
    const float fMass = GetMass();
    const float fDepth = m_fLevelHeight - pose.Translation().y;
    const float3 v = GetLinearVelocity();
    const float fGravityY = m_pActor->getScene() ? m_pActor->getScene()->getGravity().y : -9.8f;
    if (fDepth >= 0.0f) {
        // Below the level the aim is a rising speed that grows with depth, up to 10 at a depth of
        // 20; the shortfall is used as an acceleration, limited to 5 either way, on top of
        // cancelling gravity. At depth 4 and v.y = 0.5 the aim is 2, so e = 1.5, and a mass of 100
        // under gravity -9.8 gets 150 + 980 = 1130.
        const float e = std::clamp(10.0f * std::min(0.05f * fDepth, 1.0f) - v.y, -5.0f, 5.0f);
        AddForce({0.0f, fMass * e - fGravityY * fMass, 0.0f});
    }
    // Righting and drag go on up to 10 units above the level, so the actor does not lose them on
    // cresting the surface, while the lift above stops at the level itself.
    if (pose.Translation().y < m_fLevelHeight + 10.0f) {
        const float3 up{0.0f, 1.0f, 0.0f};
        const float3 X = pose.Row(0);
        const float3 Z = pose.Row(2);
        // Xt and Zt are the level axes that keep the heading of Z. If Z points straight up or
        // down, the cross product is zero; SafeNormalize3 then gives zero instead of NaN, and no
        // righting torque results.
        const float3 Xt = SafeNormalize3(Cross(up, Z));
        const float3 Zt = SafeNormalize3(Cross(Xt, up));
        // Each cross product lies along the axis that turns a body axis onto its level one, with
        // the sine of the angle as its length. For a roll of 30 degrees about Z the X pair gives
        // 0.5 and the Z pair nothing, so the doubled sum has length 1.
        const float3 e = (Cross(X, Xt) + Cross(Z, Zt)) * 2.0f;
        const float3x3 toLocal = GuardedInverse3x3(pose.Rotation());
        const float3 eLocal = Transform(e, toLocal);
        const float3 wLocal = Transform(GetAngularVelocity(), toLocal);
        const float3 I = GetMassSpaceInertiaTensor();
        // Worked out in body space, where the inertia tensor's components apply. Subtracting the
        // present spin damps the motion so that it settles rather than swings. The Y part is zero,
        // which leaves turning about the upright axis free.
        AddLocalTorque({5.0f * I.x * (eLocal.x - wLocal.x), 0.0f, 5.0f * I.z * (eLocal.z - wLocal.z)});
        const float fSpeed = Length(v);
        if (fSpeed > 0.0f) {
            const float3 dir = v * SafeReciprocal(fSpeed);
            // The factor is 1 when moving along the body's Z axis and 2 when moving straight
            // across it, so sideways drift is braked twice as hard. With drag 0.01, mass 100 and
            // speed 4 sideways the force is 0.01 * 100 * 16 * 2 = 32.
            const float fAcross = 2.0f - std::fabs(Dot(dir, Z));
            AddForce(-dir * (m_fLevelDrag * fMass * fSpeed * fSpeed * fAcross));
        }
    }
    return true;
}

// Runs one of three modes, tested in the order per shape, level keeping, hull; if several bits are
// set the first wins. Actors that cannot move or are asleep are left alone, and no signal is sent
// for them.
void CPhysActor::UpdateBuoyancy(float fStep)
{
    if (IsImmovable() || !m_bBuoyancy || m_pActor->isSleeping())
        return;
    BuoyancyResult result;
    bool bInWater = false;
    if (m_buoyancySolveFlags & PerShape) {
        // The solver is shared through PhysicsAPI, so this actor's coefficients must be set before
        // its shapes are solved.
        if (CBuoyancySolver* pSolver = PhysicsAPI::Instance().GetBuoyancySolver())
            pSolver->SetCoefficients(m_shapeWaterK);
        int nCounted = 0;
        for (CPhysShape* pShape : m_listShapes) {
            BuoyancyResult shape;
            if (!pShape->SolveBuoyancy(fStep, shape))
                continue;
            result.fVolume += shape.fVolume;
            result.vCenter += shape.vCenter;
            result.vTorque += shape.vTorque;
            result.vForce += shape.vForce;
            ++nCounted;
            bInWater = true;
        }
        // Volume, force and torque stay sums, but the centre becomes a plain mean that ignores
        // volume: shapes centred at x = 0 and x = 4 give 2 whatever their sizes. The count is
        // tested because dividing by zero shapes would make the centre NaN.
        if (nCounted > 0)
            result.vCenter = result.vCenter / float(nCounted);
    } else if (m_buoyancySolveFlags & LevelKeeping) {
        if (!KeepLevel())
            return;
    } else if ((m_buoyancySolveFlags & (Hull | HullSimple)) && m_pBuoyancyMesh) {
        // Written on each update, so a change made through SetBuoyancySolveFlags takes effect at
        // the next solve.
        m_pBuoyancyMesh->m_bSimpleMode = (m_buoyancySolveFlags & HullSimple) != 0;
        bInWater = m_pBuoyancyMesh->Solve(PhysicsAPI::Instance().GetWaterMedium(), result);
    }
    m_sigBuoyancy.Emit(result);
    // Sent only on the change from dry to wet, which is why m_bInWater is updated after the test
    // and not before it.
    if (!m_bInWater && bInWater)
        m_sigEnterWater.Emit(result);
    m_bInWater = bInWater;
}

// Captures the ending state that PreStep's starting state is blended with, then releases the
// queued forces. The two flags are references so that the caller's pending marks are cleared along
// with the sums.
void CPhysActor::PostStep(bool& bForce, bool& bTorque)
{
    if (PhysicsAPI::Instance().IsInterpolating() && m_bInterpolated) {
        m_bHasInterpolation = true;
        m_mxCurPose = GetGlobalPoseSDK();
        m_vCurVelocity = GetLinearVelocitySDK();
        DecomposeTransform(m_mxCurPose, m_curParts);
    }
    // The lock has to come off before the replay: AddForce would otherwise add the sum to the
    // queue again instead of passing it to the SDK.
    m_bLocked = false;
    if (bForce) {
        AddForce(m_vPendingForce, rigid::ForceMode::Force);
        m_vPendingForce = {};
        bForce = false;
    }
    if (bTorque) {
        AddTorque(m_vPendingTorque);
        m_vPendingTorque = {};
        bTorque = false;
    }
}

// Editor and persistence -------------------------------------------------------------

void CPhysActor::Transfer(EdaxArchive& ar)
{
    if (!ar.IsData() && !ar.IsEditor())
        return;
    const bool bDynamic = m_pActor && m_pActor->isDynamic();
    // The damping values live in the SDK, not in members, so they pass through locals that the
    // archive may change and are written back at the end. An actor without a body records zeros,
    // which keeps the list of actor fields the same for both kinds.
    float fLinearDamping = bDynamic ? m_pActor->getLinearDamping() : 0.0f;
    float fAngularDamping = bDynamic ? m_pActor->getAngularDamping() : 0.0f;
    RecordField(ar, m_fMass, "m_fMass");
    RecordField(ar, m_MassLocalCenter, "m_MassLocalCenter");
    RecordField(ar, m_InertiaTensor, "m_InertiaTensor");
    RecordField(ar, m_buoyancySolveFlags, "m_buoyancySolveFlags");
    RecordField(ar, m_shapeWaterK, "m_shapeWaterK");
    RecordField(ar, fLinearDamping, "linearDamping");
    RecordField(ar, fAngularDamping, "angularDamping");
    RecordField(ar, m_sName, "m_sName");
    for (CPhysShape* pShape : m_listShapes)
        pShape->Transfer(ar);
    if (bDynamic) {
        m_pActor->setLinearDamping(fLinearDamping);
        m_pActor->setAngularDamping(fAngularDamping);
    }
}

// The base class puts the edited value into the member first; only then can it be passed on to the
// SDK.
void CPhysActor::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    ApplyEditedMassProperties(dwFieldId);
}

void CPhysActor::ApplyEditedMassProperties(uint32_t dwFieldId)
{
    if (!m_pActor || !m_pActor->isDynamic())
        return;
    const uint32_t dwField = dwFieldId & 0x7FFF;
    if (dwField == EdaxFieldId("m_fMass")) {
        if (!PositiveFinite(m_fMass))
            return;
        // Deriving the mass from the shapes also replaces the inertia and the centre of mass. The
        // new tensor is therefore read back for the editor to show, and the centre chosen in the
        // editor is applied again.
        m_pActor->updateMassFromShapes(0.0f, m_fMass);
        m_InertiaTensor = FromNxVec3(m_pActor->getMassSpaceInertiaTensor());
        SetCMassOffsetLocalPosition(m_MassLocalCenter);
    } else if (dwField == EdaxFieldId("m_MassLocalCenter")) {
        SetCMassOffsetLocalPosition(m_MassLocalCenter);
    } else if (dwField == EdaxFieldId("m_InertiaTensor")) {
        if (IsValidFloat3(m_InertiaTensor))
            m_pActor->setMassSpaceInertiaTensor(ToNxVec3(m_InertiaTensor));
    }
}

// Saves the velocity and pose as the getters report them, blended when the actor is interpolated.
// On loading, a static or kinematic actor takes only the pose. Returns false when there is no node
// or no actor.
bool CPhysActor::TransferState(SaveLoadSystem::State* pNode)
{
    if (!pNode || !m_pActor)
        return false;
    if (pNode->GetDirection() == SaveLoadSystem::State::Save) {
        pNode->SetFloat3("AngularVelocity", GetAngularVelocity());
        pNode->SetFloat3("LinearVelocity", GetLinearVelocity());
        pNode->SetMatrix("GlobalPose", GetGlobalPose());
        return true;
    }
    float3 w, v;
    // Starting from the present pose means the actor stays where it is if the node leaves the
    // matrix unwritten.
    float4x3 pose = GetGlobalPoseSDK();
    pNode->GetFloat3("AngularVelocity", w);
    pNode->GetFloat3("LinearVelocity", v);
    pNode->GetMatrix("GlobalPose", pose);
    if (!IsImmovable()) {
        SetAngularVelocity(w);
        SetLinearVelocity(v);
    }
    SetGlobalPose(pose);
    return true;
}

void CPhysActor::SaveToDesc(PVQ::RigidBody& desc) const
{
    if (!m_pActor)
        return;
    desc.collisionGroup = uint32_t(m_pActor->getGroup());
    // Static and kinematic actors give back only their group. For the others the mass frame's
    // position, inertia, damping and sleep thresholds are written; the record's pose, velocities,
    // massDensity and COMROT stay as they were.
    if (!m_bInterpolated || !m_pActor->isDynamic())
        return;
    desc.COM = FromNxVec3(m_pActor->getCMassLocalPose().t);
    desc.inertiaTensor = FromNxVec3(m_pActor->getMassSpaceInertiaTensor());
    desc.linearDamping = m_pActor->getLinearDamping();
    desc.angularDamping = m_pActor->getAngularDamping();
    desc.sleepLinearVelocity = m_pActor->getSleepLinearVelocity();
    desc.sleepAngularVelocity = m_pActor->getSleepAngularVelocity();
}

StringA CPhysActor::GetDisplayName() const
{
    // The address tells apart actors that are unnamed or share a name in the log. It is widened to
    // unsigned long long because that is the type %llx expects, whatever the pointer size.
    const unsigned long long address = reinterpret_cast<uintptr_t>(this);
    if (m_sName.IsEmpty())
        return FormatString("$unnamed [CPhysActor] (0x%llx)", address);
    return FormatString("%s [CPhysActor] (0x%llx)", m_sName.c_str(), address);
}
