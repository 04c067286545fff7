/*
 * Lists, for each record type, the fields that make up its stored form. One Serialize serves
 * reading, writing and measuring, because the Archive's mode decides which way a value moves; a
 * field listed once is covered in all of them. The types nest from Container through Model,
 * RigidBody and Shape down to the mesh or hull, with joints beside the bodies and materials beside
 * the models. The quoted names identify fields in stored data, so changing one, odd spellings such
 * as "raduis" included, cuts existing files off from that value.
 */
#include "physics/PVQRecords.h"

namespace PVQ {

// Forwards to the header's template, since a vector does not convert to RecordArrayAccess. The
// template needs the complete element type: it resizes the vector and binds elements to
// Serializable&. The same goes for the four functions below.
void TransferModelArray(Archive& ar, std::vector<Model>& v, const char* pszName) { TransferRecordArray(ar, v, pszName); }
void TransferMaterialArray(Archive& ar, std::vector<PhysicsMaterial>& v, const char* pszName)
{
    TransferRecordArray(ar, v, pszName);
}
void TransferRigidBodyArray(Archive& ar, std::vector<RigidBody>& v, const char* pszName)
{
    TransferRecordArray(ar, v, pszName);
}
void TransferShapeArray(Archive& ar, std::vector<Shape>& v, const char* pszName) { TransferRecordArray(ar, v, pszName); }
void TransferJointArray(Archive& ar, std::vector<Joint>& v, const char* pszName) { TransferRecordArray(ar, v, pszName); }

void PhysicsMaterial::Serialize(Archive& ar)
{
    TransferString(ar, name, "name");
    TransferUInt(ar, id, "id");
    TransferInt(ar, flags, "flags");
    TransferFloat(ar, dynamicFriction, "dynamicFriction");
    TransferFloat(ar, staticFriction, "staticFriction");
    TransferFloat(ar, spinFriction, "spinFriction");
    TransferFloat(ar, rollFriction, "rollFriction");
    TransferFloat(ar, restitution, "restitution");
    TransferFloat(ar, dynamicFrictionV, "dynamicFrictionV");
    TransferFloat(ar, staticFrictionV, "staticFrictionV");
    TransferVec3(ar, dirOfAnisotropy, "dirOfAnisotropy");
    TransferVec3(ar, dirOfMotion, "dirOfMotion");
    TransferFloat(ar, speedOfMotion, "speedOfMotion");
}

void ConvexHull::Serialize(Archive& ar)
{
    TransferString(ar, name, "name");
    TransferUInt(ar, triangles, "triangles");
    TransferVec3Array(ar, vertices, "vertices");
    TransferUIntArray(ar, indices, "indices");
    TransferFloat(ar, skinWidth, "skinWidth");
    TransferByteArray(ar, cookedBuffer, "cookedBuffer");
}

void TriangleMesh::Serialize(Archive& ar)
{
    TransferString(ar, name, "name");
    TransferUInt(ar, triangles, "triangles");
    TransferVec3Array(ar, vertices, "vertices");
    TransferUIntArray(ar, indices, "indices");
    TransferByteArray(ar, cookedBuffer, "cookedBuffer");
    TransferByteArray(ar, pmapBuffer, "pmapBuffer");
}

// Copies the mesh and hull themselves, so each shape owns its own. Members are listed by hand: a
// new one left out here would still compile, and copies would carry its default value instead of
// the source's.
Shape::Shape(const Shape& other)
    : Serializable(other), name(other.name), meshName(other.meshName), materialName(other.materialName),
      userSettings(other.userSettings), collisionGroup(other.collisionGroup), shapeType(other.shapeType),
      localPosition(other.localPosition), localOrientation(other.localOrientation), dimensions(other.dimensions),
      plane(other.plane), height(other.height), raduis(other.raduis), shapeFlags(other.shapeFlags),
      triangleMesh(other.triangleMesh ? std::make_unique<TriangleMesh>(*other.triangleMesh) : nullptr),
      convexHull(other.convexHull ? std::make_unique<ConvexHull>(*other.convexHull) : nullptr)
{
}

Shape& Shape::operator=(const Shape& other)
{
    if (this != &other) {
        // The copy is finished before *this changes, so a failed allocation leaves the shape as it
        // was. std::move must select a move assignment: without one, the next line would call this
        // same operator again without end.
        Shape copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Shape::Serialize(Archive& ar)
{
    TransferString(ar, name, "name");
    TransferString(ar, meshName, "meshName");
    TransferString(ar, materialName, "materialName");
    TransferString(ar, userSettings, "userSettings");
    TransferUInt(ar, collisionGroup, "collisionGroup");
    // Must come before the mesh and hull below, because a read chooses between them by this value.
    TransferInt(ar, shapeType, "shapeType");
    TransferVec3(ar, localPosition, "localPosition");
    TransferQuat(ar, localOrientation, "localOrientation");
    TransferVec3(ar, dimensions, "dimensions");
    TransferVec3(ar, plane, "plane");
    TransferFloat(ar, height, "height");
    TransferFloat(ar, raduis, "raduis");
    TransferInt(ar, shapeFlags, "shapeFlags");
    // Reading makes the mesh or hull only for its own kind; writing stores
    // whichever the shape has.
    if (ar.IsReading()) {
        if (shapeType == Mesh) {
            if (!triangleMesh)
                triangleMesh = std::make_unique<TriangleMesh>();
            TransferObject(ar, *triangleMesh, "triangleMesh");
        }
        if (shapeType == Convex) {
            if (!convexHull)
                convexHull = std::make_unique<ConvexHull>();
            TransferObject(ar, *convexHull, "convexHull");
        }
        return;
    }
    // Measuring takes this path too, since IsReading is false for it, so it covers the same parts
    // as the write. The pointers decide here, not shapeType: a Convex shape that also holds a mesh
    // stores both, and reading it back brings only the hull.
    if (triangleMesh)
        TransferObject(ar, *triangleMesh, "triangleMesh");
    if (convexHull)
        TransferObject(ar, *convexHull, "convexHull");
}

void RigidBody::Serialize(Archive& ar)
{
    TransferString(ar, name, "name");
    TransferString(ar, sceneObject, "sceneObject");
    TransferInt(ar, rigidBodyFlags, "rigidBodyFlags");
    TransferUInt(ar, collisionGroup, "collisionGroup");
    TransferUInt(ar, solverCount, "solverCount");
    TransferVec3(ar, position, "position");
    TransferQuat(ar, orientation, "orientation");
    TransferVec3(ar, COM, "COM");
    TransferQuat(ar, COMROT, "COMROT");
    TransferFloat(ar, massDensity, "massDensity");
    TransferVec3(ar, inertiaTensor, "inertiaTensor");
    TransferVec3(ar, linearVelocity, "linearVelocity");
    TransferVec3(ar, agularVelocity, "agularVelocity");
    TransferFloat(ar, wakeupCounter, "wakeupCounter");
    TransferFloat(ar, linearDamping, "linearDamping");
    TransferFloat(ar, angularDamping, "angularDamping");
    TransferFloat(ar, maxAngularVelocity, "maxAngularVelocity");
    TransferFloat(ar, sleepLinearVelocity, "sleepLinearVelocity");
    TransferFloat(ar, sleepAngularVelocity, "sleepAngularVelocity");
    // In the binary form each shape is a record of its own under this one name: three shapes give
    // three "vecShapes" records.
    TransferShapeArray(ar, vecShapes, "vecShapes");
    TransferFloat(ar, waterDensity, "waterDensity");
    TransferFloat(ar, waterViscosity, "waterViscosity");
    TransferFloat(ar, waterPressure, "waterPressure");
    TransferFloat(ar, waterFriction, "waterFriction");
}

void JointFrame::Serialize(Archive& ar)
{
    TransferInt(ar, frame, "frame");
    TransferMat33(ar, matrix, "matrix");
}

void JointLimit::Serialize(Archive& ar)
{
    TransferFloat(ar, limit, "limit");
    TransferFloat(ar, restitution, "restitution");
    TransferFloat(ar, spring, "spring");
    TransferFloat(ar, damping, "damping");
}

void JointLimitPair::Serialize(Archive& ar)
{
    // Each limit goes as an object of its own, so equal field names inside the two do not clash.
    TransferObject(ar, limitHi, "limitHi");
    TransferObject(ar, limitLow, "limitLow");
}

void Joint::Serialize(Archive& ar)
{
    TransferString(ar, name, "name");
    // The bodies are referred to by text; the joint owns neither, and their data is stored under
    // the model's vecRigidBodies.
    TransferString(ar, rigidBody1, "rigidBody1");
    TransferString(ar, rigidBody2, "rigidBody2");
    TransferObject(ar, frame1, "frame1");
    TransferObject(ar, frame2, "frame2");
    TransferInt(ar, jointFlags, "jointFlags");
    TransferObject(ar, swing1Limit, "swing1Limit");
    TransferObject(ar, swing2Limit, "swing2Limit");
    TransferObject(ar, twistLimit, "twistLimit");
    TransferObject(ar, linearLimit, "linearLimit");
    TransferFloat(ar, breakForce, "breakForce");
    TransferFloat(ar, breakTorque, "breakTorque");
    TransferFloat(ar, projectionDistance, "projectionDistance");
    TransferFloat(ar, projectionAngle, "projectionAngle");
}

void Model::Serialize(Archive& ar)
{
    TransferString(ar, name, "name");
    TransferRigidBodyArray(ar, vecRigidBodies, "vecRigidBodies");
    TransferJointArray(ar, vecJoints, "vecJoints");
}

// fileName is not transferred, so reading leaves it alone.
void Container::Serialize(Archive& ar)
{
    TransferUInt(ar, version, "version");
    TransferString(ar, name, "name");
    TransferModelArray(ar, vecModels, "vecModels");
    TransferMaterialArray(ar, vecMaterials, "vecMaterials");
}

// FromBinary calls this after a damaged read. The assignment replaces the whole container, so
// fileName is saved first; otherwise a container whose load failed would forget its path.
void Container::ResetToDefaults()
{
    const StringA sFile = fileName;
    *this = Container();
    fileName = sFile;
}

} // namespace PVQ
