#pragma once
// The physics-model description: plain records stored in a binary (".pvq")
// and an XML form with the same field names. Every record names its fields
// once, in Serialize, which serves all five archive modes.

#include "core/StringA.h"
#include "core/Vector.h"
#include "physics/PVQArchive.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

namespace PVQ {

class Serializable {
public:
    virtual void Serialize(Archive& ar) = 0;
    virtual ~Serializable() = default;
    // Back to the defaults (a read refused whole leaves this).
    virtual void ResetToDefaults() = 0;
};

struct PhysicsMaterial : Serializable {
    StringA name;
    uint32_t id = 0;
    int32_t flags = 0;
    float dynamicFriction = 0.3f;
    float staticFriction = 0.3f;
    float spinFriction = 0.0f;
    float rollFriction = 0.0f;
    float restitution = 0.3f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    float3 dirOfAnisotropy{1.0f, 0.0f, 0.0f};
    float3 dirOfMotion{1.0f, 0.0f, 0.0f};
    float speedOfMotion = 0.0f;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = PhysicsMaterial(); }
};

struct ConvexHull : Serializable {
    StringA name;
    uint32_t triangles = 0;
    std::vector<float3> vertices;
    std::vector<uint32_t> indices;
    float skinWidth = -1.0f;
    std::vector<uint8_t> cookedBuffer;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = ConvexHull(); }
};

struct TriangleMesh : Serializable {
    StringA name;
    uint32_t triangles = 0;
    std::vector<float3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> cookedBuffer;
    std::vector<uint8_t> pmapBuffer;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = TriangleMesh(); }
};

struct Shape : Serializable {
    enum Type : int32_t { Box = 0, Sphere = 1, Plane = 2, Capsule = 3, Convex = 4, Mesh = 5 };
    enum Flags : int32_t { Floating = 0x1, HullWaterMesh = 0x2, HeightField = 0x4 };

    StringA name;
    StringA meshName;
    StringA materialName;
    StringA userSettings;
    uint32_t collisionGroup = 0;
    int32_t shapeType = -1;
    float3 localPosition;
    Quat localOrientation;
    float3 dimensions;
    float3 plane;
    float height = 0.0f;
    float raduis = 0.0f;
    int32_t shapeFlags = 1;
    // Owned; copies of a shape own copies of these.
    std::unique_ptr<TriangleMesh> triangleMesh;
    std::unique_ptr<ConvexHull> convexHull;

    Shape() = default;
    Shape(const Shape& other);
    Shape& operator=(const Shape& other);
    Shape(Shape&&) noexcept = default;
    Shape& operator=(Shape&&) noexcept = default;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = Shape(); }
};

struct RigidBody : Serializable {
    enum Flags : int32_t { Static = 0x1, Kinematic = 0x200, TotalMass = 0x2000 };

    StringA name;
    StringA sceneObject;
    int32_t rigidBodyFlags = TotalMass;
    uint32_t collisionGroup = 0;
    uint32_t solverCount = 4;
    float3 position;
    Quat orientation;
    float3 COM;
    Quat COMROT;
    float massDensity = 1.0f;
    float3 inertiaTensor{1.0f, 1.0f, 1.0f};
    float3 linearVelocity;
    float3 agularVelocity;
    float wakeupCounter = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float maxAngularVelocity = FLT_MAX;
    float sleepLinearVelocity = 0.0f;
    float sleepAngularVelocity = 0.0f;
    std::vector<Shape> vecShapes;
    float waterDensity = 1.0f;
    float waterViscosity = -1.0f;
    float waterPressure = -1.0f;
    float waterFriction = -1.0f;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = RigidBody(); }
};

struct JointFrame : Serializable {
    int32_t frame = 1;
    // Row 0 the local normal, row 1 the local axis, row 2 the local anchor.
    Mat33 matrix;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = JointFrame(); }
};

struct JointLimit : Serializable {
    float limit = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = JointLimit(); }
};

struct JointLimitPair : Serializable {
    JointLimit limitHi;
    JointLimit limitLow;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = JointLimitPair(); }
};

struct Joint : Serializable {
    StringA name;
    StringA rigidBody1;
    StringA rigidBody2;
    JointFrame frame1;
    JointFrame frame2;
    int32_t jointFlags = 0x4A80;
    JointLimit swing1Limit;
    JointLimit swing2Limit;
    JointLimitPair twistLimit;
    JointLimit linearLimit;
    float breakForce = FLT_MAX;
    float breakTorque = FLT_MAX;
    float projectionDistance = 0.08f;
    float projectionAngle = 0.0872f;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = Joint(); }
};

struct Model : Serializable {
    StringA name;
    std::vector<RigidBody> vecRigidBodies;
    std::vector<Joint> vecJoints;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override { *this = Model(); }
};

struct Container : Serializable {
    static constexpr size_t kMaxPath = 511;

    uint32_t version = 0;
    StringA name;
    std::vector<Model> vecModels;
    std::vector<PhysicsMaterial> vecMaterials;
    // Where the container was last loaded from; not stored in the files.
    StringA fileName;

    void Serialize(Archive& ar) override;
    void ResetToDefaults() override;

    // Reads the binary form for a path containing ".pvq", the XML form for
    // one containing ".xml" (without regard to case); false otherwise.
    bool Load(const char* pszPath);
    // Writes both forms beside fileName (its last component's extension
    // replaced); true only when both were written. A failure is logged with
    // the file's name.
    bool SaveFiles();
    // The two paths SaveFiles writes.
    static StringA SiblingPath(const StringA& sPath, const char* pszExtension);
};

void TransferModelArray(Archive& ar, std::vector<Model>& v, const char* pszName);
void TransferMaterialArray(Archive& ar, std::vector<PhysicsMaterial>& v, const char* pszName);
void TransferRigidBodyArray(Archive& ar, std::vector<RigidBody>& v, const char* pszName);
void TransferShapeArray(Archive& ar, std::vector<Shape>& v, const char* pszName);
void TransferJointArray(Archive& ar, std::vector<Joint>& v, const char* pszName);

// The two file forms of any record. Every failure is logged with the path.
bool LoadBinary(Serializable& root, const char* pszPath);
bool SaveBinary(Serializable& root, const char* pszPath);
bool LoadXml(Serializable& root, const char* pszPath);
bool SaveXml(Serializable& root, const char* pszPath);
// The binary form in memory (what SaveBinary writes) and read from memory.
std::vector<uint8_t> ToBinary(Serializable& root);
// False for bytes that are not a whole, undamaged file of this form.
bool FromBinary(Serializable& root, const uint8_t* pData, size_t nSize);
// The XML form as text, and read from text.
std::string ToXmlText(Serializable& root);
bool FromXmlText(Serializable& root, const char* pszText);

} // namespace PVQ
