#pragma once
#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPhysActor;
class CPhysJoint;
class IPhysOwner;
class IRagDollSkeleton;

namespace PVQ {
struct Container;
struct Joint;
struct Model;
}

// The physical body of a game object: actors and six-degree joints in one
// collision group with one owner, built from a physics-model description or
// assembled in code.
class CPhysModel : public EdaxStruct {
public:
    static constexpr uint16_t kNoActor = 0xFFFF;

    explicit CPhysModel(int nCollisionGroup);
    ~CPhysModel() override;
    CPhysModel(const CPhysModel&) = delete;
    CPhysModel& operator=(const CPhysModel&) = delete;

    // Builds the first model of the description's container; false without one.
    bool Load(const StringA& sName, bool bResolved = false);
    void BuildFromModel(PVQ::Model& model);
    CPhysActor* AddActor(bool bKinematic);
    // A joint between two named actors; a name the model lacks builds none (logged).
    CPhysJoint* AddJoint(const PVQ::Joint& desc, int nDescIndex = -1);
    void Release();
    void SetOwner(IPhysOwner* pOwner);
    IPhysOwner* GetOwner() const { return m_pOwner; }
    void Enable();
    void Disable();
    bool IsDisabled() const { return m_bDisabled; }
    void MakeKinematic();
    void MakeDynamic();
    bool IsKinematic() const { return m_bKinematic; }
    // The group of the actors made from now on and of those made already.
    void SetCollisionGroup(int nGroup);
    AABB GetBounds() const;
    // Moves the whole model rigidly: every pose times the matrix.
    void Transform(const float4x3& mx);
    int FindActorIndex(const char* pszName) const;
    uint32_t GetActorCount() const { return uint32_t(m_vecActors.size()); }
    CPhysActor* GetActor(uint32_t n) const { return n < m_vecActors.size() ? m_vecActors[n] : nullptr; }
    uint32_t GetJointCount() const { return uint32_t(m_listJoints.size()); }
    CPhysJoint* GetJoint(uint32_t n) const { return n < m_listJoints.size() ? m_listJoints[n] : nullptr; }
    bool IsLoaded() const { return m_bLoaded; }
    // Whether the bodies of the description stand as solid bodies. Without a
    // running engine no shape is ever built, so the shape records alone
    // decide then; with it, a body that none of its records could become a
    // shape of is not solid either. Bodies added in code do not count.
    enum class Solidity { Solid, NoBody, BodyWithoutShapeRecords, NoShapeBuilt };
    Solidity GetSolidity() const;
    const std::shared_ptr<PVQ::Container>& GetContainer() const { return m_pContainer; }

    // The skeleton map: node index + 1 -> actor index.
    void BuildNodeMap(const IRagDollSkeleton& skeleton);
    int GetNodeForActor(int nActor) const;

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    // Applies the buoyancy-hull settings after a load from a description file.
    void OnLoaded();
    // Writes every actor and joint back into the container and saves both files.
    bool StoreToFiles();
    bool TransferState(SaveLoadSystem::State* pNode) override;
    StringA GetEditorCaption() const override;

    StringA m_sName;
    StringA m_sFileName;
    StringA m_sBuoyancyMesh;
    float m_fPressureCoef = -1.0f;
    float m_fFrictionCoef = -1.0f;
    float m_fViscosityFact = -1.0f;
    float m_fWaterHeightMul = 1.0f;
    std::vector<CPhysActor*> m_vecActors;
    std::vector<CPhysJoint*> m_listJoints;
    // The description index of each joint, so that a skipped joint moves no
    // later one onto the wrong description.
    std::vector<int> m_vecJointDesc;
    std::vector<uint16_t> m_vecNodeToActor;
    // The shape records of each body built from the description, in actor order.
    std::vector<size_t> m_vecShapeRecords;
    int m_nCollisionGroup;
    bool m_bLoaded = false;
    IPhysOwner* m_pOwner = nullptr;
    bool m_bDisabled = false;
    bool m_bKinematic = false;
    std::shared_ptr<PVQ::Container> m_pContainer;
};
