#pragma once
#include "platform/rigid/Descs.h"
#include "platform/rigid/Types.h"

#include <memory>

class btCollisionShape;

namespace rigid {

class Actor;

// One collision shape of an actor: a child of the actor's compound, with its
// own collision group and flags. Shapes live as long as their actor.
class Shape {
public:
    ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    ShapeType getType() const { return m_type; }
    Actor& getActor() const { return m_actor; }

    int getGroup() const { return m_group; }
    void setGroup(int group);
    uint32_t getFlags() const { return m_flags; }
    bool getFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on);
    bool isTrigger() const { return (m_flags & ShapeTriggerAll) != 0; }
    int getMaterial() const { return m_material; }
    void setMaterial(int index);

    void* userData = nullptr;

    // Pose in the actor frame, and in the world.
    Mat34 getLocalPose() const { return m_localPose; }
    void setLocalPose(const Mat34& pose);
    Mat34 getGlobalPose() const;
    Bounds getWorldBounds() const;

    // Sizes by kind; setting a size the kind lacks does nothing.
    Vec3 getDimensions() const { return m_dimensions; }
    void setDimensions(const Vec3& halfExtents);
    float getRadius() const { return m_radius; }
    void setRadius(float radius);
    float getHeight() const { return m_height; }
    void setHeight(float height);
    Vec3 getPlaneNormal() const { return m_normal; }
    float getPlaneDistance() const { return m_distance; }
    float getSkinWidth() const { return m_skinWidth; }
    void setSkinWidth(float width);
    const ConvexMesh* getConvexMesh() const { return m_pConvex.get(); }
    const TriangleMesh* getTriangleMesh() const { return m_pMesh.get(); }
    float getMassHint() const { return m_mass; }
    float getDensity() const { return m_density; }

    // Continuous collision for fast, thin bodies; the radius is the swept
    // sphere's.
    void setCcdSkeleton(float radius);
    bool hasCcdSkeleton() const { return m_ccdRadius > 0.0f; }

    // Volume of the shape's solid (0 for planes and open meshes).
    float computeVolume() const;

    btCollisionShape* bulletShape() const { return m_pShape.get(); }
    int childIndex() const { return m_childIndex; }

private:
    friend class Actor;
    Shape(Actor& actor, const ShapeDesc& desc, int childIndex);
    void Rebuild();

    Actor& m_actor;
    ShapeType m_type;
    std::unique_ptr<btCollisionShape> m_pShape;
    int m_childIndex;
    int m_group = 0;
    uint32_t m_flags = 0;
    int m_material = 0;
    Mat34 m_localPose;
    Vec3 m_dimensions;
    float m_radius = 0.0f;
    float m_height = 0.0f;
    Vec3 m_normal;
    float m_distance = 0.0f;
    float m_skinWidth = -1.0f;
    float m_mass = -1.0f;
    float m_density = 1.0f;
    float m_ccdRadius = 0.0f;
    std::shared_ptr<const ConvexMesh> m_pConvex;
    std::shared_ptr<const TriangleMesh> m_pMesh;
};

} // namespace rigid
