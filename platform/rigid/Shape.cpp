/*
 * Wraps a Bullet collision shape for one piece of an actor and keeps the sizes, pose, group and
 * flags it was described with. The constructor copies the description and calls Rebuild, which
 * turns the stored numbers into a Bullet shape. Setters change the stored value first and then
 * tell the actor, so that its group bits, material or child transforms follow. Size changes build
 * a new Bullet shape, except for a sphere's radius, which is changed in place and needs its bounds
 * refreshed by hand. Volume is worked out from the stored sizes or mesh, not from Bullet.
 */
#include "platform/rigid/Shape.h"

#include "platform/rigid/Actor.h"
#include "platform/rigid/BulletConvert.h"
#include "platform/rigid/ConvexMesh.h"
#include "platform/rigid/TriangleMesh.h"

#include <BulletCollision/Gimpact/btGImpactShape.h>
#include "platform/rigid/Scene.h"

#include <algorithm>
#include <cmath>

namespace rigid {

namespace {

constexpr float kShapePi = 3.14159265358979f;

// A box keeps a collision margin no thicker than a quarter of its thinnest side.
std::unique_ptr<btCollisionShape> RigidMakeBoxShape(const Vec3& half)
{
    auto pBox = std::make_unique<btBoxShape>(ToBt(half));
    // The sizes are half extents: a thinnest one of 0.1 gives a margin of 0.025, and from 0.16
    // upward the 0.04 cap holds. A negative extent gives margin 0.
    const float thinnest = std::max(0.0f, std::min({half.x, half.y, half.z}));
    pBox->setMargin(std::min(0.04f, thinnest * 0.25f));
    return pBox;
}

// The signed volume of a closed mesh: the sum of a . (b x c) / 6.
float RigidClosedVolume(const std::vector<Vec3>& points, const std::vector<uint32_t>& triangles)
{
    // Each triangle forms a tetrahedron with the origin, and the parts outside the solid cancel by
    // sign, so the mesh may lie anywhere. The sum is in double because large terms of opposite
    // sign nearly cancel for a mesh far from the origin.
    double sum = 0.0;
    // An incomplete last triple is ignored, and an empty list gives 0.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const btVector3 a = ToBt(points[triangles[t]]);
        const btVector3 b = ToBt(points[triangles[t + 1]]);
        const btVector3 c = ToBt(points[triangles[t + 2]]);
        sum += double(a.dot(b.cross(c)));
    }
    // The absolute value makes the result the same for either winding. With a corner at the origin
    // and unit edges along the axes, one face adds 1 and the others 0, giving 1/6.
    return float(std::fabs(sum) / 6.0);
}

// A child shape resized in place: its node in the actor's compound, the
// compound's bounds and the body's bounds the world keeps from its last pass.
void RigidRefreshChildBounds(Actor& actor, const btCollisionShape& shape)
{
    // Works from the inside out: child record, compound tree, then world bounds, since each level
    // is computed from the one below. The cast relies on the actor's body carrying a compound
    // shape.
    btRigidBody* pBody = actor.bulletBody();
    auto* pCompound = static_cast<btCompoundShape*>(pBody->getCollisionShape());
    for (int i = 0; i < pCompound->getNumChildShapes(); ++i) {
        if (pCompound->getChildShape(i) != &shape)
            continue;
        btCompoundShapeChild& child = pCompound->getChildList()[i];
        // Bullet's sphere reports its radius as its margin, so the copy in the child record goes
        // stale with each resize.
        child.m_childMargin = shape.getMargin();
        // The same transform again renews the child's node in the compound's tree.
        pCompound->updateChildTransform(i, child.m_transform, true);
    }
    // A body outside a scene or without a broadphase entry has no world bounds to renew.
    if (actor.getScene() && pBody->getBroadphaseHandle())
        actor.getScene()->bulletWorld().updateSingleAabb(pBody);
}

} // namespace

// A mesh shape asks the actor during Rebuild whether it is dynamic, so the actor must be able to
// answer before its shapes are made.
Shape::Shape(Actor& actor, const ShapeDesc& desc, int childIndex)
    : m_actor(actor), m_type(desc.type), m_childIndex(childIndex), m_group(desc.group), m_flags(desc.flags),
      m_material(desc.materialIndex), m_localPose(desc.localPose), m_dimensions(desc.dimensions),
      m_radius(desc.radius), m_height(desc.height), m_normal(desc.normal), m_distance(desc.distance),
      m_skinWidth(desc.skinWidth), m_mass(desc.mass), m_density(desc.density), m_pConvex(desc.convexMesh),
      m_pMesh(desc.triangleMesh)
{
    userData = desc.userData;
    Rebuild();
}

// Defined here because the header only declares btCollisionShape, and the unique_ptr needs the
// full type to delete it.
Shape::~Shape() = default;

// Assigning m_pShape destroys the former Bullet shape, so a pointer taken earlier from
// bulletShape() is dead afterwards. Every case leaves a shape behind, which the last line depends
// on.
void Shape::Rebuild()
{
    switch (m_type) {
    case ShapeType::Sphere:
        m_pShape = std::make_unique<btSphereShape>(std::max(m_radius, 0.0f));
        break;
    case ShapeType::Box:
        m_pShape = RigidMakeBoxShape(m_dimensions);
        break;
    case ShapeType::Capsule:
        // Bullet's height is the distance between the two cap centres, so radius 0.5 and height 1
        // make a capsule 2 long.
        m_pShape = std::make_unique<btCapsuleShape>(std::max(m_radius, 0.0f), std::max(m_height, 0.0f));
        break;
    case ShapeType::Plane:
        // The surface is the set of points p with normal . p = distance.
        m_pShape = std::make_unique<btStaticPlaneShape>(ToBt(m_normal), m_distance);
        break;
    case ShapeType::Convex:
        if (m_pConvex) {
            const std::vector<Vec3>& points = m_pConvex->getPoints();
            // Bullet copies the points, stepping by the size of Vec3 and reading three floats at
            // each.
            m_pShape = std::make_unique<btConvexHullShape>(&points[0].x, int(points.size()), int(sizeof(Vec3)));
            break;
        }
        // Without a cooked mesh a tiny sphere stands in, so m_pShape is not null.
        m_pShape = std::make_unique<btSphereShape>(0.0001f);
        break;
    case ShapeType::Mesh:
        if (m_pMesh) {
            // Moving meshes collide through the general mesh algorithm; still
            // ones keep a bounding-volume tree.
            if (m_actor.isDynamic()) {
                // Both mesh kinds read the vertices through the mesh's own array instead of
                // copying them; m_pMesh keeps that array alive. The bounds must be computed once
                // before this shape is used.
                auto pGImpact = std::make_unique<btGImpactMeshShape>(&m_pMesh->bulletArray());
                pGImpact->updateBound();
                m_pShape = std::move(pGImpact);
            } else {
                m_pShape = std::make_unique<btBvhTriangleMeshShape>(&m_pMesh->bulletArray(), true);
            }
            break;
        }
        m_pShape = std::make_unique<btSphereShape>(0.0001f);
        break;
    default:
        // Kinds without their own geometry here stand as a point-sized sphere.
        m_pShape = std::make_unique<btSphereShape>(0.0001f);
        break;
    }
    // Leads from a Bullet shape back to this object; a new Bullet shape has no such pointer, so
    // each rebuild sets it again.
    m_pShape->setUserPointer(this);
}

void Shape::setGroup(int group)
{
    // Groups 0 to 31 pass. For -1 or 32 the old group stays, and the error is reported only if the
    // actor is in a scene.
    if (group < 0 || group >= kGroupCount) {
        if (m_actor.getScene())
            m_actor.getScene()->reportError(ErrorInvalidParameter, "Shape::setGroup: group out of range", __FILE__,
                                            __LINE__);
        return;
    }
    m_group = group;
    m_actor.refreshGroupBits();
}

void Shape::setFlag(uint32_t flag, bool on)
{
    // The flag may be a mask of several bits: with 0x11 stored, turning ShapeTriggerAll (0x7) on
    // gives 0x17, and turning it off again gives 0x10.
    m_flags = on ? (m_flags | flag) : (m_flags & ~flag);
    m_actor.refreshGroupBits();
}

void Shape::setMaterial(int index)
{
    m_material = std::max(0, index);
    m_actor.RefreshBodyMaterial();
}

void Shape::setLocalPose(const Mat34& pose)
{
    m_localPose = pose;
    m_actor.UpdateChildTransforms();
}

Mat34 Shape::getGlobalPose() const
{
    // The local pose is applied first, then the actor's. With the actor at x = 10 and turned 90
    // degrees about z, a local offset of x = 2 ends at (10, 2, 0).
    return FromBt(ToBt(m_actor.getGlobalPose()) * ToBt(m_localPose));
}

Bounds Shape::getWorldBounds() const
{
    // Computed from the current poses at each call, not read from the bounds the world keeps.
    btVector3 mn, mx;
    const btTransform world = ToBt(m_actor.getGlobalPose()) * ToBt(m_localPose);
    m_pShape->getAabb(world, mn, mx);
    return {FromBt(mn), FromBt(mx)};
}

void Shape::setDimensions(const Vec3& halfExtents)
{
    if (m_type != ShapeType::Box)
        return;
    m_dimensions = halfExtents;
    // A new box is needed because its margin depends on the thinnest side.
    Rebuild();
    m_actor.UpdateChildTransforms();
}

void Shape::setRadius(float radius)
{
    if (m_type != ShapeType::Sphere && m_type != ShapeType::Capsule)
        return;
    m_radius = radius;
    // A sphere changes its radius in place (growing explosions resize theirs
    // every step): no new shape, and its contacts stay.
    if (m_type == ShapeType::Sphere && m_pShape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        static_cast<btSphereShape&>(*m_pShape).setUnscaledRadius(std::max(radius, 0.0f));
        // Without this, a sphere grown from 1 to 5 would still be looked up by bounds made for
        // radius 1.
        RigidRefreshChildBounds(m_actor, *m_pShape);
        return;
    }
    Rebuild();
    m_actor.UpdateChildTransforms();
}

void Shape::setHeight(float height)
{
    if (m_type != ShapeType::Capsule)
        return;
    m_height = height;
    Rebuild();
    m_actor.UpdateChildTransforms();
}

void Shape::setSkinWidth(float width) { m_skinWidth = width; }

// These settings belong to the whole body, so a call on another shape of the same actor replaces
// them. Bullet sweeps the sphere only when a step moves the body farther than the threshold: with
// radius 0.1, more than 0.1. A threshold of 0 turns the sweep off.
void Shape::setCcdSkeleton(float radius)
{
    m_ccdRadius = std::max(0.0f, radius);
    btRigidBody* pBody = m_actor.bulletBody();
    pBody->setCcdSweptSphereRadius(m_ccdRadius);
    pBody->setCcdMotionThreshold(m_ccdRadius > 0.0f ? m_ccdRadius : 0.0f);
}

float Shape::computeVolume() const
{
    switch (m_type) {
    case ShapeType::Sphere:
        return 4.0f / 3.0f * kShapePi * m_radius * m_radius * m_radius;
    case ShapeType::Box:
        // Half extents, hence the factor 8: (1, 2, 3) gives 48.
        return 8.0f * m_dimensions.x * m_dimensions.y * m_dimensions.z;
    case ShapeType::Capsule:
        // A cylinder plus the two caps, which together make one sphere; height is again the
        // distance between cap centres.
        return kShapePi * m_radius * m_radius * m_height + 4.0f / 3.0f * kShapePi * m_radius * m_radius * m_radius;
    case ShapeType::Convex:
        return m_pConvex ? RigidClosedVolume(m_pConvex->getPoints(), m_pConvex->getTriangles()) : 0.0f;
    case ShapeType::Mesh:
        return m_pMesh ? RigidClosedVolume(m_pMesh->getVertices(), m_pMesh->getTriangles()) : 0.0f;
    default:
        return 0.0f;
    }
}

} // namespace rigid
